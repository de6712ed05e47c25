/*
 * Builds one calendar year's figures for the library statistics form and lays them out as form
 * rows and as a plain table. Per category it counts stock at year's end, acquisitions, discards,
 * loans and renewals; it also counts registered users, readers by age, and purchase spending.
 * Categories follow fond::reportCategories(), plus one last row for media with a missing or
 * unknown category, which annualFormRows reads as back(). All reading happens inside one
 * Transaction. Days are compared as ISO text, whose order matches calendar order.
 */
#include "data/school/annual_report.h"

#include "data/base/conversions.h"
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
    // The extra empty row sits at index known.size(), which is exactly what rowOf returns for an
    // unknown category.
    report.categories.push_back({});
    // The year's bounds as ISO text, YYYY-01-01 and YYYY-12-31. Plain string comparison of stored
    // days against them is enough.
    const QString firstDay = isoDate(QDate(year, 1, 1)), lastDay = isoDate(QDate(year, 12, 31));
    const std::string first = firstDay.toStdString(), last = lastDay.toStdString();
    // The transaction is never committed, so its destructor rolls it back. That changes nothing,
    // since only reads happen.
    const Transaction reading; // all of it from one state of the tables

    // The row of a category as stored: one of the report's six, or the row of the media without one.
    std::vector<std::string> known;
    for (const QString& category : fond::reportCategories())
        known.push_back(category.toStdString());
    const auto rowOf = [&](std::string_view category) {
        // find returns end() for an unknown category, so the difference is known.size(), the same
        // index as `none`.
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
        // A medium is in stock when it was acquired by the year's end (or has no day) and was not
        // discarded by then. One acquired in the year and discarded the next year counts both here
        // and in acquired.
        if ((row.isNull(2) || acquired <= last) && (discarded == discardedOn.end() || discarded->second > last))
            ++c.stock;
        // Undated media never count as acquisitions, though they do count as stock.
        if (!row.isNull(2) && acquired >= first && acquired <= last) ++c.acquired;
    });
    const auto rowOfId = [&](int64_t id) {
        const auto medium = rowOfMedium.find(id);
        // Media no longer in the media table fall into the uncategorised row.
        return medium == rowOfMedium.end() ? none : medium->second;
    };
    for (const auto& [id, day] : discardedOn)
        if (day >= first && day <= last) ++report.categories[rowOfId(id)].discarded;
    eachRawRow(QStringLiteral("SELECT ID_Media FROM historie WHERE Datum_Pujc BETWEEN ? AND ?"), {firstDay, lastDay},
               [&](const RawRow& row) { ++report.categories[row.isNull(0) ? none : rowOfId(row.integer(0))].loans; });
    // Each renewal on its day; one made before the days were kept, in the year of its loan.
    eachRawRow(QStringLiteral("SELECT historie.ID_Media FROM prodlouzeni"
                              " JOIN historie ON historie.ID_Vypujcky = prodlouzeni.ID_Vypujcky"
                              " WHERE prodlouzeni.Datum BETWEEN ? AND ?"
                              " OR (prodlouzeni.Datum IS NULL AND historie.Datum_Pujc BETWEEN ? AND ?)"),
               {firstDay, lastDay, firstDay, lastDay}, [&](const RawRow& row) {
                   // As with loans, a missing medium id or an unknown medium falls into the
                   // uncategorised row.
                   ++report.categories[row.isNull(0) ? none : rowOfId(row.integer(0))].renewals;
               });
    for (const CategoryCounts& c : report.categories) {
        // Totals include the uncategorised row, so they match the whole library.
        report.total.stock += c.stock;
        report.total.acquired += c.acquired;
        report.total.discarded += c.discarded;
        report.total.loans += c.loans;
        report.total.renewals += c.renewals;
    }

    // Age at the year's end: a pupil who turns 15 in the year is no longer under 15.
    const auto under15 = [&](const QVariant& birth) {
        const QDate born = fromIsoDate(birth.toString());
        // For the report year Y, someone born in Y−14 counts as under 15, while someone born in
        // Y−15 does not. A missing or unreadable birth date counts as not under 15.
        return born.isValid() && born.year() > year - 15;
    };
    // Users whose Pridano is NULL count as registered, as do those added by the year's end.
    eachRow(QStringLiteral("SELECT Datum_Naroz FROM zakaznici WHERE Pridano IS NULL OR Pridano <= ?"), {lastDay},
            [&](const QVariantList& row) {
                ++report.registered;
                report.registeredUnder15 += under15(row[0]);
            });
    // Distinct borrowers of the year. The LEFT JOIN keeps a borrower who is no longer in
    // zakaznici, with a null birth date, so they count under ageUnknown.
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
    // total() gives 0.0 rather than NULL when nothing matches. count(*) − count(nullif(Cena, 0))
    // counts prices that are NULL or zero: prices 100, 0, NULL, 50 give 4 − 2 = 2.
    eachRow(QStringLiteral("SELECT total(Cena), count(*) - count(nullif(Cena, 0)) FROM media"
                           " WHERE Nabyti = ? AND Ziskano BETWEEN ? AND ?"),
            {fond::Nakup, firstDay, lastDay}, [&](const QVariantList& row) {
                // When toWholeKc yields no value, purchases read 0.
                report.purchases = toWholeKc(row[0].toDouble()).value_or(0);
                report.purchasedWithoutPrice = row[1].toLongLong();
            });
    return report;
}

QStringList annualFormHeader()
{
    return {QStringLiteral("Č. ř."), QStringLiteral("Ukazatel"), QStringLiteral("Hodnota")};
}

std::vector<FormRow> annualFormRows(const AnnualReport& report)
{
    // Returns a copy by name. A name not among the categories yields all-zero counts.
    const auto category = [&](const QString& name) {
        for (const CategoryCounts& c : report.categories)
            if (c.category == name) return c;
        return CategoryCounts{};
    };
    // The uncategorised row appended last by annualReport.
    const CategoryCounts& none = report.categories.back();
    // The form's loan figures include renewals.
    const auto lent = [](const CategoryCounts& c) { return number(c.loans + c.renewals); };
    const QString no; // not a row of the form
    const QString& unsure = kUnconfirmedRow;
    // The row numbers given are those confirmed from the form's published figures; the others are marked.
    return {
        {no, QStringLiteral("Knihovní fond"), {}},
        {QStringLiteral("0102"), QStringLiteral("Knihovní jednotky celkem k 31. 12."), number(report.total.stock)},
        {unsure, QStringLiteral("z toho naučná literatura"),
         number(category(fond::NaucnaDospeli).stock + category(fond::NaucnaDeti).stock)},
        {unsure, QStringLiteral("z toho krásná literatura"),
         number(category(fond::KrasnaDospeli).stock + category(fond::KrasnaDeti).stock)},
        {unsure, QStringLiteral("z toho zvukové dokumenty"), number(category(fond::Zvukove).stock)},
        {unsure, QStringLiteral("z toho audiovizuální dokumenty"), number(category(fond::Obrazove).stock)},
        {no, QStringLiteral("bez kategorie (není řádek výkazu)"), number(none.stock)},
        {unsure, QStringLiteral("Počet exemplářů docházejících periodik"), kByHand},
        {QStringLiteral("0116"), QStringLiteral("Přírůstky knihovních jednotek"), number(report.total.acquired)},
        {QStringLiteral("0117"), QStringLiteral("Úbytky knihovních jednotek"), number(report.total.discarded)},
        {no, QStringLiteral("Uživatelé"), {}},
        {QStringLiteral("0201"), QStringLiteral("Registrovaní uživatelé"), number(report.registered)},
        {QStringLiteral("0202"), QStringLiteral("z toho uživatelé do 15 let"), number(report.registeredUnder15)},
        {QStringLiteral("0203"), QStringLiteral("Návštěvníci knihovny celkem"), kByHand},
        {no, QStringLiteral("aktivní uživatelé, kteří si v roce půjčili (není řádek výkazu)"), number(report.readers)},
        {no, QStringLiteral("z toho do 15 let (není řádek výkazu)"), number(report.under15)},
        {no, QStringLiteral("Výpůjčky"), {}},
        {QStringLiteral("0301"), QStringLiteral("Výpůjčky celkem"), lent(report.total)},
        {unsure, QStringLiteral("z toho naučná literatura dospělým"), lent(category(fond::NaucnaDospeli))},
        {unsure, QStringLiteral("z toho krásná literatura dospělým"), lent(category(fond::KrasnaDospeli))},
        {unsure, QStringLiteral("z toho naučná literatura dětem"), lent(category(fond::NaucnaDeti))},
        {unsure, QStringLiteral("z toho krásná literatura dětem"), lent(category(fond::KrasnaDeti))},
        {unsure, QStringLiteral("z toho zvukové dokumenty"), lent(category(fond::Zvukove))},
        {unsure, QStringLiteral("z toho audiovizuální dokumenty"), lent(category(fond::Obrazove))},
        {no, QStringLiteral("bez kategorie (není řádek výkazu)"), lent(none)},
        {unsure, QStringLiteral("z toho výpůjčky periodik"), kByHand},
        {unsure, QStringLiteral("z toho prolongace"), number(report.total.renewals)},
        {QStringLiteral("0316"), QStringLiteral("Prezenční výpůjčky"), kByHand},
        {unsure, QStringLiteral("Meziknihovní výpůjční služba"), kByHand},
        {no, QStringLiteral("Akce"), {}},
        {unsure, QStringLiteral("Kulturní akce"), kByHand},
        {unsure, QStringLiteral("Vzdělávací akce"), kByHand},
        {no, QStringLiteral("Výdaje"), {}},
        {unsure, QStringLiteral("Výdaje na nákup knihovního fondu (Kč)"), number(report.purchases)},
    };
}

std::vector<QStringList> annualReportTable(const AnnualReport& report)
{
    // The header first, then each form row's number, name and value as three cells.
    std::vector<QStringList> table{annualFormHeader()};
    for (const FormRow& row : annualFormRows(report))
        table.push_back({row.number, row.name, row.value});
    return table;
}
