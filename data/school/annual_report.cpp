#include "data/school/annual_report.h"

#include "data/base/dates.h"
#include "data/base/stock_words.h"
#include "data/db/query.h"
#include "data/school/stock.h"

#include <QDate>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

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
    const QString firstDay = isoDate(QDate(year, 1, 1)), lastDay = isoDate(QDate(year, 12, 31));
    const std::string first = firstDay.toStdString(), last = lastDay.toStdString();
    const Transaction reading; // all of it from one state of the tables

    // The row of a category as stored: one of the report's six, or the row of the media without one.
    std::vector<std::string> known;
    for (const QString& category : fond::reportCategories())
        known.push_back(category.toStdString());
    const auto rowOf = [&](std::string_view category) {
        return static_cast<uint8_t>(std::find(known.begin(), known.end(), category) - known.begin());
    };
    const uint8_t none = static_cast<uint8_t>(known.size());

    // One pass over each table rather than a look-up of a medium for each loan: the days media were discarded,
    // the media with their rows, the year's loans.
    std::unordered_map<int64_t, std::string> discardedOn;
    eachRawRow(QStringLiteral("SELECT ID_Media, Vyrazeno FROM ubytky"), {},
               [&](const RawRow& row) { discardedOn.emplace(row.integer(0), row.text(1)); });
    std::unordered_map<int64_t, uint8_t> rowOfMedium;
    eachRawRow(QStringLiteral("SELECT ID_Media, Kategorie, Ziskano FROM media"), {}, [&](const RawRow& row) {
        const int64_t id = row.integer(0);
        const uint8_t r = row.isNull(1) ? none : rowOf(row.text(1));
        rowOfMedium.emplace(id, r);
        CategoryCounts& c = report.categories[r];
        // A medium without a day of acquisition was in the library before the days were recorded.
        const std::string_view acquired = row.text(2);
        const auto discarded = discardedOn.find(id);
        if ((row.isNull(2) || acquired <= last) && (discarded == discardedOn.end() || discarded->second > last))
            ++c.stock;
        if (!row.isNull(2) && acquired >= first && acquired <= last) ++c.acquired;
    });
    const auto rowOfId = [&](int64_t id) {
        const auto medium = rowOfMedium.find(id);
        return medium == rowOfMedium.end() ? none : medium->second;
    };
    for (const auto& [id, day] : discardedOn)
        if (day >= first && day <= last) ++report.categories[rowOfId(id)].discarded;
    eachRawRow(QStringLiteral("SELECT ID_Media FROM historie WHERE Datum_Pujc BETWEEN ? AND ?"), {firstDay, lastDay},
               [&](const RawRow& row) { ++report.categories[row.isNull(0) ? none : rowOfId(row.integer(0))].loans; });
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
            {firstDay, lastDay}, [&](const QVariantList& row) {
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
