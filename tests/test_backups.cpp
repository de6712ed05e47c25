// Backups: kept and pruned by their dates, the restore, the check of a damaged database at start, and the
// backup made at every close of the desk.
#include "admin/startup_check.h"
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/db/query.h"
#include "data/db/schema.h"
#include "data/library/admin_settings.h"
#include "data/library/backups.h"
#include "data/library/settings_files.h"
#include "support/desk.h"
#include "support/gui_test.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

int customers()
{
    return LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt();
}

// Enough pupils for a database of many pages, inserted in one transaction.
void addPupils(LibraryFixture& lib, int count)
{
    Transaction transaction;
    for (int i = 0; i < count; ++i)
        lib.addCustomer("1.A", QStringLiteral("Žák %1").arg(i), "Jan");
    transaction.commit();
}

} // namespace

class TestBackups : public GuiTest {
    Q_OBJECT
  private slots:
    void backupsAreKeptByTheirDates_data()
    {
        // Each backup was made at noon of its day; the new one is made on 16.12.2026.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("removed");
        // clang-format off
        QTest::newRow("ten in all are kept") << QStringList{"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05", "2026-12-06", "2026-12-07", "2026-12-08", "2026-12-09"} << QStringList{};
        QTest::newRow("the eleventh goes") << QStringList{"2026-12-01", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05", "2026-12-06", "2026-12-07", "2026-12-08", "2026-12-09", "2026-12-10"} << QStringList{"2026-12-01"};
        QTest::newRow("the last of an earlier month stays") << QStringList{"2026-11-03", "2026-11-28", "2026-12-01", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05", "2026-12-06", "2026-12-07", "2026-12-08", "2026-12-09", "2026-12-10"} << QStringList{"2026-11-03", "2026-12-01"};
        QTest::newRow("twelve months back, no further") << QStringList{"2025-06-01", "2025-12-31", "2026-01-01", "2026-01-31", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05", "2026-12-06", "2026-12-07", "2026-12-08", "2026-12-09", "2026-12-10"} << QStringList{"2025-06-01", "2025-12-31", "2026-01-01"};
        QTest::newRow("older months keep their last one each") << QStringList{"2026-08-10", "2026-10-20", "2026-12-02", "2026-12-03", "2026-12-04", "2026-12-05", "2026-12-06", "2026-12-07", "2026-12-08", "2026-12-09", "2026-12-10", "2026-12-11"} << QStringList{"2026-12-02"};
        // clang-format on
    }
    void backupsAreKeptByTheirDates()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, removed);
        LibraryFixture lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        const QString folder = QDir::current().filePath("zalohy");
        QVERIFY(QDir().mkpath(folder));
        const auto name = [](const QString& day) {
            return QStringLiteral("lendora-%1-120000-zavreni.sqlite").arg(day);
        };
        for (const QString& day : existing)
            touch(QDir(folder).filePath(name(day)));
        // Files that are not backups are never touched, however old they look.
        for (const char* other : {"lendora-2020-01-01-kopie.sqlite", "fotky.zip"})
            touch(QDir(folder).filePath(other));

        const BackupFile made = makeBackup(BackupKind::Close);

        QCOMPARE(QFileInfo(made.path).absolutePath(), folder);
        QStringList expected = {QFileInfo(made.path).fileName(), "fotky.zip", "lendora-2020-01-01-kopie.sqlite"};
        for (const QString& day : existing)
            if (!removed.contains(day)) expected << name(day);
        expected.sort();
        QCOMPARE(fileNames(folder), expected);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void backupIsAFullCopyListedWithItsCounts()
    {
        LibraryFixture lib;
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        lib.addCustomer("1.A", "Svoboda", "Petr");
        lib.addLoan(pupil, lib.addMedium("Ostrov"), QDate(2026, 12, 1), QDate(2026, 12, 15), "Nevráceno");
        lib.addLoan(pupil, lib.addMedium("Babička"), QDate(2026, 11, 1), QDate(2026, 11, 15), "OK", QDate(2026, 11, 10),
                    0);
        const BackupFile first = makeBackup(BackupKind::Manual);
        const BackupFile second = makeBackup(BackupKind::Close); // in the same second: a name of its own
        QVERIFY(first.path != second.path);
        const std::vector<BackupFile> listed = listBackups(backupFolder());
        QCOMPARE(listed.size(), size_t(2));
        QCOMPARE(listed[0].path, second.path); // newest first
        QCOMPARE(backupReason(listed[1].kind), QString("ručně"));
        QCOMPARE(listed[1].made.date(), QDate(2026, 12, 16));
        const BackupCounts counts = backupCounts(first.path);
        QCOMPARE(counts.pupils, 2);
        QCOMPARE(counts.media, 2);
        QCOMPARE(counts.openLoans, 1);
        QVERIFY(checkDatabaseFile(first.path).intact);
        QVERIFY(!QFileInfo::exists(first.path + ".part"));
    }

    void restoreRoundTrip()
    {
        LibraryFixture lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        const BackupFile before = makeBackup(BackupKind::Manual);
        lib.addCustomer("2.B", "Černý", "Šimon");
        LibraryFixture::exec("DELETE FROM zakaznici WHERE Prijmeni = 'Novák'");

        restoreBackup(before);

        QCOMPARE(LibraryFixture::scalar("SELECT Prijmeni FROM zakaznici").toString(), QString("Novák"));
        QCOMPARE(customers(), 1);
        // The database is open again with its functions: a search with Czech upper-casing works.
        QCOMPARE(
            LibraryFixture::scalar("SELECT count(*) FROM zakaznici WHERE Upper(Prijmeni) LIKE ?", {"%NOVÁK%"}).toInt(),
            1);
        // What was there before the restore is kept in a backup of its own.
        const std::vector<BackupFile> listed = listBackups(backupFolder());
        QCOMPARE(listed.size(), size_t(2));
        QCOMPARE(listed[0].kind, BackupKind::BeforeRestore);
        QCOMPARE(backupCounts(listed[0].path).pupils, 1);
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici WHERE Prijmeni = 'Černý'").toInt(), 0);
        QVERIFY(checkDatabaseFile(kDatabaseFile).intact);
    }

    void damagedBackupIsRefusedBeforeAnythingChanges()
    {
        LibraryFixture lib;
        addPupils(lib, 400);
        const BackupFile backup = makeBackup(BackupKind::Manual);
        damageTheMiddle(backup.path);
        lib.addCustomer("2.B", "Černý", "Šimon");
        try {
            restoreBackup(backup);
            QFAIL("a damaged backup was restored");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("je poškozená"), qPrintable(e.message()));
        }
        QCOMPARE(customers(), 401);
        QCOMPARE(listBackups(backupFolder()).size(), size_t(1));
    }

    void damagedDatabaseIsFoundAtStartAndLeftUntouched_data()
    {
        QTest::addColumn<QString>(
            "damage"); // a page in the middle overwritten, the header, the file gone, empty, or a folder in its place
        QTest::addColumn<bool>("restore"); // the answer to the offer of the backup
        QTest::addColumn<QString>("reported");
        // clang-format off
        QTest::newRow("middle, not restored") << "middle" << false << "je poškozená (databázový stroj v ní našel chyby)";
        QTest::newRow("header, not restored") << "header" << false << "je poškozená";
        QTest::newRow("middle, restored") << "middle" << true << "je poškozená (databázový stroj v ní našel chyby)";
        QTest::newRow("missing, a new library") << "missing" << false << "nebyla nalezena";
        QTest::newRow("missing, restored") << "missing" << true << "nebyla nalezena";
        QTest::newRow("empty, not restored") << "empty" << false << "je poškozená (soubor je prázdný, 0 bajtů)";
        QTest::newRow("empty, restored") << "empty" << true << "je poškozená (soubor je prázdný, 0 bajtů)";
        QTest::newRow("folder, restored") << "folder" << true << "je poškozená (na jejím místě je složka";
        // clang-format on
    }
    void damagedDatabaseIsFoundAtStartAndLeftUntouched()
    {
        QFETCH(QString, damage);
        QFETCH(bool, restore);
        QFETCH(QString, reported);
        LibraryFixture lib;
        addPupils(lib, 400);
        const BackupFile backup = makeBackup(BackupKind::Close);
        closeDatabase();
        if (damage == "header") {
            QFile file(kDatabaseFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(100, '\0'));
        } else if (damage == "middle") {
            damageTheMiddle(kDatabaseFile);
        } else {
            QVERIFY(QFile::remove(kDatabaseFile));
            if (damage == "empty") writeBytes(kDatabaseFile, {});
            if (damage == "folder") QVERIFY(QDir().mkdir(kDatabaseFile));
        }
        const QByteArray damaged = bytesOf(kDatabaseFile);
        const QStringList filesBefore = fileNames(".");

        boxes().answer(restore);
        if (restore) boxes().answer(true);
        // The program goes on with a restored library, or with a new one in place of a missing file.
        QCOMPARE(checkDatabaseAtStart(), restore || damage == "missing");

        const auto shown = boxes().take();
        QCOMPARE(shown.size(), restore ? 2 : 1);
        QCOMPARE(shown[0].kind, msg::Kind::Confirmation);
        QVERIFY2(shown[0].text.contains(reported), qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(backup.path)), qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains("16.12.2026"), qPrintable(shown[0].text));
        if (!restore) {
            QCOMPARE(bytesOf(kDatabaseFile), damaged);
            QCOMPARE(fileNames("."), filesBefore); // no journal, no copy: nothing written beside it either
            return;
        }
        QCOMPARE(shown[1].kind, msg::Kind::Information);
        // A damaged file is kept as it was, under the name the message gives; the backup took its place.
        const QStringList aside = QDir(".").entryList({"lendora-poskozena-*.sqlite"});
        QCOMPARE(aside.size(), damage == "missing" ? 0 : 1);
        if (!aside.isEmpty()) {
            // Named by its whole path.
            QVERIFY2(shown[1].text.contains(QDir::toNativeSeparators(QDir(".").absoluteFilePath(aside[0]))),
                     qPrintable(shown[1].text));
            QCOMPARE(bytesOf(aside[0]), damaged);
        }
        QVERIFY(checkDatabaseFile(kDatabaseFile).intact);
        openDatabase();
        QCOMPARE(customers(), 400);
    }

    void damagedDatabaseWithoutBackupEndsTheProgram()
    {
        LibraryFixture lib;
        addPupils(lib, 400);
        const BackupFile backup = makeBackup(BackupKind::Close);
        damageTheMiddle(backup.path); // the only backup is damaged too
        closeDatabase();
        damageTheMiddle(kDatabaseFile);
        const QByteArray damaged = bytesOf(kDatabaseFile);
        boxes().answer(true);
        QVERIFY(!checkDatabaseAtStart());
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QVERIFY2(shown[0].text.contains("není žádná neporušená záloha"), qPrintable(shown[0].text));
        QCOMPARE(bytesOf(kDatabaseFile), damaged);
    }

    void intactOrMissingDatabaseStartsWithoutAQuestion()
    {
        LibraryFixture lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        QVERIFY(checkDatabaseAtStart());
        QVERIFY(checkDatabaseAtStart("nova-knihovna.sqlite"));
        QVERIFY(!QFileInfo::exists("nova-knihovna.sqlite"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void deskBacksUpAtCloseAfterTheLastRunDate()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 1)});
        lib.addCustomer("1.A", "Novák", "Jan");
        TFHlavni desk;
        startDesk(desk);
        // The last-run date cannot be written: the desk stays open and makes no backup.
        QVERIFY(QFile::remove(kLastRunFile));
        QVERIFY(QDir().mkdir(kLastRunFile));
        boxes().answer(true);
        QVERIFY(!desk.close());
        QCOMPARE(boxes().take().size(), 1);
        QVERIFY(listBackups(backupFolder()).empty());
        QVERIFY(QDir().rmdir(kLastRunFile));
        QVERIFY(desk.close());
        const std::vector<BackupFile> listed = listBackups(backupFolder());
        QCOMPARE(listed.size(), size_t(1));
        QCOMPARE(listed[0].kind, BackupKind::Close);
        QCOMPARE(backupCounts(listed[0].path).pupils, 1);
        QCOMPARE(bytesOf(kLastRunFile), QByteArray("16.12.2026\r\n"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void failedBackupAtCloseIsShownOnceAndTheDeskCloses()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 1)});
        touch("zalohy"); // a file where the backup folder should be
        TFHlavni desk;
        startDesk(desk);
        boxes().answer(true);
        QVERIFY(desk.close());
        QVERIFY(!desk.isVisible());
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QVERIFY2(shown[0].text.startsWith("Zálohu databáze se při zavření nepodařilo vytvořit"),
                 qPrintable(shown[0].text));
        QCOMPARE(bytesOf(kLastRunFile), QByteArray("16.12.2026\r\n"));
    }

    // Two schools back up onto one USB stick: each lists and prunes only its own backups, and the names of the
    // two never meet, made in the same second or not.
    void librariesSharingAFolderKeepToTheirOwn()
    {
        MessageBoxes boxes;
        QTemporaryDir stick;
        QStringList first;
        QString firstLibrary;
        {
            LibraryFixture a;
            writeAdminSettings({stick.path(), 9});
            a.addCustomer("1.A", "Novák", "Jan");
            for (int day = 1; day <= 3; ++day) {
                setToday(QDate(2026, 11, day));
                first << makeBackup(BackupKind::Close).path;
            }
            firstLibrary = LibraryFixture::scalar("SELECT Identita FROM knihovna").toString();
        }
        LibraryFixture b;
        writeAdminSettings({stick.path(), 9});
        b.addCustomer("1.A", "Svoboda", "Petr");
        b.addCustomer("1.B", "Černá", "Eva");
        const QString secondLibrary = LibraryFixture::scalar("SELECT Identita FROM knihovna").toString();
        QVERIFY(secondLibrary != firstLibrary);
        for (int day = 1; day <= 12; ++day) {
            setToday(QDate(2026, 12, day));
            const BackupFile made = makeBackup(BackupKind::Close);
            QVERIFY2(QFileInfo(made.path).fileName().startsWith("lendora-" + secondLibrary + "-"),
                     qPrintable(made.path));
        }
        const std::vector<BackupFile> listed = listBackups(backupFolder());
        QCOMPARE(listed.size(), size_t(10));
        for (const BackupFile& backup : listed)
            QCOMPARE(backupCounts(backup.path).pupils, 2);
        for (const QString& path : first)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(fileNames(stick.path()).size(), 13);
    }

    // A close, "Zálohovat nyní" and a restore never push out the backups made before a risky step: the newest
    // three of each such kind stay, whatever their age.
    void backupsBeforeRiskyStepsAreKeptApart()
    {
        MessageBoxes boxes;
        LibraryFixture lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        setToday(QDate(2026, 12, 1));
        const QString year = makeBackup(BackupKind::BeforeSchoolYear).path;
        QStringList imports;
        for (int day = 2; day <= 5; ++day) {
            setToday(QDate(2026, 12, day));
            imports << makeBackup(BackupKind::BeforeImport).path;
        }
        for (int day = 6; day <= 19; ++day) {
            setToday(QDate(2026, 12, day));
            makeBackup(day % 2 ? BackupKind::Close : BackupKind::Manual);
        }
        QVERIFY(QFileInfo::exists(year));
        QVERIFY(!QFileInfo::exists(imports[0]));
        for (int i = 1; i < 4; ++i)
            QVERIFY2(QFileInfo::exists(imports[i]), qPrintable(imports[i]));
        int rotating = 0;
        for (const BackupFile& backup : listBackups(backupFolder()))
            rotating += backup.kind == BackupKind::Close || backup.kind == BackupKind::Manual;
        QCOMPARE(rotating, 10);
    }

    // A backup cut short by a kill leaves its half-written files; the next backup of the same library removes
    // them, and never another library's.
    void leftoversOfCutBackupsGoAtTheNextOne()
    {
        MessageBoxes boxes;
        LibraryFixture lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        const QString folder = backupFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString own = LibraryFixture::scalar("SELECT Identita FROM knihovna").toString();
        const QStringList ours = {"lendora-" + own + "-2026-12-15-100000-zavreni.sqlite.part",
                                  "lendora-" + own + "-2026-12-15-100000-zavreni.sqlite.part-journal",
                                  "lendora-2026-12-14-100000-zavreni.sqlite.part"}; // an earlier version's
        const QStringList kept = {"lendora-0123456789ab-2026-12-15-100000-zavreni.sqlite.part", "fotky.part"};
        for (const QString& name : ours + kept)
            writeBytes(QDir(folder).filePath(name), QByteArray(4096, 'x'));
        const BackupFile made = makeBackup(BackupKind::Close);
        QStringList expected = kept + QStringList{QFileInfo(made.path).fileName()};
        expected.sort();
        QCOMPARE(fileNames(folder), expected);
    }

    // Backups named by earlier versions carry no identity: in the library's own folder they are its own; in a
    // chosen folder they are listed as of an unknown library and never removed. Restored, an earlier version's
    // backup comes up to date under the identity of the library it replaces.
    void backupsOfEarlierVersions()
    {
        MessageBoxes boxes;
        LibraryFixture lib;
        makeLibraryOfVersion(schemaVersionAfter("údaje o knihovně") - 1);
        lib.addCustomer("1.A", "Novák", "Jan");
        closeDatabase();
        const QString own = QDir::current().filePath("zalohy");
        const QString stick = QDir::current().filePath("flesdisk");
        QVERIFY(QDir().mkpath(own));
        QVERIFY(QDir().mkpath(stick));
        QVERIFY(QFile::copy(kDatabaseFile, QDir(own).filePath("lendora-2026-12-01-120000-zavreni.sqlite")));
        for (int day = 1; day <= 12; ++day)
            QVERIFY(QFile::copy(
                kDatabaseFile,
                QDir(stick).filePath(QString("lendora-2026-11-%1-120000-zavreni.sqlite").arg(day, 2, 10, QChar('0')))));
        QVERIFY(QFile::remove(kDatabaseFile));
        openLibrary(); // a new library
        lib.addCustomer("2.B", "Svoboda", "Petr");
        lib.addCustomer("2.B", "Černá", "Eva");
        const QString identity = LibraryFixture::scalar("SELECT Identita FROM knihovna").toString();

        std::vector<BackupFile> listed = listBackups(own);
        QCOMPARE(listed.size(), size_t(1));
        QVERIFY(!listed[0].ofUnknownLibrary);
        listed = listBackups(stick);
        QCOMPARE(listed.size(), size_t(12));
        QVERIFY(listed[0].ofUnknownLibrary);
        writeAdminSettings({stick, 9});
        makeBackup(BackupKind::Close);
        QCOMPARE(fileNames(stick).size(), 13); // the rotation leaves them alone

        writeAdminSettings({QString(), 9});
        restoreBackup(listBackups(own).back());
        QCOMPARE(customers(), 1);
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QCOMPARE(LibraryFixture::scalar("SELECT Identita FROM knihovna").toString(), identity);
        // The backups made on the way (before the restore, before the update of the restored library) are the
        // library's own.
        QStringList kinds;
        for (const BackupFile& backup : listBackups(own)) {
            QVERIFY(backup.library.isEmpty() || backup.library == identity);
            kinds << backupReason(backup.kind);
        }
        QCOMPARE(kinds, QStringList({"před aktualizací", "před obnovou", "při zavření"}));
    }

    void chosenFolderIsRememberedInItsOwnFile()
    {
        LibraryFixture lib;
        lib.writeSettings(usualSettings());
        const QByteArray settings = bytesOf(kSettingsFile);
        const QString stick = QDir::current().filePath("flešdisk/zálohy");
        writeAdminSettings({stick, 8});
        QCOMPARE(bytesOf(kAdminSettingsFile), QByteArray("") + toWindows1250(stick) + "\r\n8\r\n");
        QCOMPARE(readAdminSettings().lastGrade, 8);
        QCOMPARE(backupFolder(), stick);
        const BackupFile made = makeBackup(BackupKind::Manual);
        QCOMPARE(QFileInfo(made.path).absolutePath(), stick);
        QCOMPARE(bytesOf(kSettingsFile), settings); // nastaveni.cfg keeps its seven lines
        try {
            writeAdminSettings({"složka 🙂", 9});
            QFAIL("a folder name that Windows-1250 cannot hold was written");
        } catch (const FileError&) {
        }
        QCOMPARE(readAdminSettings().backupFolder, stick);
    }
};

QTEST_MAIN(TestBackups)
#include "test_backups.moc"
