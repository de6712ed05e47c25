// The restore from the administration window: the list of backups as it shows them (damaged ones and files
// that are no library among them), the question that says what the restore removes, and the desk that charges
// the restored library's days as at a start.
#include "admin/admin_window.h"
#include "data/base/dates.h"
#include "data/db/query.h"
#include "data/library/backups.h"
#include "support/gui_test.h"
#include "support/review_windows.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

namespace {

// The row of the backup file in the list.
int rowOfFile(QTableWidget* table, const QString& path)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (rowOf(table, row).last() == QFileInfo(path).fileName()) return row;
    return -1;
}

// A database file of the test's own making, with these statements run in it.
void makeDatabaseFile(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("other");
}

} // namespace

class TestRestore : public GuiTest {
    Q_OBJECT
  private slots:
    // The question names the backups that the backup made before the restore pushes out, or says there are none.
    void questionSaysWhatTheRestoreRemoves()
    {
        ReadyLibrary lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        QStringList beforeRestores;
        for (int day = 10; day <= 12; ++day) {
            setToday(QDate(2026, 12, day));
            beforeRestores << makeBackup(BackupKind::BeforeRestore).path;
        }
        setToday(QDate(2026, 12, 16));
        const QString manual = makeBackup(BackupKind::Manual).path;
        QVERIFY(QFile::remove(beforeRestores.takeLast()));
        TFHlavni desk;
        startDesk(desk);
        auto* admin = control<QPushButton>(&desk, "btnSprava");
        for (const bool full : {false, true}) {
            if (full) {
                setToday(QDate(2026, 12, 13));
                beforeRestores << makeBackup(BackupKind::BeforeRestore).path;
                setToday(QDate(2026, 12, 16));
            }
            QVERIFY(inWindow<TFSprava>(admin, [&](TFSprava* w) {
                auto* table = control<QTableWidget>(w, "tblZalohy");
                table->selectRow(rowOfFile(table, manual));
                boxes().answer(false);
                control<QPushButton>(w, "btnObnovit")->click();
                const auto shown = boxes().take();
                QCOMPARE(shown.size(), 1);
                QString made;
                for (const BackupFile& backup : listBackups(backupFolder()))
                    if (backup.path == beforeRestores[0]) made = backupMadeText(backup);
                QVERIFY(made.startsWith("10.12.2026 "));
                const QString expected = full
                                             ? QString("Podle pravidel ponechávání záloh se přitom odstraní:\n%1 (před "
                                                       "obnovou), soubor \"%2\"")
                                                   .arg(made, QFileInfo(beforeRestores[0]).fileName())
                                             : QString("Žádná jiná záloha se přitom neodstraní.");
                QVERIFY2(shown[0].text.endsWith(expected), qPrintable(shown[0].text));
            }));
        }
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 1);
    }

    // A damaged backup says so in the list, and so does a file named like a backup that holds no library; neither
    // is restored, and the library stays as it was.
    void damagedAndForeignBackupsAreShownAndRefused()
    {
        ReadyLibrary lib;
        {
            Transaction transaction;
            for (int i = 0; i < 400; ++i)
                lib.addCustomer("1.A", QStringLiteral("Žák %1").arg(i), "Jan");
            transaction.commit();
        }
        const QString folder = QDir::current().filePath("zalohy");
        QVERIFY(QDir().mkpath(folder));
        // Named as an earlier version named them, so that the library's own folder takes them for its own.
        const QString damaged = QDir(folder).filePath("lendora-2026-12-01-120000-rucni.sqlite");
        const QString foreign = QDir(folder).filePath("lendora-2026-12-02-120000-rucni.sqlite");
        const QString newer = QDir(folder).filePath("lendora-2026-12-03-120000-rucni.sqlite");
        const QString good = makeBackup(BackupKind::Manual).path;
        QVERIFY(QFile::copy(good, damaged));
        damageTheMiddle(damaged);
        // Another program's tables of the same names, without the columns of a library.
        makeDatabaseFile(foreign, {"CREATE TABLE zakaznici (Jmeno TEXT)", "CREATE TABLE media (Nazev TEXT)",
                                   "CREATE TABLE historie (Stav TEXT)", "INSERT INTO zakaznici VALUES ('Cizí')"});
        QVERIFY(QFile::copy(good, newer));
        makeDatabaseFile(newer, {"PRAGMA user_version = 999"});
        lib.addCustomer("2.B", "Černý", "Šimon");

        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* w) {
            auto* table = control<QTableWidget>(w, "tblZalohy");
            QCOMPARE(table->rowCount(), 4);
            QCOMPARE(rowOf(table, rowOfFile(table, good)).mid(2, 3), QStringList({"400", "0", "0"}));
            QCOMPARE(rowOf(table, rowOfFile(table, damaged)).mid(2, 3), QStringList({"poškozená", "", ""}));
            QCOMPARE(rowOf(table, rowOfFile(table, foreign)).mid(2, 3), QStringList({"není knihovna", "", ""}));
            QCOMPARE(rowOf(table, rowOfFile(table, newer)).mid(2, 3), QStringList({"novější verze", "", ""}));
            const QStringList refusals = {"záloha je poškozená (",
                                          "záloha není databáze knihovny (chybí sloupce: zakaznici (ID_Osoby, Trida, "
                                          "Prijmeni, Bydliste, Datum_Naroz, Email, SMTP, Dluhy, Dluhy_zapl); media",
                                          "záloha pochází z novější verze programu (verze databáze 999"};
            const QStringList files = {damaged, foreign, newer};
            for (int i = 0; i < files.size(); ++i) {
                table->selectRow(rowOfFile(table, files[i]));
                boxes().answer(true);
                boxes().answer(true);
                boxes().answer(true);
                control<QPushButton>(w, "btnObnovit")->click();
                const auto shown = boxes().take();
                boxes().ignoreRest();
                QCOMPARE(shown.size(), 1);
                QCOMPARE(shown[0].kind, msg::Kind::Error);
                QVERIFY2(shown[0].text.contains(QFileInfo(files[i]).fileName() + "\") nelze obnovit: " + refusals[i]),
                         qPrintable(shown[0].text));
                QVERIFY(w->isVisible());
            }
        }));
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 401);
        QCOMPARE(QDir(folder).entryList({"*.sqlite"}, QDir::Files).size(), 4); // no backup before a restore
    }

    // Restored from a backup made days ago, the library is charged as at a start: its loans that fell due
    // meanwhile become overdue and the days since the backup's day are charged; the desk shows the debt.
    void restoreChargesTheDaysSinceTheBackup()
    {
        ReadyLibrary lib;
        setToday(QDate(2026, 12, 10));
        const int pupil = lib.addCustomer("3.A", "Novák", "Jan");
        const int medium = lib.addMedium("Ostrov pokladů", "Stevenson", "Kniha", 100, "Vypůjčeno");
        const int loan = lib.addLoan(pupil, medium, QDate(2026, 11, 28), QDate(2026, 12, 12), "Vypůjčeno");
        LibraryFixture::exec("INSERT INTO uctovani (Uctovano_Do) VALUES ('2026-12-10')");
        makeBackup(BackupKind::Close);
        // Since then the book came back on time, and the desk starts on 16.12.
        LibraryFixture::exec("UPDATE historie SET Stav = 'OK', Datum_Vrac = '2026-12-11', Pokuta = 0");
        LibraryFixture::exec("UPDATE media SET Stav = 'Nepůjčeno'");
        setToday(QDate(2026, 12, 16));
        TFHlavni desk;
        startDesk(desk);
        QCOMPARE(labelText(&desk, "Label17"), QString("0"));
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* w) {
            control<QTableWidget>(w, "tblZalohy")->selectRow(0);
            boxes().answer(true);
            boxes().answer(true);
            control<QPushButton>(w, "btnObnovit")->click();
            QCOMPARE(boxes().take().size(), 2);
        }));
        // Due on 12.12, charged through 10.12 in the backup: four days at 1 Kč.
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM historie WHERE ID_Vypujcky = ?", {loan}).toString(),
                 QString("Nevráceno"));
        QCOMPARE(debtOf(pupil), 4);
        QCOMPARE(LibraryFixture::scalar("SELECT Uctovano_Do FROM uctovani").toString(), QString("2026-12-16"));
        QCOMPARE(labelText(&desk, "Label17"), QString("4"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }
};

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
