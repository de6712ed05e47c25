/*
 * Gathers the library's statistics for a period: loans, fines and payments per month, the most
 * lent titles, and loans and late returns per class. The monthly figures come from grouped SQL
 * keyed by the first seven characters of the stored date. They are then laid onto every calendar
 * month of the period, so a month with no records shows zero. The SQL parameters ParOd and ParDo
 * bound by bindPeriod carry the period's ends. prepareStatisticsTables creates the payments table
 * and the indexes these queries use, and ignores any database error.
 */
#include "data/statistics.h"

#include "data/errors.h"
#include "data/payments.h"
#include "data/query.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <map>

namespace {

// The months of the period by their "YYYY-MM" key, each month's first day.
std::vector<QDate> monthsOf(const Period& period)
{
    // Starts at the first day of the start's month, so the 15th of September to the 10th of
    // January gives five months, September to January, because the 1st of January is not after the
    // 10th. An invalid end gives no months.
    std::vector<QDate> months;
    if (!period.from.isValid() || !period.to.isValid()) return months;
    for (QDate m(period.from.year(), period.from.month(), 1); m <= period.to; m = m.addMonths(1))
        months.push_back(m);
    return months;
}

QString monthKey(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

void bindPeriod(Query& q, const Period& period)
{
    q.setDate(QStringLiteral("ParOd"), period.from);
    q.setDate(QStringLiteral("ParDo"), period.to);
}

// A sum or count by month: "Mesic" (YYYY-MM) and "Hodnota".
std::map<QString, int64_t> byMonth(const QStringList& sql, const Period& period)
{
    Query q;
    q.setSql(sql);
    bindPeriod(q, period);
    q.open();
    // Rows are numbered from 1. A month with no row is absent from the map, not zero; the lookup
    // in libraryStatistics supplies the zero.
    std::map<QString, int64_t> values;
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        values[q.text(QStringLiteral("Mesic"))] = q.value(QStringLiteral("Hodnota")).toLongLong();
    }
    return values;
}

} // namespace

void prepareStatisticsTables()
{
    // The first failing statement skips the ones after it, and its DbError is swallowed, so the
    // statistics still run on whatever already exists.
    try {
        Query q;
        for (const char* statement :
             {"CREATE TABLE IF NOT EXISTS platby (ID_Platby INTEGER PRIMARY KEY AUTOINCREMENT,"
              " ID_Osoby INTEGER NOT NULL, Datum DATE NOT NULL, Castka INTEGER NOT NULL)",
              "CREATE INDEX IF NOT EXISTS platby_datum ON platby (Datum, Castka)",
              "CREATE INDEX IF NOT EXISTS historie_pujc ON historie (Datum_Pujc, ID_Media, ID_Osoby, Ma_Vratit,"
              " Datum_Vrac)",
              "CREATE INDEX IF NOT EXISTS historie_vrac ON historie (Datum_Vrac, Pokuta)"}) {
            q.setSql({QString::fromLatin1(statement)});
            q.exec();
        }
    } catch (const DbError&) {
    }
}

Period schoolYearOf(const QDate& day)
{
    // A school year runs from September to August: a day in March belongs to the year that began
    // the previous September, and a day in September starts a new one.
    const int start = day.month() >= 9 ? day.year() : day.year() - 1;
    return {QDate(start, 9, 1), QDate(start + 1, 8, 31)};
}

LibraryStatistics libraryStatistics(const Period& period, const QDate& today)
{
    LibraryStatistics s;
    s.period = period;
    const std::vector<QDate> months = monthsOf(period);

    const auto loans = byMonth({QStringLiteral("SELECT substr(Datum_Pujc, 1, 7) AS Mesic, count(*) AS Hodnota"),
                                QStringLiteral("FROM historie WHERE Datum_Pujc BETWEEN :ParOd AND :ParDo"),
                                QStringLiteral("GROUP BY Mesic")},
                               period);
    // Fines are counted in the month of return, not of loan, so a loan made in one period can add
    // to another period's fines.
    const auto fines = byMonth({QStringLiteral("SELECT substr(Datum_Vrac, 1, 7) AS Mesic, sum(Pokuta) AS Hodnota"),
                                QStringLiteral("FROM historie WHERE Datum_Vrac BETWEEN :ParOd AND :ParDo"),
                                QStringLiteral("GROUP BY Mesic")},
                               period);
    const auto paid =
        byMonth({QStringLiteral("SELECT substr(Datum, 1, 7) AS Mesic, sum(Castka) AS Hodnota"),
                 QStringLiteral("FROM platby WHERE Datum BETWEEN :ParOd AND :ParDo"), QStringLiteral("GROUP BY Mesic")},
                period);
    // Gives zero for a month that has no grouped row.
    const auto at = [](const std::map<QString, int64_t>& values, const QString& key) {
        const auto found = values.find(key);
        return found == values.end() ? int64_t(0) : found->second;
    };
    for (const QDate& month : months) {
        const QString key = monthKey(month);
        s.loansPerMonth.push_back({month, at(loans, key)});
        s.money.push_back({month, at(fines, key), at(paid, key)});
    }

    Query q;
    // Groups by title and author together. Ties in count are ordered by title and then author, so
    // the top list is stable across runs.
    q.setSql(
        {QStringLiteral("SELECT m.Nazev, m.Autor, count(*) AS Pocet"),
         QStringLiteral("FROM historie h JOIN media m ON m.ID_Media = h.ID_Media"),
         QStringLiteral("WHERE h.Datum_Pujc BETWEEN :ParOd AND :ParDo"),
         QStringLiteral("GROUP BY m.Nazev, m.Autor ORDER BY Pocet DESC, m.Nazev, m.Autor LIMIT %1").arg(kTopTitles)});
    bindPeriod(q, period);
    q.open();
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        s.topTitles.push_back({q.text(QStringLiteral("Nazev")), q.text(QStringLiteral("Autor")),
                               q.value(QStringLiteral("Pocet")).toLongLong()});
    }
    // Closes before the same query object is given new SQL.
    q.close();

    // The LEFT JOIN keeps loans whose customer is no longer in zakaznici: they get Vyrazeni 1 and
    // an empty Trida. A loan counts as late when it was returned after its due day, or when it is
    // still out and was due before today.
    q.setSql(
        {QStringLiteral("SELECT z.ID_Osoby IS NULL AS Vyrazeni, coalesce(z.Trida, '') AS Trida, count(*) AS Pocet,"),
         QStringLiteral(" sum(h.Datum_Vrac > h.Ma_Vratit OR (h.Datum_Vrac IS NULL AND h.Ma_Vratit < :ParDnes))"),
         QStringLiteral("  AS PoTerminu"),
         QStringLiteral("FROM historie h LEFT JOIN zakaznici z ON z.ID_Osoby = h.ID_Osoby"),
         QStringLiteral("WHERE h.Datum_Pujc BETWEEN :ParOd AND :ParDo"), QStringLiteral("GROUP BY Vyrazeni, Trida")});
    q.setDate(QStringLiteral("ParDnes"), today);
    q.open();
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        s.classes.push_back({q.text(QStringLiteral("Trida")), q.integer(QStringLiteral("Vyrazeni")) != 0,
                             q.value(QStringLiteral("Pocet")).toLongLong(),
                             q.value(QStringLiteral("PoTerminu")).toLongLong()});
    }
    QCollator natural{QLocale()};
    natural.setNumericMode(true);
    // Sorts real classes first in natural numeric order, so "2.A" comes before "10.A". Customers
    // without a class follow, and removed customers come last.
    const auto rank = [](const ClassLoans& c) { return c.removed ? 2 : c.trida.isEmpty() ? 1 : 0; };
    std::sort(s.classes.begin(), s.classes.end(), [&](const ClassLoans& a, const ClassLoans& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return natural.compare(a.trida, b.trida) < 0;
    });

    s.firstPayment = firstRecordedPayment();
    return s;
}
