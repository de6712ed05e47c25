// The program's start: the desk shows while the database is checked in the background, nothing is written
// before the verdict (the accrual, a lend, the close wait for it or say why), the days are charged once, and a
// damaged library is left as it was with the offer of its backup.
#include "data/db/database.h"
#include "data/db/search_index.h"
#include "data/library/backups.h"
#include "data/library/settings_files.h"
#include "desk/desk_start.h"
#include "support/desk.h"
#include "support/gui_test.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

int loans()
{
    return LibraryFixture::scalar("SELECT count(*) FROM historie").toInt();
}

// Payments recorded after everything else, and one of their pages overwritten: nothing of the start reads the
// record of payments, so the desk shows on the damaged library as on one damaged where the start does not
// look; only the check finds it. The library is closed, as the program finds it.
void damageAPaymentsPage(int pupil)
{
    {
        Transaction transaction;
        for (int i = 0; i < 600; ++i)
            LibraryFixture::exec("INSERT INTO platby (ID_Osoby, Datum, Castka) VALUES (?, ?, ?)",
                                 {pupil, QDate(2026, 12, 1), 10 + i});
        transaction.commit();
    }
    const int page = LibraryFixture::scalar("SELECT max(pageno) FROM dbstat WHERE name = 'platby' AND "
                                            "pagetype = 'leaf'")
                         .toInt();
    const int pageSize = LibraryFixture::scalar("PRAGMA page_size").toInt();
    QVERIFY(page > 1);
    closeDatabase();
    QFile file(kDatabaseFile);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(page - 1) * pageSize));
    QCOMPARE(file.write(QByteArray(pageSize, '\xA5')), qint64(pageSize));
}

// The steps of a started desk's first moments: its activation.
void letTheDeskActivate()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The check released, its verdict handed to the desk.
void releaseTheCheck(DeskStart& start)
{
    BackgroundCheck::hold(false);
    start.check()->wait();
    QCoreApplication::processEvents();
}

} // namespace

class TestStart : public GuiTest {
    Q_OBJECT

    std::unique_ptr<LibraryFixture> lib;
    int pupil = 0, medium = 0, overdueLoan = 0;

  private slots:
    // A library with a pupil whose loan has been overdue since the 12th, last run on the 10th; today is the
    // 16th: four days to charge at 1 Kč. Its search indexes up to date, as a desk leaves them.
    void init()
    {
        GuiTest::init();
        lib = std::make_unique<LibraryFixture>();
        lib->writeSettings(usualSettings());
        lib->writeLastRun(QDate(2026, 12, 10));
        pupil = lib->addCustomer("1.A", "Novák", "Jan");
        medium = lib->addMedium("Ostrov pokladů", "Stevenson", "Kniha", 150);
        const int lent = lib->addMedium("Babička", "Němcová", "Kniha", 120, "Vypůjčeno");
        overdueLoan = lib->addLoan(pupil, lent, QDate(2026, 11, 28), QDate(2026, 12, 12), "Vypůjčeno");
        refreshSearchIndexes();
    }
    void cleanup()
    {
        BackgroundCheck::hold(false);
        lib.reset();
        GuiTest::cleanup();
    }

    void deskShowsBeforeTheVerdictAndChargesOnceAfterIt()
    {
        closeDatabase();
        BackgroundCheck::hold(true);
        DeskStart start;
        QVERIFY(start.start());
        letTheDeskActivate();
        TFHlavni* desk = start.desk();
        QVERIFY(desk && desk->isVisible() && desk->activationDone());
        // The desk works on the library: its lists and today's date are there, the days are not charged yet.
        QCOMPARE(desk->Query1.recordCount(), 1);
        QCOMPARE(labelText(desk, "lblDatum"), QString("Dnešní datum: 16.12.2026"));
        QCOMPARE(debtOf(pupil), 0);
        QCOMPARE(labelText(desk, "Label17"), QString("0"));

        releaseTheCheck(start);
        QCOMPARE(debtOf(pupil), 4);
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM historie WHERE ID_Vypujcky = ?", {overdueLoan}).toString(),
                 QString("Nevráceno"));
        QCOMPARE(labelText(desk, "Label17"), QString("4")); // the pane shows it
        letTheDeskActivate();
        QCOMPARE(debtOf(pupil), 4);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void checkNotHeldChargesOnce()
    {
        closeDatabase();
        DeskStart start;
        QVERIFY(start.start());
        start.check()->wait();
        letTheDeskActivate();
        letTheDeskActivate();
        QVERIFY(start.desk()->activationDone());
        QCOMPARE(debtOf(pupil), 4);
        QCOMPARE(labelText(start.desk(), "Label17"), QString("4"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void writesBeforeTheVerdictAreRefusedAndTheCloseWaits()
    {
        closeDatabase();
        const QByteArray before = bytesOf(kDatabaseFile);
        BackgroundCheck::hold(true);
        DeskStart start;
        QVERIFY(start.start());
        letTheDeskActivate();
        TFHlavni* desk = start.desk();
        QVERIFY(desk->Query2.locate("ID_Media", medium));
        boxes().answer(true); // "Opravdu chcete medium půjčit?"
        control<QPushButton>(desk, "Button8")->click();
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].kind, msg::Kind::Error);
        QCOMPARE(shown[1].text, QString("Databáze knihovny se ještě kontroluje, zatím do ní nelze nic zapsat. Zkuste "
                                        "to prosím za chvíli znovu."));
        QCOMPARE(loans(), 1);
        // The close writes the last run and a backup: it waits, the desk stays.
        desk->close();
        QVERIFY(desk->isVisible());
        QCOMPARE(bytesOf(kDatabaseFile), before);
        QCOMPARE(readLines(kLastRunFile, 1).value(0), QString("10.12.2026"));

        releaseTheCheck(start);
        QVERIFY(!desk->isVisible());
        QCOMPARE(debtOf(pupil), 4); // charged before the close
        QCOMPARE(readLines(kLastRunFile, 1).value(0), QString("16.12.2026"));
        QCOMPARE(listBackups(backupFolder()).size(), size_t(1));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // Once found whole, the library is written through the log beside it; a backup taken meanwhile and the
    // library once closed are single files in the rollback mode again, with everything written in them.
    void checkedLibraryIsWrittenThroughItsLogAndClosedAsOneFile()
    {
        closeDatabase();
        const auto journalMode = [](const QString& file) { return bytesOf(file).mid(18, 2); };
        const QByteArray rollback("\x01\x01", 2);
        BackgroundCheck::hold(true);
        DeskStart start;
        QVERIFY(start.start());
        letTheDeskActivate();
        QCOMPARE(LibraryFixture::scalar("PRAGMA journal_mode").toString(), QString("delete"));
        releaseTheCheck(start);
        QCOMPARE(LibraryFixture::scalar("PRAGMA journal_mode").toString(), QString("wal"));
        QCOMPARE(debtOf(pupil), 4);
        QVERIFY(QFile::exists(kDatabaseFile + "-wal"));

        const BackupFile backup = makeBackup(BackupKind::Close);
        QCOMPARE(journalMode(backup.path), rollback);
        QVERIFY(!QFile::exists(backup.path + "-wal"));

        start.desk()->close();
        closeDatabase();
        QCOMPARE(journalMode(kDatabaseFile), rollback);
        QVERIFY(!QFile::exists(kDatabaseFile + "-wal"));
        for (const QString& file : {QString(kDatabaseFile), backup.path}) {
            openDatabase(file);
            QCOMPARE(debtOf(pupil), 4);
            closeDatabase();
        }
        openDatabase();
    }

    void damagedLibraryFoundInTheBackgroundIsLeftAsItWas_data()
    {
        QTest::addColumn<bool>("restore"); // the answer to the offer of the backup
        QTest::newRow("not restored: the program ends") << false;
        QTest::newRow("restored: the desk on the backup") << true;
    }
    void damagedLibraryFoundInTheBackgroundIsLeftAsItWas()
    {
        QFETCH(bool, restore);
        const BackupFile backup = makeBackup(BackupKind::Close);
        damageAPaymentsPage(pupil);
        const QByteArray damaged = bytesOf(kDatabaseFile);
        const QStringList filesBefore = fileNames(".");

        BackgroundCheck::hold(true);
        DeskStart start;
        QSignalSpy ended(&start, &DeskStart::ended);
        QVERIFY(start.start());
        letTheDeskActivate();
        QVERIFY(start.desk()->isVisible());
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));

        boxes().answer(restore);
        if (restore) boxes().answer(true);
        releaseTheCheck(start);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), restore ? 2 : 1);
        QCOMPARE(shown[0].kind, msg::Kind::Confirmation);
        QVERIFY2(shown[0].text.contains("je poškozená"), qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(backup.path)), qPrintable(shown[0].text));
        if (!restore) {
            QCOMPARE(ended.size(), 1);
            QCOMPARE(ended[0][0].toInt(), 1);
            QVERIFY(!start.desk());
            QCOMPARE(bytesOf(kDatabaseFile), damaged);
            QCOMPARE(fileNames("."), filesBefore); // no journal, no last run: nothing written beside it either
            QCOMPARE(readLines(kLastRunFile, 1).value(0), QString("10.12.2026"));
            return;
        }
        QCOMPARE(ended.size(), 0);
        const QStringList aside = QDir(".").entryList({"lendora-poskozena-*.sqlite"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytesOf(aside[0]), damaged);
        // The desk works on the backup, which passed the check: it charges at once.
        letTheDeskActivate();
        QVERIFY(start.desk() && start.desk()->isVisible());
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM platby").toInt(), 0);
        QCOMPARE(debtOf(pupil), 4);
    }

    // Bringing a library made before versions were recorded up to date writes to it (a backup first): on a
    // damaged one the opening waits for the verdict and writes nothing.
    void damagedLibraryOfAnEarlierVersionIsNotBroughtUpToDate()
    {
        const BackupFile backup = makeBackup(BackupKind::Close);
        LibraryFixture::exec("PRAGMA user_version = 0");
        damageAPaymentsPage(pupil);
        const QByteArray damaged = bytesOf(kDatabaseFile);

        boxes().answer(false);
        DeskStart start;
        QVERIFY(!start.start());
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains("je poškozená"), qPrintable(shown[0].text));
        QVERIFY(!start.desk());
        QCOMPARE(bytesOf(kDatabaseFile), damaged);
        // No backup "před aktualizací": the library's only backup is the one it had.
        const std::vector<BackupFile> backups = listBackups(backupFolder(), backup.library);
        QCOMPARE(backups.size(), size_t(1));
        QCOMPARE(backups[0].path, backup.path);
    }
};

QTEST_MAIN(TestStart)
#include "test_start.moc"
