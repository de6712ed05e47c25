#include "data/db/schema.h"

#include "data/base/errors.h"
#include "data/db/query.h"
#include "data/db/search_index.h"

#include <QRandomGenerator>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

QString& pendingIdentity()
{
    static QString identity;
    return identity;
}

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

// The class a pupil was in when he borrowed, kept with the loan: the statistics count a loan under it after he
// has moved up. The loans made before it take the pupil's class as it is now (the nearest known); those of
// pupils no longer recorded have none. The statistics' index covers it.
void classOfTheLoan()
{
    bool there = false; // a library marked with an earlier version by hand may have it
    eachRow(QStringLiteral("SELECT count(*) FROM pragma_table_info('historie') WHERE name = 'Trida_Pujc'"), {},
            [&](const QVariantList& row) { there = row[0].toInt() > 0; });
    if (!there) run(QStringLiteral("ALTER TABLE historie ADD COLUMN Trida_Pujc TEXT"));
    run(QStringLiteral("UPDATE historie SET Trida_Pujc ="
                       " (SELECT Trida FROM zakaznici WHERE zakaznici.ID_Osoby = historie.ID_Osoby)"));
    run(QStringLiteral("DROP INDEX IF EXISTS historie_pujc"));
    run(QStringLiteral("CREATE INDEX historie_pujc ON historie (Datum_Pujc, ID_Media, ID_Osoby, Ma_Vratit,"
                       " Datum_Vrac, Trida_Pujc)"));
}

// The library's own facts, one row: the identity that names its backups (so that libraries sharing a backup
// folder never take each other's), and the last new school year applied (so that a restored backup carries it).
void libraryFacts()
{
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS knihovna (Identita TEXT NOT NULL, Skolni_Rok INTEGER,"
                       " Skolni_Rok_Proveden TEXT, Skolni_Rok_Zaloha TEXT)"));
    eachRow(QStringLiteral("INSERT INTO knihovna (Identita) SELECT ? WHERE NOT EXISTS (SELECT * FROM knihovna)"),
            {identityForLibraryWithoutOne()});
}

// The code of a new row: its default when it was inserted without one. A medium's default is its number, a
// pupil's "Z" and his number in six digits; when another row has taken that code by hand, "M" or "ZZ" before
// the number; when that too is taken (never by the program itself), the row stays without a code until one
// is typed for it.
QString defaultCodeTrigger(const char* table, const char* key, const char* code, const char* fallback)
{
    return QStringLiteral(
               "CREATE TRIGGER %1_kod_vychozi AFTER INSERT ON %1 WHEN new.Kod IS NULL BEGIN"
               " UPDATE %1 SET Kod = (SELECT c FROM (SELECT 1 AS o, %3 AS c UNION ALL SELECT 2, %4)"
               " WHERE NOT EXISTS (SELECT 1 FROM media WHERE upper(ltrim(Kod, '0')) = upper(ltrim(c, '0')))"
               " AND NOT EXISTS (SELECT 1 FROM zakaznici WHERE upper(ltrim(Kod, '0')) = upper(ltrim(c, '0')))"
               " ORDER BY o LIMIT 1)"
               " WHERE %2 = new.%2; END")
        .arg(QString::fromUtf8(table), QString::fromUtf8(key), QString::fromUtf8(code), QString::fromUtf8(fallback));
}

// A code is unique across pupils and media: the other table must not hold it, whatever program writes.
QString crossCheckTrigger(const char* name, const char* event, const char* other)
{
    return QStringLiteral("CREATE TRIGGER %1 BEFORE %2 WHEN new.Kod IS NOT NULL BEGIN"
                          " SELECT RAISE(ABORT, 'kód už patří jinému záznamu') WHERE EXISTS (SELECT 1 FROM %3"
                          " WHERE upper(ltrim(Kod, '0')) = upper(ltrim(new.Kod, '0'))); END")
        .arg(QString::fromUtf8(name), QString::fromUtf8(event), QString::fromUtf8(other));
}

// Adds the column unless the table has it (a library of version 0 may have any later shape).
void addColumn(const QString& table, const QString& column, const QString& type = QStringLiteral("TEXT"))
{
    bool present = false;
    eachRow(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = '%2'").arg(table, column), {},
            [&](const QVariantList& row) { present = row[0].toInt() > 0; });
    if (!present) run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
}

// Codes for scanning: every medium and every pupil gets one, unique across both tables under its key (the
// code upper-cased, without leading zeros, so that "0457" and "457" are one code), and a medium gets its ISBN
// (13 digits). Existing rows get their defaults. The codes of removed media are kept, so that a scan of a
// label left on a removed book can say so.
void codesOfMediaAndPupils()
{
    addColumn(QStringLiteral("media"), QStringLiteral("Kod"));
    addColumn(QStringLiteral("media"), QStringLiteral("ISBN"));
    addColumn(QStringLiteral("zakaznici"), QStringLiteral("Kod"));
    for (const char* statement : {
             "UPDATE media SET Kod = CAST(ID_Media AS TEXT) WHERE Kod IS NULL",
             "UPDATE zakaznici SET Kod = printf('Z%06d', ID_Osoby) WHERE Kod IS NULL",
             "CREATE UNIQUE INDEX IF NOT EXISTS media_kod ON media (upper(ltrim(Kod, '0')))",
             "CREATE UNIQUE INDEX IF NOT EXISTS zakaznici_kod ON zakaznici (upper(ltrim(Kod, '0')))",
             "CREATE INDEX IF NOT EXISTS media_isbn ON media (ISBN)",
             // A medium's open loan, found by a scan of its code.
             "CREATE INDEX IF NOT EXISTS historie_medium ON historie (ID_Media, Stav)",
             "CREATE TABLE IF NOT EXISTS media_vyrazena (ID_Media INTEGER, Kod TEXT, Nazev TEXT, Autor TEXT)",
             "CREATE INDEX IF NOT EXISTS media_vyrazena_kod ON media_vyrazena (upper(ltrim(Kod, '0')))",
             "DROP TRIGGER IF EXISTS media_kod_vyrazen",
             "CREATE TRIGGER media_kod_vyrazen AFTER DELETE ON media WHEN old.Kod IS NOT NULL BEGIN"
             " INSERT INTO media_vyrazena (ID_Media, Kod, Nazev, Autor) VALUES (old.ID_Media, old.Kod, old.Nazev,"
             " old.Autor); END",
             "DROP TRIGGER IF EXISTS media_kod_vychozi",
             "DROP TRIGGER IF EXISTS zakaznici_kod_vychozi",
             "DROP TRIGGER IF EXISTS media_kod_vlozen",
             "DROP TRIGGER IF EXISTS media_kod_zmenen",
             "DROP TRIGGER IF EXISTS zakaznici_kod_vlozen",
             "DROP TRIGGER IF EXISTS zakaznici_kod_zmenen",
         })
        run(QString::fromUtf8(statement));
    run(defaultCodeTrigger("media", "ID_Media", "CAST(new.ID_Media AS TEXT)", "'M' || new.ID_Media"));
    run(defaultCodeTrigger("zakaznici", "ID_Osoby", "printf('Z%06d', new.ID_Osoby)", "printf('ZZ%06d', new.ID_Osoby)"));
    run(crossCheckTrigger("media_kod_vlozen", "INSERT ON media", "zakaznici"));
    run(crossCheckTrigger("media_kod_zmenen", "UPDATE OF Kod ON media", "zakaznici"));
    run(crossCheckTrigger("zakaznici_kod_vlozen", "INSERT ON zakaznici", "media"));
    run(crossCheckTrigger("zakaznici_kod_zmenen", "UPDATE OF Kod ON zakaznici", "media"));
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

// The stock as the registers and the annual report count it: the day a medium was acquired and how (purchase,
// gift, exchange, other), its year of publication and its category for the report. Media acquired before this
// step have none of them ("neuvedeno" until the librarian fills them in). A discarded medium stays in media
// (its status "Vyřazeno", its loans kept) and gets a row in ubytky, whose key numbers the withdrawal register.
void stockOfTheLibrary()
{
    addColumn(QStringLiteral("media"), QStringLiteral("Ziskano"), QStringLiteral("DATE"));
    addColumn(QStringLiteral("media"), QStringLiteral("Nabyti"));
    addColumn(QStringLiteral("media"), QStringLiteral("Rok_Vydani"), QStringLiteral("INTEGER"));
    addColumn(QStringLiteral("media"), QStringLiteral("Kategorie"));
    for (const char* statement : {
             "CREATE INDEX IF NOT EXISTS media_ziskano ON media (Ziskano)",
             "CREATE TABLE IF NOT EXISTS ubytky (Cislo INTEGER PRIMARY KEY AUTOINCREMENT,"
             " ID_Media INTEGER NOT NULL UNIQUE, Vyrazeno DATE NOT NULL, Duvod TEXT NOT NULL, Poznamka TEXT)",
             "CREATE INDEX IF NOT EXISTS ubytky_vyrazeno ON ubytky (Vyrazeno)",
         })
        run(QString::fromUtf8(statement));
}

// Renewals: how many times each loan has been extended, and the due date it had before its last extension
// (none while it has not been extended).
void loanRenewals()
{
    bool count = false, previous = false;
    eachRow(QStringLiteral("SELECT name FROM pragma_table_info('historie')"), {}, [&](const QVariantList& row) {
        count = count || row[0].toString() == QLatin1String("Prodlouzeni");
        previous = previous || row[0].toString() == QLatin1String("Predchozi_Termin");
    });
    if (!count) run(QStringLiteral("ALTER TABLE historie ADD COLUMN Prodlouzeni INTEGER NOT NULL DEFAULT 0"));
    if (!previous) run(QStringLiteral("ALTER TABLE historie ADD COLUMN Predchozi_Termin DATE"));
}

// Reservations of titles (a title: the media of one title and author), in the order they were made: the copy
// held for the pupil and the last day it is held, and the day he was told by e-mail that it is ready. A pupil
// removed takes his reservations with him; a medium removed frees its hold, and the last copy of a title removed
// ends the title's reservations.
void titleReservations()
{
    for (const char* statement : {
             "CREATE TABLE IF NOT EXISTS rezervace (ID_Rezervace INTEGER PRIMARY KEY AUTOINCREMENT,"
             " ID_Osoby INTEGER NOT NULL, Nazev TEXT NOT NULL, Autor TEXT NOT NULL DEFAULT '', Datum DATE NOT NULL,"
             " ID_Media INTEGER, Drzet_Do DATE, Oznameno DATE)",
             "CREATE INDEX IF NOT EXISTS rezervace_titul ON rezervace (Nazev, Autor, ID_Rezervace)",
             "CREATE INDEX IF NOT EXISTS rezervace_osoba ON rezervace (ID_Osoby)",
             "CREATE UNIQUE INDEX IF NOT EXISTS rezervace_medium ON rezervace (ID_Media)",
             "CREATE INDEX IF NOT EXISTS media_titul ON media (Nazev, Autor)",
             "DROP TRIGGER IF EXISTS rezervace_zak_vyrazen",
             "CREATE TRIGGER rezervace_zak_vyrazen AFTER DELETE ON zakaznici BEGIN"
             " DELETE FROM rezervace WHERE ID_Osoby = old.ID_Osoby; END",
             "DROP TRIGGER IF EXISTS rezervace_medium_vyrazen",
             "CREATE TRIGGER rezervace_medium_vyrazen AFTER DELETE ON media BEGIN"
             " UPDATE rezervace SET ID_Media = NULL, Drzet_Do = NULL WHERE ID_Media = old.ID_Media;"
             " DELETE FROM rezervace WHERE Nazev = old.Nazev AND Autor = ifnull(old.Autor, '') AND NOT EXISTS"
             " (SELECT 1 FROM media WHERE Nazev = old.Nazev AND ifnull(Autor, '') = ifnull(old.Autor, '')); END",
         })
        run(QString::fromUtf8(statement));
}

// Stock revisions: a revision begins on a day and freezes the media it expects to find (those neither lent,
// destroyed nor discarded then, each with its kind; the ones lent then are kept beside them, marked, to count
// their returns), and
// keeps every code scanned during it, each in its own row as it came. At most one revision is open (without
// its day of closing); closed ones are kept with their lists.
void stockRevisions()
{
    for (const char* statement : {
             "CREATE TABLE IF NOT EXISTS revize (ID_Revize INTEGER PRIMARY KEY AUTOINCREMENT,"
             " Zahajeno DATE NOT NULL, Uzavreno DATE)",
             "CREATE UNIQUE INDEX IF NOT EXISTS revize_otevrena ON revize ((Uzavreno IS NULL)) WHERE Uzavreno IS NULL",
             "CREATE TABLE IF NOT EXISTS revize_media (ID_Revize INTEGER NOT NULL, ID_Media INTEGER NOT NULL,"
             " Vypujceno INTEGER NOT NULL, Druh TEXT NOT NULL, PRIMARY KEY (ID_Revize, ID_Media)) WITHOUT ROWID",
             // The counts by kind read in the index's order, without sorting the list.
             "CREATE INDEX IF NOT EXISTS revize_media_druh ON revize_media (ID_Revize, Druh, Vypujceno)",
             "CREATE TABLE IF NOT EXISTS revize_skeny (ID_Skenu INTEGER PRIMARY KEY AUTOINCREMENT,"
             " ID_Revize INTEGER NOT NULL, Datum DATE NOT NULL, Kod TEXT NOT NULL, Klic TEXT NOT NULL,"
             " ID_Media INTEGER, Nazev TEXT, Duvod TEXT)",
             "CREATE INDEX IF NOT EXISTS revize_skeny_medium ON revize_skeny (ID_Revize, ID_Media)",
             "CREATE INDEX IF NOT EXISTS revize_skeny_klic ON revize_skeny (ID_Revize, Klic)",
         })
        run(QString::fromUtf8(statement));
}

// Each renewal in a row of its own with its day, so that the renewals of a year can be counted (the annual form
// counts a renewal as a loan). The renewals made before this step have no day: a row each without one, counted
// in the year of their loan.
void renewalsByDay()
{
    for (const char* statement : {
             "CREATE TABLE IF NOT EXISTS prodlouzeni (ID_Prodlouzeni INTEGER PRIMARY KEY AUTOINCREMENT,"
             " ID_Vypujcky INTEGER NOT NULL, Datum DATE)",
             "CREATE INDEX IF NOT EXISTS prodlouzeni_vypujcka ON prodlouzeni (ID_Vypujcky)",
             "CREATE INDEX IF NOT EXISTS prodlouzeni_datum ON prodlouzeni (Datum)",
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
             " WHERE i < (SELECT max(Prodlouzeni) FROM historie))"
             " INSERT INTO prodlouzeni (ID_Vypujcky) SELECT historie.ID_Vypujcky FROM historie"
             " JOIN n ON n.i <= historie.Prodlouzeni ORDER BY historie.ID_Vypujcky",
         })
        run(QString::fromUtf8(statement));
}

const std::vector<SchemaStep>& steps()
{
    static const std::vector<SchemaStep> list = {
        {"tabulky knihovny", shapeBeforeVersions}, {"třída výpůjčky", classOfTheLoan},
        {"údaje o knihovně", libraryFacts},        {"kódy médií a průkazů", codesOfMediaAndPupils},
        {"den přidání žáků a médií", addedDays},   {"fond knihovny", stockOfTheLibrary},
        {"prodloužení výpůjček", loanRenewals},    {"rezervace titulů", titleReservations},
        {"revize fondu", stockRevisions},          {"dny prodloužení", renewalsByDay},
    };
    return list;
}

} // namespace

QString identityForLibraryWithoutOne()
{
    QString& identity = pendingIdentity();
    if (identity.isEmpty()) {
        const quint64 bits = QRandomGenerator::system()->generate64();
        identity = QStringLiteral("%1").arg(bits & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'));
    }
    return identity;
}

void setIdentityForLibraryWithoutOne(const QString& identity)
{
    pendingIdentity() = identity;
}

int currentSchemaVersion()
{
    return static_cast<int>(steps().size());
}

int schemaVersionAfter(const QString& step)
{
    const std::vector<SchemaStep>& list = steps();
    for (size_t i = 0; i < list.size(); ++i)
        if (QString::fromUtf8(list[i].what) == step) return static_cast<int>(i) + 1;
    throw std::logic_error("no schema step " + step.toStdString());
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
    // Given to this library for good: the next library without an identity gets a new one.
    pendingIdentity().clear();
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

const std::vector<LibraryTable>& libraryCoreTables()
{
    static const std::vector<LibraryTable> tables = {
        {QStringLiteral("zakaznici"),
         {QStringLiteral("ID_Osoby"), QStringLiteral("Trida"), QStringLiteral("Prijmeni"), QStringLiteral("Jmeno"),
          QStringLiteral("Bydliste"), QStringLiteral("Datum_Naroz"), QStringLiteral("Email"), QStringLiteral("SMTP"),
          QStringLiteral("Dluhy"), QStringLiteral("Dluhy_zapl")}},
        {QStringLiteral("media"),
         {QStringLiteral("ID_Media"), QStringLiteral("Nazev"), QStringLiteral("Autor"), QStringLiteral("Druh"),
          QStringLiteral("Zanr"), QStringLiteral("Vydal"), QStringLiteral("Cena"), QStringLiteral("Stav")}},
        {QStringLiteral("historie"),
         {QStringLiteral("ID_Vypujcky"), QStringLiteral("ID_Osoby"), QStringLiteral("ID_Media"),
          QStringLiteral("Datum_Pujc"), QStringLiteral("Ma_Vratit"), QStringLiteral("Datum_Vrac"),
          QStringLiteral("Stav"), QStringLiteral("Pokuta")}},
    };
    return tables;
}

bool isDateColumn(const QString& field)
{
    static const QStringList dates = {QStringLiteral("datum_naroz"), QStringLiteral("datum_pujc"),
                                      QStringLiteral("ma_vratit"),   QStringLiteral("datum_vrac"),
                                      QStringLiteral("pridano"),     QStringLiteral("ziskano"),
                                      QStringLiteral("vyrazeno"),    QStringLiteral("predchozi_termin"),
                                      QStringLiteral("drzet_do"),    QStringLiteral("oznameno")};
    return dates.contains(field.toLower());
}
