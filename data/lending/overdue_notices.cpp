/*
 * Builds overdue notices for a day from the open loans ("Vypůjčeno" or "Nevráceno") due strictly
 * before that day. A loan due on the day itself is left out. One query returns the rows sorted by
 * pupil and due date. With PerPupil grouping, consecutive rows of one pupil merge into one notice;
 * otherwise each loan gets its own. The notices are then re-sorted by class, surname, first name
 * and pupil id.
 */
#include "data/lending/overdue_notices.h"

#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

std::vector<OverdueNotice> overdueNotices(const QDate& day, NoticeGrouping grouping)
{
    std::vector<OverdueNotice> notices;
    // One pass in the order of pupil and due date: a query would read the sorted rows page by page.
    eachRow(QStringLiteral("SELECT h.ID_Vypujcky, h.ID_Osoby, h.Datum_Pujc, h.Ma_Vratit, m.Nazev,"
                           " z.Trida, z.Prijmeni, z.Jmeno, z.Dluhy"
                           " FROM historie h JOIN zakaznici z ON z.ID_Osoby = h.ID_Osoby"
                           " LEFT JOIN media m ON m.ID_Media = h.ID_Media"
                           " WHERE h.Stav IN (?, ?) AND h.Ma_Vratit < ?"
                           " ORDER BY h.ID_Osoby, h.Ma_Vratit, h.ID_Vypujcky"),
            {stav::Vypujceno, stav::Nevraceno, isoDate(day)}, [&](const QVariantList& row) {
                const int32_t idOsoby = row[1].toInt();
                const QDate due = fromIsoDate(row[3].toString());
                const OverdueLoan loan{row[0].toInt(), row[4].toString(), fromIsoDate(row[2].toString()), due,
                                       static_cast<int32_t>(due.daysTo(day))};
                // Only consecutive rows merge, which finds all of a pupil's loans because the
                // query orders by ID_Osoby first.
                if (grouping == NoticeGrouping::PerPupil && !notices.empty() && notices.back().idOsoby == idOsoby)
                    notices.back().loans.push_back(loan);
                else
                    notices.push_back(
                        {idOsoby, row[5].toString(), row[6].toString(), row[7].toString(), row[8].toInt(), {loan}});
            });

    QCollator collator{QLocale()};
    QCollator classes{QLocale()};
    // Numeric mode compares the digits in class names as numbers, so "9A" sorts before "10A".
    classes.setNumericMode(true);
    // The rows come by pupil and due date; a stable sort keeps that order within one pupil.
    std::stable_sort(notices.begin(), notices.end(), [&](const OverdueNotice& a, const OverdueNotice& b) {
        // Pupils without a class sort after all pupils with one.
        if (a.trida.isEmpty() != b.trida.isEmpty()) return b.trida.isEmpty();
        if (const int c = classes.compare(a.trida, b.trida)) return c < 0;
        if (const int c = collator.compare(a.prijmeni, b.prijmeni)) return c < 0;
        if (const int c = collator.compare(a.jmeno, b.jmeno)) return c < 0;
        // The pupil id breaks the remaining ties, so namesakes in one class keep a fixed order.
        return a.idOsoby < b.idOsoby;
    });
    return notices;
}
