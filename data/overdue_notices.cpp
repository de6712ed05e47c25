/*
 * Collects the loans still out, in status stav::Vypujceno or stav::Nevraceno, that were due
 * strictly before `day`, and packs them into notices carrying the pupil's class, names and debts.
 * With PerPupil grouping, consecutive rows of one pupil share a notice; with any other grouping
 * each loan gets a notice of its own. The notices are then ordered by class, surname, first name
 * and id.
 */
#include "data/overdue_notices.h"

#include "data/query.h"
#include "data/status_words.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

std::vector<OverdueNotice> overdueNotices(const QDate& day, NoticeGrouping grouping)
{
    Query q;
    // Ordering by ID_Osoby first keeps all rows of one pupil together, so the grouping below only
    // has to compare with notices.back(). A loan due on `day` itself is not selected.
    q.setSql({QStringLiteral("SELECT h.ID_Vypujcky, h.ID_Osoby, h.Datum_Pujc, h.Ma_Vratit, m.Nazev,"),
              QStringLiteral(" z.Trida, z.Prijmeni, z.Jmeno, z.Dluhy"),
              QStringLiteral("FROM historie h JOIN zakaznici z ON z.ID_Osoby = h.ID_Osoby"),
              QStringLiteral(" LEFT JOIN media m ON m.ID_Media = h.ID_Media"),
              QStringLiteral("WHERE h.Stav IN (:ParVypujceno, :ParNevraceno) AND h.Ma_Vratit < :ParDen"),
              QStringLiteral("ORDER BY h.ID_Osoby, h.Ma_Vratit, h.ID_Vypujcky")});
    q.setText(QStringLiteral("ParVypujceno"), stav::Vypujceno);
    q.setText(QStringLiteral("ParNevraceno"), stav::Nevraceno);
    q.setDate(QStringLiteral("ParDen"), day);
    q.open();

    std::vector<OverdueNotice> notices;
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        const int32_t idOsoby = q.integer(QStringLiteral("ID_Osoby"));
        const QDate due = q.date(QStringLiteral("Ma_Vratit"));
        // Days overdue count from the due date to `day` and are always positive here: a loan due
        // on the 1st, with `day` the 10th, gives 9.
        const OverdueLoan loan{q.integer(QStringLiteral("ID_Vypujcky")), q.text(QStringLiteral("Nazev")),
                               q.date(QStringLiteral("Datum_Pujc")), due, static_cast<int32_t>(due.daysTo(day))};
        // A pupil's class, names and Dluhy come from that pupil's first row. Later rows only add
        // their loan.
        if (grouping == NoticeGrouping::PerPupil && !notices.empty() && notices.back().idOsoby == idOsoby) {
            notices.back().loans.push_back(loan);
            continue;
        }
        notices.push_back({idOsoby,
                           q.text(QStringLiteral("Trida")),
                           q.text(QStringLiteral("Prijmeni")),
                           q.text(QStringLiteral("Jmeno")),
                           q.integer(QStringLiteral("Dluhy")),
                           {loan}});
    }

    QCollator collator{QLocale()};
    QCollator classes{QLocale()};
    // Numeric mode compares digit runs as numbers, so class "2.A" sorts before "10.A".
    classes.setNumericMode(true);
    // The rows come by pupil and due date; a stable sort keeps that order within one pupil.
    std::stable_sort(notices.begin(), notices.end(), [&](const OverdueNotice& a, const OverdueNotice& b) {
        // Notices without a class go last. When exactly one class is empty, a sorts first only if
        // b's is the empty one.
        if (a.trida.isEmpty() != b.trida.isEmpty()) return b.trida.isEmpty();
        if (const int c = classes.compare(a.trida, b.trida)) return c < 0;
        if (const int c = collator.compare(a.prijmeni, b.prijmeni)) return c < 0;
        if (const int c = collator.compare(a.jmeno, b.jmeno)) return c < 0;
        return a.idOsoby < b.idOsoby;
    });
    return notices;
}
