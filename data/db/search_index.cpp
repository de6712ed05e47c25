#include "data/db/search_index.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/db/engine.h"
#include "data/db/query.h"
#include "data/db/schema.h"

#include <QLocale>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

const SearchIndex kMediaIndex{QStringLiteral("media"),
                              QStringLiteral("media"),
                              QStringLiteral("ID_Media"),
                              {{QStringLiteral("Upper(Nazev)"), QStringLiteral("ParNazev")},
                               {QStringLiteral("Upper(Autor)"), QStringLiteral("ParAutor")},
                               {QStringLiteral("Upper(Druh)"), QStringLiteral("ParDruh")},
                               {QStringLiteral("Upper(Zanr)"), QStringLiteral("ParZanr")},
                               {QStringLiteral("Upper(Vydal)"), QStringLiteral("ParVydal")},
                               // The price as stored ("199.9") and as shown ("199,9").
                               {QStringLiteral("Upper(CAST(Cena AS VARCHAR(30)))"), QStringLiteral("ParCena")},
                               {QStringLiteral("Upper(ShownNumber(Cena))"), QStringLiteral("ParCena")},
                               // The code on the label and the ISBN (its 13 digits).
                               {QStringLiteral("Upper(Kod)"), QStringLiteral("ParKod")},
                               {QStringLiteral("ISBN"), QStringLiteral("ParIsbn")}},
                              QStringLiteral("Stav"),
                              {QStringLiteral("ID_Media"), QStringLiteral("Nazev"), QStringLiteral("Autor"),
                               QStringLiteral("Druh"), QStringLiteral("Zanr"), QStringLiteral("Vydal"),
                               QStringLiteral("Cena"), QStringLiteral("Stav"), QStringLiteral("Kod"),
                               QStringLiteral("ISBN")}};

const SearchIndex kCustomerIndex{QStringLiteral("zakaznici"),
                                 QStringLiteral("zakaznici"),
                                 QStringLiteral("ID_Osoby"),
                                 {{QStringLiteral("Upper(Trida)"), QStringLiteral("ParTrida")},
                                  {QStringLiteral("Upper(Prijmeni)"), QStringLiteral("ParPrijmeni")},
                                  {QStringLiteral("Upper(Jmeno)"), QStringLiteral("ParJmeno")},
                                  // The code of his card: a scanned card shows him.
                                  {QStringLiteral("Upper(Kod)"), QStringLiteral("ParKod")}},
                                 QString(),
                                 {QStringLiteral("ID_Osoby"), QStringLiteral("Trida"), QStringLiteral("Prijmeni"),
                                  QStringLiteral("Jmeno"), QStringLiteral("Kod")}};

const SearchIndex kCustomerRecordIndex{
    QStringLiteral("evidence"),
    QStringLiteral("zakaznici"),
    QStringLiteral("ID_Osoby"),
    {{QStringLiteral("Upper(Prijmeni)"), QStringLiteral("ParPrijmeni")},
     {QStringLiteral("Upper(Jmeno)"), QStringLiteral("ParJmeno")},
     {QStringLiteral("Upper(Trida)"), QStringLiteral("ParTrida")},
     // The birth date as shown.
     {QStringLiteral("Upper(ShortDate(Datum_Naroz))"), QStringLiteral("ParDatumNaroz")},
     {QStringLiteral("Upper(Kod)"), QStringLiteral("ParKod")}},
    QString(),
    {QStringLiteral("ID_Osoby"), QStringLiteral("Trida"), QStringLiteral("Prijmeni"), QStringLiteral("Jmeno"),
     QStringLiteral("Datum_Naroz"), QStringLiteral("Kod")}};

namespace {

const SearchIndex* const kIndexes[] = {&kMediaIndex, &kCustomerIndex, &kCustomerRecordIndex};

bool built = false;
bool wanted = true;

void run(const QString& sql)
{
    eachRow(sql);
}

// What the texts of an index depend on besides the rows: its definition (the texts, the kept column, the
// watched columns), the locale (capitals, dates, numbers) and Qt's rules. An index made under other rules is
// made again.
QString rules()
{
    QStringList definitions;
    for (const SearchIndex* index : kIndexes) {
        QStringList texts;
        for (const SearchedText& t : index->texts)
            texts << t.sql;
        definitions << QStringList{index->name, index->table,
                                   index->key,  texts.join(QLatin1Char(',')),
                                   index->kept, index->watched.join(QLatin1Char(','))}
                           .join(QLatin1Char(';'));
    }
    return QStringLiteral("2|%1|%2|%3|%4|%5")
        .arg(QLocale().name(), shortDateFormat(), numberText(1.5), QString::fromLatin1(qVersion()),
             definitions.join(QLatin1Char('|')));
}

// The index's writes of one pass, all or none, inside whatever transaction is open.
class Savepoint {
  public:
    Savepoint() { run(QStringLiteral("SAVEPOINT hledani")); }
    ~Savepoint()
    {
        if (done_) return;
        try {
            run(QStringLiteral("ROLLBACK TO hledani"));
            run(QStringLiteral("RELEASE hledani"));
        } catch (const DbError&) {
            // The engine has rolled back on its own.
        }
    }
    void release()
    {
        run(QStringLiteral("RELEASE hledani"));
        done_ = true;
    }

  private:
    bool done_ = false;
};

// The row's texts, upper-cased, joined by U+001F; an empty value gives an empty part.
QString joinedTexts(const SearchIndex& index)
{
    QStringList parts;
    for (const SearchedText& t : index.texts)
        parts << QStringLiteral("ifnull(%1, '')").arg(t.sql);
    return parts.join(QStringLiteral(" || char(31) || "));
}

bool complete()
{
    bool hasRules = false;
    eachRow(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'hledani_pravidla'"), {},
            [&](const QVariantList& row) { hasRules = row[0].toInt() == 1; });
    if (!hasRules) return false;
    QString stored;
    eachRow(QStringLiteral("SELECT Pravidla FROM hledani_pravidla"), {},
            [&](const QVariantList& row) { stored = row[0].toString(); });
    if (stored != rules()) return false;
    QStringList expected;
    for (const SearchIndex* index : kIndexes)
        expected << searchIndexObjectNames(*index);
    int present = 0;
    eachRow(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('%1')")
                .arg(expected.join(QStringLiteral("', '"))),
            {}, [&](const QVariantList& row) { present = row[0].toInt(); });
    return present == expected.size();
}

// Makes the indexes anew, every row logged as changed, and records the rules they are made under.
void rebuild()
{
    for (const SearchIndex* index : kIndexes)
        createSearchIndexObjects(*index);
    createSearchRulesTable();
    eachRow(QStringLiteral("INSERT INTO hledani_pravidla (Pravidla) VALUES (?)"), {rules()});
}

// The counts of texts of up to two letters, keyed by the text's letters and the kept value.
class Counts {
  public:
    // Every text of one or two letters that the row's texts hold, and the empty text, once each.
    void add(const QString& texts, const QVariant& kept, int delta)
    {
        const QList<uint> letters = texts.toUcs4();
        const uint64_t keptIndex = indexOf(kept);
        std::vector<uint64_t> keys{key(keptIndex, 0, 0, 0)};
        for (qsizetype i = 0; i < letters.size(); ++i) {
            keys.push_back(key(keptIndex, 1, letters[i], 0));
            if (i + 1 < letters.size()) keys.push_back(key(keptIndex, 2, letters[i], letters[i + 1]));
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (uint64_t k : keys)
            deltas_[k] += delta;
    }

    // Adds the counts to the table of counts: a few statements for a run of changes, not two for each text. A
    // count that grows may need its row first; only one that shrinks can reach nought and go.
    void apply(const SearchIndex& index) const
    {
        const QString update = QStringLiteral("UPDATE %1 SET Pocet = Pocet + d.column3 FROM %2 AS d"
                                              " WHERE %1.Gram = d.column1 AND %1.Filtr IS d.column2");
        const QString insertMissing =
            QStringLiteral("INSERT INTO %1 (Gram, Filtr, Pocet) SELECT column1, column2, 0 FROM %2 AS d"
                           " WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE Gram = d.column1 AND Filtr IS d.column2)");
        const QString deleteNought =
            QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT c.rowid FROM %2 AS d JOIN %1 AS c"
                           " ON c.Gram = d.column1 AND c.Filtr IS d.column2 WHERE c.Pocet = 0)");
        for (const bool growing : {true, false}) {
            QVariantList changes; // gram, kept value, change of the count; as many as one statement may bind
            const auto flush = [&] {
                if (changes.isEmpty()) return;
                QStringList rows;
                for (qsizetype i = 0; i < changes.size(); i += 3)
                    rows << QStringLiteral("(?, ?, ?)");
                const QString values = QStringLiteral("(VALUES ") + rows.join(QStringLiteral(", ")) + QLatin1Char(')');
                const QStringList statements =
                    growing ? QStringList{insertMissing, update} : QStringList{update, deleteNought};
                for (const QString& statement : statements)
                    eachRow(statement.arg(index.counts(), values), changes);
                changes.clear();
            };
            for (const auto& [k, delta] : deltas_) {
                if (delta == 0 || (delta > 0) != growing) continue;
                const uint length = (k >> 42) & 3;
                const char32_t letters[] = {char32_t((k >> 21) & 0x1FFFFF), char32_t(k & 0x1FFFFF)};
                changes << QString::fromUcs4(letters, length) << kept_[k >> 44] << qlonglong{delta};
                if (changes.size() >= 3 * 500) flush();
            }
            flush();
        }
    }

  private:
    static uint64_t key(uint64_t kept, uint64_t length, uint64_t first, uint64_t second)
    {
        return kept << 44 | length << 42 | (first & 0x1FFFFF) << 21 | (second & 0x1FFFFF);
    }
    uint64_t indexOf(const QVariant& kept)
    {
        for (size_t i = 0; i < kept_.size(); ++i)
            if (kept_[i].isNull() == kept.isNull() && kept_[i] == kept) return i;
        kept_.push_back(kept);
        return kept_.size() - 1;
    }

    std::unordered_map<uint64_t, int64_t> deltas_;
    std::vector<QVariant> kept_;
};

} // namespace

void prepareSearchIndexes()
{
    built = false;
    try {
        if (!complete()) {
            Savepoint savepoint;
            rebuild();
            savepoint.release();
        }
        refreshSearchIndexes();
        built = true;
    } catch (const DbError& e) {
        // A library that cannot be written: the searches run the plain statements, which need no index.
        if (!isReadOnlyCode(e.engineCode())) throw;
    }
}

const std::vector<const SearchIndex*>& searchIndexes()
{
    static const std::vector<const SearchIndex*> all(std::begin(kIndexes), std::end(kIndexes));
    return all;
}

bool searchIndexesInUse()
{
    return built && wanted;
}

void useSearchIndexes(bool use)
{
    wanted = use;
}

namespace {

// Rows are derived in batches of this many logged keys, each written as a whole, with the progress told.
constexpr int kBatch = 5000;
std::function<void(qint64, qint64)> progressShown;

qint64 loggedRows(const SearchIndex& index)
{
    qint64 rows = 0;
    eachRow(QStringLiteral("SELECT count(*) FROM %1").arg(index.changes()), {},
            [&](const QVariantList& row) { rows = row[0].toLongLong(); });
    return rows;
}

// True when the statement (one "?" for `upto`) gives a row.
bool anyRow(const QString& sql, const QVariant& upto)
{
    bool found = false;
    eachRow(QStringLiteral("SELECT EXISTS (%1)").arg(sql), {upto},
            [&](const QVariantList& row) { found = row[0].toBool(); });
    return found;
}

// Derives again the rows logged with keys up to `upto` and takes them off the log.
void deriveLogged(const SearchIndex& index, const QVariant& upto)
{
    Savepoint savepoint;
    const QString logged = QStringLiteral("SELECT ID FROM %1 WHERE ID <= ?").arg(index.changes());
    const QString rowsChanged =
        QStringLiteral("SELECT ID, Hledani, Filtr FROM %1 WHERE ID IN (%2)").arg(index.rows(), logged);
    Counts counts;
    eachRow(rowsChanged, {upto}, [&](const QVariantList& row) { counts.add(row[1].toString(), row[2], -1); });

    // A row whose texts are as the index holds them (only its kept value changed, as when a medium is lent)
    // keeps its search row and its trigrams: the trigram index, the costliest to write, is left alone. The
    // others, changed or gone, are forgotten by the trigram index by the very texts it was given.
    const QString redone =
        QStringLiteral(
            "FROM %1 WHERE ID IN (%2) AND NOT EXISTS (SELECT 1 FROM %3 WHERE %3.%4 = %1.ID AND %5 = %1.Hledani)")
            .arg(index.rows(), logged, index.table, index.key, joinedTexts(index));
    if (anyRow(QStringLiteral("SELECT 1 ") + redone, upto)) {
        eachRow(
            QStringLiteral("INSERT INTO %1 (%1, rowid, Hledani) SELECT 'delete', ID, Hledani ").arg(index.trigrams()) +
                redone,
            {upto});
        eachRow(QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID %2)").arg(index.rows(), redone), {upto});
    }
    if (!index.kept.isEmpty())
        eachRow(QStringLiteral("UPDATE %1 SET Filtr = (SELECT %2 FROM %3 WHERE %3.%4 = %1.ID) WHERE ID IN (%5)")
                    .arg(index.rows(), index.kept, index.table, index.key, logged),
                {upto});
    // The rows new or changed, with their trigrams.
    const QString missing =
        QStringLiteral("FROM %1 WHERE %2 IN (%3) AND NOT EXISTS (SELECT 1 FROM %4 WHERE %4.ID = %1.%2)")
            .arg(index.table, index.key, logged, index.rows());
    if (anyRow(QStringLiteral("SELECT 1 ") + missing, upto)) {
        eachRow(QStringLiteral("INSERT INTO %1 (rowid, Hledani) SELECT %2, %3 ")
                        .arg(index.trigrams(), index.key, joinedTexts(index)) +
                    missing,
                {upto});
        eachRow(QStringLiteral("INSERT INTO %1 (ID, Hledani, Filtr) SELECT %2, %3, %4 ")
                        .arg(index.rows(), index.key, joinedTexts(index),
                             index.kept.isEmpty() ? QStringLiteral("NULL") : index.kept) +
                    missing,
                {upto});
    }
    eachRow(rowsChanged, {upto}, [&](const QVariantList& row) { counts.add(row[1].toString(), row[2], +1); });
    counts.apply(index);
    eachRow(QStringLiteral("DELETE FROM %1 WHERE ID <= ?").arg(index.changes()), {upto});
    savepoint.release();
}

// Works off the log of one index; `done` and `total` count the logged rows of the whole pass.
void refresh(const SearchIndex& index, qint64& done, qint64 total)
{
    for (qint64 left = loggedRows(index); left > 0;) {
        QVariant upto;
        eachRow(QStringLiteral("SELECT ID FROM %1 ORDER BY ID LIMIT 1 OFFSET ?").arg(index.changes()), {kBatch - 1},
                [&](const QVariantList& row) { upto = row[0]; });
        if (!upto.isValid())
            eachRow(QStringLiteral("SELECT max(ID) FROM %1").arg(index.changes()), {},
                    [&](const QVariantList& row) { upto = row[0]; });
        deriveLogged(index, upto);
        const qint64 now = loggedRows(index);
        done += left - now;
        left = now;
        if (progressShown && total > kBatch) progressShown(done, total);
    }
}

} // namespace

void refreshSearchIndex(const SearchIndex& index)
{
    qint64 done = 0;
    refresh(index, done, loggedRows(index));
}

void refreshSearchIndexes()
{
    qint64 total = 0;
    for (const SearchIndex* index : kIndexes)
        total += loggedRows(*index);
    qint64 done = 0;
    for (const SearchIndex* index : kIndexes)
        refresh(*index, done, total);
}

void setSearchIndexProgress(std::function<void(qint64 done, qint64 total)> progress)
{
    progressShown = std::move(progress);
}
