#include "data/school/annual_report.h"

#include "data/base/dates.h"
#include "data/base/stock_words.h"
#include "data/db/query.h"
#include "data/school/stock.h"

#include <QDate>

namespace {

// The row of a category as stored: one of the report's six, or the row of the media without one.
size_t rowOf(const QVariant& category)
{
    const qsizetype known = fond::reportCategories().indexOf(category.toString());
    return known >= 0 ? static_cast<size_t>(known) : static_cast<size_t>(fond::reportCategories().size());
}

// Adds the counts of `sql`, whose rows are a category and a count, to the field of each category's row.
void countByCategory(AnnualReport& report, int64_t CategoryCounts::*field, const QString& sql,
                     const QVariantList& values)
{
    eachRow(sql, values,
            [&](const QVariantList& row) { report.categories[rowOf(row[0])].*field += row[1].toLongLong(); });
}

QString number(int64_t n)
{
    return QString::number(n);
}

} // namespace

AnnualReport annualReport(int year)
{
    AnnualReport report;
    report.year = year;
    for (const QString& category : fond::reportCategories())
        report.categories.push_back({category});
    report.categories.push_back({});
    const QString first = isoDate(QDate(year, 1, 1)), last = isoDate(QDate(year, 12, 31));
    const Transaction reading; // all of it from one state of the tables

    // A medium without a day of acquisition was in the library before the days were recorded.
    countByCategory(report, &CategoryCounts::stock,
                    QStringLiteral("SELECT Kategorie, count(*) FROM media WHERE (Ziskano IS NULL OR Ziskano <= ?)"
                                   " AND NOT EXISTS (SELECT 1 FROM ubytky WHERE ubytky.ID_Media = media.ID_Media"
                                   " AND ubytky.Vyrazeno <= ?) GROUP BY Kategorie"),
                    {last, last});
    countByCategory(report, &CategoryCounts::acquired,
                    QStringLiteral("SELECT Kategorie, count(*) FROM media WHERE Ziskano BETWEEN ? AND ?"
                                   " GROUP BY Kategorie"),
                    {first, last});
    countByCategory(report, &CategoryCounts::discarded,
                    QStringLiteral("SELECT media.Kategorie, count(*) FROM ubytky LEFT JOIN media USING (ID_Media)"
                                   " WHERE ubytky.Vyrazeno BETWEEN ? AND ? GROUP BY media.Kategorie"),
                    {first, last});
    countByCategory(report, &CategoryCounts::loans,
                    QStringLiteral("SELECT media.Kategorie, count(*) FROM historie LEFT JOIN media"
                                   " ON media.ID_Media = historie.ID_Media WHERE historie.Datum_Pujc BETWEEN ? AND ?"
                                   " GROUP BY media.Kategorie"),
                    {first, last});
    for (const CategoryCounts& c : report.categories) {
        report.total.stock += c.stock;
        report.total.acquired += c.acquired;
        report.total.discarded += c.discarded;
        report.total.loans += c.loans;
    }

    // Age at the year's end: a pupil who turns 15 in the year is no longer under 15.
    eachRow(QStringLiteral("SELECT zakaznici.Datum_Naroz FROM (SELECT DISTINCT ID_Osoby FROM historie"
                           " WHERE Datum_Pujc BETWEEN ? AND ? AND ID_Osoby IS NOT NULL) AS ctenari"
                           " LEFT JOIN zakaznici ON zakaznici.ID_Osoby = ctenari.ID_Osoby"),
            {first, last}, [&](const QVariantList& row) {
                ++report.readers;
                const QDate born = fromIsoDate(row[0].toString());
                if (!born.isValid())
                    ++report.ageUnknown;
                else if (born.year() > year - 15)
                    ++report.under15;
                else
                    ++report.over15;
            });
    report.undatedMedia = mediaWithoutAcquisitionDay();
    return report;
}

QStringList annualCategoryHeader(int year)
{
    return {QStringLiteral("Kategorie"), QStringLiteral("Fond k 31. 12. %1").arg(year), QStringLiteral("Přírůstky"),
            QStringLiteral("Úbytky"), QStringLiteral("Výpůjčky")};
}

std::vector<QStringList> annualCategoryRows(const AnnualReport& report)
{
    std::vector<QStringList> rows;
    const auto row = [&](const QString& name, const CategoryCounts& c) {
        rows.push_back({name, number(c.stock), number(c.acquired), number(c.discarded), number(c.loans)});
    };
    for (const CategoryCounts& c : report.categories)
        row(c.category.isEmpty() ? fond::Neuvedeno : c.category, c);
    row(QStringLiteral("Celkem"), report.total);
    return rows;
}

QStringList annualReaderHeader()
{
    return {QStringLiteral("Čtenáři"), QStringLiteral("Počet")};
}

std::vector<QStringList> annualReaderRows(const AnnualReport& report)
{
    return {{QStringLiteral("žáci, kteří si v roce půjčili"), number(report.readers)},
            {QStringLiteral("z toho do 15 let"), number(report.under15)},
            {QStringLiteral("z toho 15 let a starší"), number(report.over15)},
            {QStringLiteral("z toho bez data narození nebo již vyřazení"), number(report.ageUnknown)}};
}

std::vector<QStringList> annualReportTable(const AnnualReport& report)
{
    std::vector<QStringList> table{annualCategoryHeader(report.year)};
    for (const QStringList& row : annualCategoryRows(report))
        table.push_back(row);
    table.push_back({});
    table.push_back(annualReaderHeader());
    for (const QStringList& row : annualReaderRows(report))
        table.push_back(row);
    return table;
}
