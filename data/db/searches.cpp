#include "data/db/searches.h"

#include "data/base/isbn.h"
#include "data/base/status_words.h"
#include "data/db/database.h"
#include "data/db/search_index.h"

namespace {

// How a text is looked up: every row (the empty text) counted by the index, through the trigram index,
// through the search rows with their counts, or by the plain statement.
enum class Way { Plain, Every, Trigrams, Short };

Way wayOf(const QString& upper)
{
    if (!searchIndexesInUse()) return Way::Plain;
    // LIKE's wildcards, and the separator of the joined texts, which the indexes cannot match as typed.
    // LIKE also folds ASCII letters, which an upper-cased text holds only in capitals.
    for (const QChar c : upper)
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QChar(0x1F) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return Way::Plain;
    const qsizetype letters = upper.toUcs4().size();
    return letters == 0 ? Way::Every : letters >= 3 ? Way::Trigrams : Way::Short;
}

// The plain condition: each searched text LIKE "%" + the text upper-cased + "%", joined by OR.
QString plainCondition(Query& q, const SearchIndex& index, const QString& text)
{
    QStringList terms;
    for (const SearchedText& t : index.texts) {
        terms << QStringLiteral("%1 LIKE :%2").arg(t.sql, t.param);
        q.setText(t.param, searchPattern(text));
    }
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The rows of the index's table that hold the text, with the kept column equal to `kept` when given, in
// the order `order`. An empty text lists every row.
void search(Query& q, const SearchIndex& index, const QString& text, const std::optional<QString>& kept,
            const QString& order)
{
    q.close();
    const QString upper = localeUpper(text);
    const Way way = wayOf(upper);
    const QString table = index.table;
    QString from = QStringLiteral("FROM ") + table;
    QStringList conditions;
    switch (way) {
    case Way::Plain:
        if (!text.isEmpty()) conditions << plainCondition(q, index, text);
        break;
    case Way::Every:
        q.setText(QStringLiteral("ParHledani"), QString());
        break;
    case Way::Trigrams:
        // The matches first, whatever index the kept column has.
        from = QStringLiteral("FROM %2 CROSS JOIN %1 ON %1.%3 = %2.rowid").arg(table, index.trigrams(), index.key);
        conditions << QStringLiteral("%1 MATCH :ParHledani").arg(index.trigrams());
        // One phrase, quoted: every character stands for itself.
        q.setText(QStringLiteral("ParHledani"), QLatin1Char('"') +
                                                    QString(upper).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                                    QLatin1Char('"'));
        break;
    case Way::Short:
        // The search rows first, in the order of their keys; the table's row is looked up for those that match.
        from = QStringLiteral("FROM %2 CROSS JOIN %1 ON %1.%3 = %2.ID").arg(table, index.rows(), index.key);
        conditions << QStringLiteral("instr(%1.Hledani, :ParHledani) > 0").arg(index.rows());
        q.setText(QStringLiteral("ParHledani"), upper);
        break;
    }
    if (kept) {
        // A list in another order reads its first rows through the index of that order; the "+" keeps the
        // engine from taking the kept column's index and sorting all the rows of the status instead.
        conditions << QStringLiteral("%1%2.%3 = :ParStav")
                          .arg(order.isEmpty() ? QString() : QStringLiteral("+"), table, index.kept);
        q.setText(QStringLiteral("ParStav"), *kept);
    }
    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    q.setSql({QStringLiteral("SELECT %1.* ").arg(table) + from + where});
    if (!order.isEmpty()) q.addSql(order);
    if (order.isEmpty()) {
        // Every way gives the rows in the order of their keys: a row is found by counting the keys before it.
        const QString keyed = (where.isEmpty() ? QStringLiteral(" WHERE ") : where + QStringLiteral(" AND ")) +
                              QStringLiteral("%1.%2 ").arg(table, index.key);
        q.setPositionSql(index.key, {QStringLiteral("SELECT (SELECT count(*) ") + from + keyed +
                                     QStringLiteral("< :ParKlic) WHERE EXISTS (SELECT 1 ") + from + keyed +
                                     QStringLiteral("= :ParKlic)")});
    }
    if (way == Way::Plain) return;

    // An index is read only once it is up to date, at the open and at every later read of the rows.
    q.setBeforeRun([&index] { refreshSearchIndex(index); });
    if (way == Way::Trigrams) {
        if (!kept)
            q.setCountSql({QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH :ParHledani").arg(index.trigrams())});
        return;
    }
    // The empty text and the texts of one or two letters are counted ahead.
    q.setCountSql({QStringLiteral("SELECT ifnull(sum(Pocet), 0) FROM %1 WHERE Gram = :ParHledani").arg(index.counts()) +
                   (kept ? QStringLiteral(" AND Filtr = :ParStav") : QString())});
}

// The text condition of the loan lists: the title or the status upper-cased, or the fine as typed.
void addLoanText(Query& q, const QString& text)
{
    q.addSql(QStringLiteral("AND (Upper(media.Nazev) LIKE :ParNazev OR Upper(historie.Stav) LIKE :ParStav"
                            " OR CAST(historie.Pokuta AS VARCHAR(30)) LIKE :ParPokuta)"));
    q.setText(QStringLiteral("ParNazev"), searchPattern(text));
    q.setText(QStringLiteral("ParStav"), searchPattern(text));
    q.setText(QStringLiteral("ParPokuta"), QLatin1Char('%') + text + QLatin1Char('%'));
}

void bindOpenLoanWords(Query& q)
{
    q.setText(QStringLiteral("ParVypujceno"), stav::Vypujceno);
    q.setText(QStringLiteral("ParNevraceno"), stav::Nevraceno);
}

} // namespace

void customerSearch(Query& q, const QString& text, bool byTotalPaid)
{
    search(q, kCustomerIndex, text, std::nullopt, byTotalPaid ? QStringLiteral("ORDER BY dluhy_zapl DESC") : QString());
}

void customerRecordSearch(Query& q, const QString& text)
{
    search(q, kCustomerRecordIndex, text, std::nullopt, {});
}

void mediaSearch(Query& q, const QString& text, bool onlyAvailable, bool byTitle)
{
    // An ISBN typed with its hyphens, or in its ten-digit form, is looked for as it is kept.
    const std::optional<QString> isbn = isbn13(text);
    search(q, kMediaIndex, isbn ? *isbn : text, onlyAvailable ? std::optional<QString>(stav::Nepujceno) : std::nullopt,
           byTitle ? QStringLiteral("ORDER BY Nazev") : QString());
}

void customerLoans(Query& q, std::optional<int32_t> idOsoby, bool onlyOpen, const QString& text)
{
    q.close();
    q.setSql({QStringLiteral("SELECT historie.ID_Vypujcky, historie.ID_Osoby, media.Nazev, historie.Datum_Pujc,"
                             " historie.Ma_Vratit, historie.Datum_Vrac, historie.Stav, historie.ID_Media,"
                             " historie.Pokuta"),
              QStringLiteral("FROM historie LEFT JOIN media ON historie.ID_Media = media.ID_Media"),
              QStringLiteral("WHERE historie.ID_Osoby = :ParOsoba")});
    if (onlyOpen) {
        q.addSql(QStringLiteral("AND (historie.Stav = :ParVypujceno OR historie.Stav = :ParNevraceno)"));
        bindOpenLoanWords(q);
    }
    if (!text.isEmpty()) addLoanText(q, text);
    if (idOsoby)
        q.setInt(QStringLiteral("ParOsoba"), *idOsoby);
    else
        q.setNull(QStringLiteral("ParOsoba"));
}

void loanHistory(Query& q, int32_t idOsoby, const HistoryFilter& filter)
{
    q.close();
    q.setSql({QStringLiteral("SELECT historie.ID_Vypujcky, historie.ID_Osoby, historie.Datum_Pujc, historie.Ma_Vratit,"
                             " historie.Datum_Vrac, historie.Stav, historie.ID_Media, historie.Pokuta, media.Nazev,"
                             " media.Autor, historie.Prodlouzeni, historie.Predchozi_Termin"),
              QStringLiteral("FROM historie LEFT JOIN media ON historie.ID_Media = media.ID_Media"),
              QStringLiteral("WHERE historie.ID_Osoby = :ParID")});
    q.setInt(QStringLiteral("ParID"), idOsoby);
    if (!filter.text.isEmpty()) addLoanText(q, filter.text);
    if (filter.hideOpen) {
        q.addSql(QStringLiteral("AND historie.Stav <> :ParVypujceno AND historie.Stav <> :ParNevraceno"));
        bindOpenLoanWords(q);
    }
    if (filter.hideTroubleFree) {
        q.addSql(QStringLiteral("AND historie.Stav <> :ParOK"));
        q.setText(QStringLiteral("ParOK"), stav::OK);
    }
    if (filter.day.isValid()) {
        q.addSql(QStringLiteral("AND (historie.Datum_Pujc = :ParDatum OR historie.Ma_Vratit = :ParDatum"
                                " OR historie.Datum_Vrac = :ParDatum)"));
        q.setDate(QStringLiteral("ParDatum"), filter.day);
    }
    if (filter.byLendingDate) q.addSql(QStringLiteral("ORDER BY historie.Datum_Pujc"));
}
