// The schema's versions: a library of every earlier shape opens, is backed up and brought up to date with
// every row kept; a second open changes nothing; a library of a newer version and a step that fails leave
// the file as it was.
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/db/schema.h"
#include "data/db/searches.h"
#include "data/library/backups.h"
#include "support/fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The shapes that earlier versions of the program made, as each left a library with the same rows: a pupil,
// two media, a loan. Every version before the versions were recorded left user_version 0.
const char* const kThreeTables[] = {
    "CREATE TABLE zakaznici (ID_Osoby INTEGER PRIMARY KEY AUTOINCREMENT, Trida TEXT, Prijmeni TEXT, Jmeno TEXT,"
    " Bydliste TEXT, Datum_Naroz DATE, Email TEXT, SMTP TEXT, Dluhy INTEGER, Dluhy_zapl INTEGER)",
    "CREATE TABLE media (ID_Media INTEGER PRIMARY KEY AUTOINCREMENT, Nazev TEXT, Autor TEXT, Druh TEXT, Zanr TEXT,"
    " Vydal TEXT, Cena NUMERIC, Stav TEXT)",
    "CREATE TABLE historie (ID_Vypujcky INTEGER PRIMARY KEY AUTOINCREMENT, ID_Osoby INTEGER, ID_Media INTEGER,"
    " Datum_Pujc DATE, Ma_Vratit DATE, Datum_Vrac DATE, Stav TEXT, Pokuta INTEGER)",
    "CREATE INDEX historie_osoba ON historie (ID_Osoby)",
};
const char* const kBeforeTheSearchIndexes[] = {
    "CREATE TABLE uctovani (Uctovano_Do DATE)",
    "INSERT INTO uctovani VALUES ('2026-12-15')",
    "CREATE INDEX historie_stav ON historie (Stav)",
    "CREATE TABLE upominky (ID_Vypujcky INTEGER NOT NULL, Datum DATE NOT NULL, PRIMARY KEY (ID_Vypujcky, Datum))",
};
// The search index of the media as the versions before the record of payments made it (the others alike).
const char* const kBeforeThePayments[] = {
    "CREATE INDEX media_nazev ON media (Nazev)",
    "CREATE TABLE hledani_media (ID INTEGER PRIMARY KEY, Hledani TEXT, Filtr)",
    "CREATE VIRTUAL TABLE hledani_media_fts USING fts5(Hledani, content='hledani_media', content_rowid='ID',"
    " tokenize='trigram case_sensitive 1')",
    "CREATE TABLE hledani_media_pocty (Gram TEXT, Filtr, Pocet INTEGER)",
    "CREATE TABLE hledani_media_zmeny (ID INTEGER)",
    "CREATE TRIGGER hledani_media_vlozeno AFTER INSERT ON media BEGIN"
    " INSERT INTO hledani_media_zmeny (ID) VALUES (new.ID_Media); END",
    "CREATE TABLE hledani_pravidla (Pravidla TEXT)",
    "INSERT INTO hledani_pravidla VALUES ('1|cs_CZ|d.M.yyyy|1,5|6.4.2')",
};
const char* const kRows[] = {
    "INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Dluhy) VALUES ('5.A', 'Nováková', 'Jana', 12)",
    "INSERT INTO media (Nazev, Autor, Druh, Cena, Stav) VALUES ('Malý princ', 'Saint-Exupéry', 'Kniha', 199,"
    " 'Vypůjčeno')",
    "INSERT INTO media (Nazev, Autor, Druh, Cena, Stav) VALUES ('Řeka', 'Autor', 'DVD', 300, 'Nepůjčeno')",
    "INSERT INTO historie (ID_Osoby, ID_Media, Datum_Pujc, Ma_Vratit, Stav) VALUES (1, 1, '2026-12-01',"
    " '2026-12-20', 'Vypůjčeno')",
};

// Runs statements on the library file through a connection of the test's own.
void onTheFile(const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shape");
        db.setDatabaseName(QDir::current().filePath(kDatabaseFile));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("shape");
}

template <size_t N> QStringList lines(const char* const (&statements)[N])
{
    QStringList list;
    for (const char* s : statements)
        list << QString::fromUtf8(s);
    return list;
}

QByteArray checksum()
{
    return QCryptographicHash::hash(bytesOf(kDatabaseFile), QCryptographicHash::Sha256);
}

QStringList backups()
{
    return QDir("zalohy").entryList({"*.sqlite"}, QDir::Files);
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
  private slots:
    void earlierShapesComeUpToDate_data()
    {
        QTest::addColumn<QStringList>("shape");
        QTest::newRow("the three tables") << lines(kThreeTables);
        QTest::newRow("before the search indexes") << lines(kThreeTables) + lines(kBeforeTheSearchIndexes);
        QTest::newRow("before the payments' record")
            << lines(kThreeTables) + lines(kBeforeTheSearchIndexes) + lines(kBeforeThePayments);
        QTest::newRow("today's shape, version 0") << QStringList();
    }
    void earlierShapesComeUpToDate()
    {
        QFETCH(QStringList, shape);
        LibraryFixture f;
        if (shape.isEmpty()) {
            // Made as the current version makes it, then marked as the program did before versions.
            for (const char* row : kRows)
                f.exec(QString::fromUtf8(row));
            closeDatabase();
            onTheFile({"PRAGMA user_version = 0"});
        } else {
            closeDatabase();
            QFile::remove(kDatabaseFile);
            onTheFile(shape + lines(kRows));
        }
        QVERIFY(backups().isEmpty());

        openLibrary();
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QCOMPARE(f.scalar("SELECT count(*) FROM zakaznici").toInt(), 1);
        QCOMPARE(f.scalar("SELECT Dluhy FROM zakaznici WHERE Prijmeni = 'Nováková'").toInt(), 12);
        QCOMPARE(f.scalar("SELECT group_concat(Nazev, '|') FROM (SELECT Nazev FROM media ORDER BY ID_Media)"),
                 QVariant("Malý princ|Řeka"));
        QCOMPARE(f.scalar("SELECT Stav FROM historie WHERE ID_Media = 1").toString(), QString("Vypůjčeno"));
        // The searches work on what came up, through the indexes made for it.
        Query media;
        mediaSearch(media, "řek", false);
        media.open();
        QCOMPARE(media.recordCount(), 1);
        QCOMPARE(media.text("Nazev"), QString("Řeka"));
        // The backup made first holds the library as it was.
        const QStringList made = backups();
        QCOMPARE(made.size(), 1);
        QVERIFY2(made[0].endsWith("-pred-aktualizaci.sqlite"), qPrintable(made[0]));

        // A second open brings nothing and writes nothing.
        closeDatabase();
        const QByteArray before = checksum();
        openLibrary();
        closeDatabase();
        QCOMPARE(checksum(), before);
        QCOMPARE(backups(), made);
        openDatabase();
    }

    void newLibraryNeedsNoBackup()
    {
        LibraryFixture f;
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        closeDatabase();
        QFile::remove(kDatabaseFile);
        openLibrary();
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QVERIFY(backups().isEmpty());
    }

    void newerVersionIsRefusedUntouched()
    {
        LibraryFixture f;
        f.addMedium("Malý princ");
        closeDatabase();
        onTheFile({QString("PRAGMA user_version = %1").arg(currentSchemaVersion() + 1)});
        const QByteArray before = checksum();
        try {
            openLibrary();
            QFAIL("a library of a newer version was opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QString("databáze má verzi %1, tento program zná nejvýše verzi %2")
                                              .arg(currentSchemaVersion() + 1)
                                              .arg(currentSchemaVersion())),
                     qPrintable(e.message()));
        }
        QCOMPARE(checksum(), before);
        QVERIFY(backups().isEmpty());
    }

    void failedStepLeavesTheLibraryAsItWas()
    {
        LibraryFixture f;
        closeDatabase();
        QFile::remove(kDatabaseFile);
        // A table of the library that another program made a view of: its index cannot be created.
        onTheFile(lines(kThreeTables) + lines(kRows) +
                  QStringList{"ALTER TABLE media RENAME TO media_puvodni",
                              "CREATE VIEW media AS SELECT * FROM media_puvodni"});
        const QByteArray before = checksum();
        try {
            openLibrary();
            QFAIL("a step that failed was taken for done");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("nelze převést na verzi 1 (tabulky knihovny)"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("Knihovna zůstala beze změny ve verzi 0."), qPrintable(e.message()));
        }
        QCOMPARE(checksum(), before);
        // The backup from before the attempt is there to go back to.
        QCOMPARE(backups().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
