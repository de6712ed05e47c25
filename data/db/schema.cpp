#include "data/db/schema.h"

#include "data/base/errors.h"
#include "data/db/query.h"
#include "data/db/search_index.h"

#include <algorithm>
#include <vector>

namespace {

void run(const QString& sql)
{
    eachRow(sql);
}

struct SchemaStep {
    const char* what; // named in the message when the step fails
    std::function<void()> apply;
};

// Step 1: the shape that every library made before versions were recorded grew into. The first versions
// made the three tables; later ones added the day charged through, the reminders sent, the search indexes
// and the record of payments, each as its own CREATE ... IF NOT EXISTS at every start. Whatever of it a
// library lacks is created. (The search indexes are derived from the tables and made by data/db/search_index
// whenever their definition or rules differ from what a library holds; their objects are created below.)
void shapeBeforeVersions()
{
    for (const char* statement : {
             "CREATE TABLE IF NOT EXISTS zakaznici ("
             " ID_Osoby INTEGER PRIMARY KEY AUTOINCREMENT, Trida TEXT, Prijmeni TEXT, Jmeno TEXT, Bydliste TEXT,"
             " Datum_Naroz DATE, Email TEXT, SMTP TEXT, Dluhy INTEGER, Dluhy_zapl INTEGER)",
             "CREATE TABLE IF NOT EXISTS media ("
             " ID_Media INTEGER PRIMARY KEY AUTOINCREMENT, Nazev TEXT, Autor TEXT, Druh TEXT, Zanr TEXT, Vydal TEXT,"
             " Cena NUMERIC, Stav TEXT)",
             "CREATE TABLE IF NOT EXISTS historie ("
             " ID_Vypujcky INTEGER PRIMARY KEY AUTOINCREMENT, ID_Osoby INTEGER, ID_Media INTEGER, Datum_Pujc DATE,"
             " Ma_Vratit DATE, Datum_Vrac DATE, Stav TEXT, Pokuta INTEGER)",
             // The day through which the desk's start has charged the overdue loans (one row once it has run).
             "CREATE TABLE IF NOT EXISTS uctovani (Uctovano_Do DATE)",
             "CREATE INDEX IF NOT EXISTS historie_osoba ON historie (ID_Osoby)",
             "CREATE INDEX IF NOT EXISTS historie_stav ON historie (Stav)",
             // The reminders handed to delivery: one loan gets at most one reminder a day.
             "CREATE TABLE IF NOT EXISTS upominky (ID_Vypujcky INTEGER NOT NULL, Datum DATE NOT NULL,"
             " PRIMARY KEY (ID_Vypujcky, Datum))",
             // The lists sorted by title or surname read their first rows in that order, without sorting all.
             "CREATE INDEX IF NOT EXISTS media_nazev ON media (Nazev)",
             "CREATE INDEX IF NOT EXISTS zakaznici_prijmeni ON zakaznici (Prijmeni)",
             // The media of one status in the order of their keys: the lending list counts its rows up to one.
             "CREATE INDEX IF NOT EXISTS media_stav ON media (Stav)",
             // The payments, for the statistics: each payment of a debt as it was made.
             "CREATE TABLE IF NOT EXISTS platby (ID_Platby INTEGER PRIMARY KEY AUTOINCREMENT,"
             " ID_Osoby INTEGER NOT NULL, Datum DATE NOT NULL, Castka INTEGER NOT NULL)",
             "CREATE INDEX IF NOT EXISTS platby_datum ON platby (Datum, Castka)",
             // The statistics' pass over a period's loans, and its fines by the day of return.
             "CREATE INDEX IF NOT EXISTS historie_pujc ON historie (Datum_Pujc, ID_Media, ID_Osoby, Ma_Vratit,"
             " Datum_Vrac)",
             "CREATE INDEX IF NOT EXISTS historie_vrac ON historie (Datum_Vrac, Pokuta)",
         })
        run(QString::fromUtf8(statement));
}

// The day each pupil and medium was added, so that labels and cards can be printed for those added since a day.
// The store writes the computer's day into every row inserted without one, whoever inserts it (the records
// window, an import, another program), and the inserts keep their columns. Rows added before this step have
// no day: they count as added before any day.
void addedDays()
{
    // (A library that has the column already, as one made by this version and marked as of no version has, keeps
    // it.)
    for (const QString& table : {QStringLiteral("zakaznici"), QStringLiteral("media")}) {
        bool has = false;
        eachRow(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = 'Pridano'"), {table},
                [&](const QVariantList& row) { has = row[0].toInt() > 0; });
        if (!has) run(QStringLiteral("ALTER TABLE %1 ADD COLUMN Pridano DATE").arg(table));
    }
    for (const char* statement : {
             "CREATE INDEX IF NOT EXISTS zakaznici_pridano ON zakaznici (Pridano)",
             "CREATE INDEX IF NOT EXISTS media_pridano ON media (Pridano)",
             "CREATE TRIGGER IF NOT EXISTS zakaznici_pridano AFTER INSERT ON zakaznici WHEN new.Pridano IS NULL BEGIN"
             " UPDATE zakaznici SET Pridano = date('now', 'localtime') WHERE ID_Osoby = new.ID_Osoby; END",
             "CREATE TRIGGER IF NOT EXISTS media_pridano AFTER INSERT ON media WHEN new.Pridano IS NULL BEGIN"
             " UPDATE media SET Pridano = date('now', 'localtime') WHERE ID_Media = new.ID_Media; END",
         })
        run(QString::fromUtf8(statement));
}

const std::vector<SchemaStep>& steps()
{
    static const std::vector<SchemaStep> list = {
        {"tabulky knihovny", shapeBeforeVersions},
        {"den přidání žáků a médií", addedDays},
    };
    return list;
}

} // namespace

int currentSchemaVersion()
{
    return static_cast<int>(steps().size());
}

int libraryVersion()
{
    int version = 0;
    eachRow(QStringLiteral("PRAGMA user_version"), {}, [&](const QVariantList& row) { version = row[0].toInt(); });
    return version;
}

bool libraryIsEmpty()
{
    bool empty = true;
    eachRow(QStringLiteral("SELECT count(*) FROM sqlite_master"), {},
            [&](const QVariantList& row) { empty = row[0].toInt() == 0; });
    return empty;
}

namespace {
int targetForTests = 0;
}

int schemaTarget()
{
    return targetForTests > 0 ? std::min(targetForTests, currentSchemaVersion()) : currentSchemaVersion();
}

void setSchemaTargetForTests(int version)
{
    targetForTests = version;
}

void upgradeSchema(int fromVersion)
{
    Transaction transaction;
    for (int version = fromVersion + 1; version <= schemaTarget(); ++version) {
        const SchemaStep& step = steps()[static_cast<size_t>(version - 1)];
        try {
            step.apply();
            // The version is written in the same transaction as the step: both or neither.
            run(QStringLiteral("PRAGMA user_version = %1").arg(version));
        } catch (const DbError& e) {
            transaction.rollback();
            throw DbError(QStringLiteral("Databázi knihovny nelze převést na verzi %1 (%2): %3 Knihovna zůstala "
                                         "beze změny ve verzi %4.")
                              .arg(version)
                              .arg(QString::fromUtf8(step.what), e.message())
                              .arg(fromVersion),
                          e.engineCode());
        }
    }
    transaction.commit();
}

QStringList searchIndexObjectNames(const SearchIndex& index)
{
    return {index.rows(),
            index.trigrams(),
            index.counts(),
            index.changes(),
            index.rows() + QStringLiteral("_vlozeno"),
            index.rows() + QStringLiteral("_zmeneno"),
            index.rows() + QStringLiteral("_smazano")};
}

void createSearchIndexObjects(const SearchIndex& x)
{
    const QStringList names = searchIndexObjectNames(x);
    for (int i = 4; i < names.size(); ++i)
        run(QStringLiteral("DROP TRIGGER IF EXISTS ") + names[i]);
    for (int i = 0; i < 4; ++i)
        run(QStringLiteral("DROP TABLE IF EXISTS ") + names[i]);
    run(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, Hledani TEXT, Filtr)").arg(x.rows()));
    run(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Hledani, content='%2', content_rowid='ID',"
                       " tokenize='trigram case_sensitive 1')")
            .arg(x.trigrams(), x.rows()));
    run(QStringLiteral("CREATE TABLE %1 (Gram TEXT, Filtr, Pocet INTEGER)").arg(x.counts()));
    run(QStringLiteral("CREATE INDEX %1_gram ON %1 (Gram, Filtr)").arg(x.counts()));
    run(QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(x.changes()));
    run(QStringLiteral("CREATE INDEX %1_id ON %1 (ID)").arg(x.changes()));
    // No constraint on the log: a write of any other program never fails on its account.
    run(QStringLiteral("CREATE TRIGGER %1_vlozeno AFTER INSERT ON %2 BEGIN"
                       " INSERT INTO %3 (ID) VALUES (new.%4); END")
            .arg(x.rows(), x.table, x.changes(), x.key));
    run(QStringLiteral("CREATE TRIGGER %1_zmeneno AFTER UPDATE OF %5 ON %2 BEGIN"
                       " INSERT INTO %3 (ID) VALUES (old.%4);"
                       " INSERT INTO %3 (ID) SELECT new.%4 WHERE new.%4 IS NOT old.%4; END")
            .arg(x.rows(), x.table, x.changes(), x.key, x.watched.join(QStringLiteral(", "))));
    run(QStringLiteral("CREATE TRIGGER %1_smazano AFTER DELETE ON %2 BEGIN"
                       " INSERT INTO %3 (ID) VALUES (old.%4); END")
            .arg(x.rows(), x.table, x.changes(), x.key));
    run(QStringLiteral("INSERT INTO %1 (ID) SELECT %2 FROM %3").arg(x.changes(), x.key, x.table));
}

void createSearchRulesTable()
{
    // What the indexes' texts were made under; the search indexes compare it with the rules of each start.
    run(QStringLiteral("DROP TABLE IF EXISTS hledani_pravidla"));
    run(QStringLiteral("CREATE TABLE hledani_pravidla (Pravidla TEXT)"));
}

bool isDateColumn(const QString& field)
{
    static const QStringList dates = {QStringLiteral("datum_naroz"), QStringLiteral("datum_pujc"),
                                      QStringLiteral("ma_vratit"), QStringLiteral("datum_vrac"),
                                      QStringLiteral("pridano")};
    return dates.contains(field.toLower());
}
