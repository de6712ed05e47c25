// Renewals: a loan extended in place, from the tab "Vrátit" and from the return dialog, with its refusals; the
// history shows how often and from which due date.
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/db/schema.h"
#include "data/lending/renewals.h"
#include "data/library/loan_settings.h"
#include "data/library/settings_files.h"
#include "data/school/annual_report.h"
#include "desk/return_dialog.h"
#include "reviews/history_window.h"
#include "support/desk.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "ui/data_views.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

QVariant value(const QString& sql, const QVariantList& params = {})
{
    return LibraryFixture::scalar(sql, params);
}

// The loan as stored: "due|renewals|previous due|lent|status".
QString loanRow(int idVypujcky)
{
    return value("SELECT Ma_Vratit || '|' || Prodlouzeni || '|' || ifnull(Predchozi_Termin, '-') || '|' ||"
                 " Datum_Pujc || '|' || Stav FROM historie WHERE ID_Vypujcky = ?",
                 {idVypujcky})
        .toString();
}

} // namespace

class TestRenewals : public GuiTest {
    Q_OBJECT

  private slots:
    // Today is 16.12.2026 and the loan period 14 days: a renewal moves the due date to 30.12.2026.
    void renewal_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("renewals");
        QTest::addColumn<int>("debt");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("maxRenewals");
        QTest::addColumn<QString>("refusal"); // empty when renewed
        QTest::addColumn<QString>("after");   // the loan's row afterwards
        const QString x = "Výpůjčku média \"Ostrov\" nelze prodloužit: ";
        // clang-format off
        QTest::newRow("renewed") << "Vypůjčeno" << QDate(2026, 12, 20) << 0 << 0 << "14" << 2 << "" << "2026-12-30|1|2026-12-20|2026-12-01|Vypůjčeno";
        QTest::newRow("second renewal") << "Vypůjčeno" << QDate(2026, 12, 18) << 1 << 0 << "14" << 2 << "" << "2026-12-30|2|2026-12-18|2026-12-01|Vypůjčeno";
        QTest::newRow("due tomorrow") << "Vypůjčeno" << QDate(2026, 12, 17) << 0 << 0 << "14" << 2 << "" << "2026-12-30|1|2026-12-17|2026-12-01|Vypůjčeno";
        QTest::newRow("most renewals reached") << "Vypůjčeno" << QDate(2026, 12, 20) << 2 << 0 << "14" << 2 << x + "byla prodloužena už 2× a víc prodloužení nastavení nedovoluje." << "2026-12-20|2|-|2026-12-01|Vypůjčeno";
        QTest::newRow("renewals switched off") << "Vypůjčeno" << QDate(2026, 12, 20) << 0 << 0 << "14" << 0 << x + "byla prodloužena už 0× a víc prodloužení nastavení nedovoluje." << "2026-12-20|0|-|2026-12-01|Vypůjčeno";
        QTest::newRow("overdue") << "Nevráceno" << QDate(2026, 12, 10) << 0 << 0 << "14" << 2 << x + "je po termínu (stav \"Nevráceno\", od 10.12.2026 se účtují dny prodlení). Médium je třeba vrátit." << "2026-12-10|0|-|2026-12-01|Nevráceno";
        QTest::newRow("due today, not yet marked") << "Vypůjčeno" << QDate(2026, 12, 16) << 0 << 0 << "14" << 2 << x + "je po termínu (stav \"Nevráceno\", od 16.12.2026 se účtují dny prodlení). Médium je třeba vrátit." << "2026-12-16|0|-|2026-12-01|Vypůjčeno";
        QTest::newRow("pupil owes") << "Vypůjčeno" << QDate(2026, 12, 20) << 0 << 25 << "14" << 2 << x + "zákazník \"Novák Jan\" má nesplacené dluhy (25 Kč)." << "2026-12-20|0|-|2026-12-01|Vypůjčeno";
        QTest::newRow("returned meanwhile") << "OK" << QDate(2026, 12, 20) << 0 << 0 << "14" << 2 << "Výpůjčka média \"Ostrov\" už byla vrácena (stav \"OK\")." << "2026-12-20|0|-|2026-12-01|OK";
        QTest::newRow("never earlier than the old due date") << "Vypůjčeno" << QDate(2027, 1, 20) << 0 << 0 << "14" << 2 << "Výpůjčka média \"Ostrov\" je půjčena do 20.01.2027: prodloužení o 14 dní od dneška by termín neposunulo." << "2027-01-20|0|-|2026-12-01|Vypůjčeno";
        // clang-format on
    }
    void renewal()
    {
        QFETCH(QString, status);
        QFETCH(QDate, due);
        QFETCH(int, renewals);
        QFETCH(int, debt);
        QFETCH(QString, period);
        QFETCH(int, maxRenewals);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        LibraryFixture lib;
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan", debt);
        const int loan = lib.addLoan(pupil, lib.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno"),
                                     QDate(2026, 12, 1), due, status, status == "OK" ? QDate(2026, 12, 15) : QDate());
        LibraryFixture::exec("UPDATE historie SET Prodlouzeni = ? WHERE ID_Vypujcky = ?", {renewals, loan});
        const RenewalOutcome outcome =
            renewLoan({.idVypujcky = loan, .title = "Ostrov", .loanPeriod = period, .maxRenewals = maxRenewals});
        QCOMPARE(outcome.refusal.value_or(QString()), refusal);
        QCOMPARE(loanRow(loan), after);
        QCOMPARE(value("SELECT count(*) FROM historie").toInt(), 1); // extended in place, never a new loan
        if (refusal.isEmpty()) {
            QCOMPARE(outcome.due, QDate(2026, 12, 30));
            QCOMPARE(outcome.renewals, renewals + 1);
        }
        // The renewal is recorded with its day, a refusal not at all.
        QCOMPARE(
            value("SELECT ifnull(group_concat(Datum), '') FROM prodlouzeni WHERE ID_Vypujcky = ?", {loan}).toString(),
            refusal.isEmpty() ? QString("2026-12-16") : QString());
    }

    // A library of before the days of renewals: each renewal its loans counted gets a row without a day, and the
    // annual report counts those in the year of their loan; one made afterwards counts in the year it was made.
    void renewalsOfBeforeTheirDays()
    {
        LibraryFixture lib;
        makeLibraryOfVersion(schemaVersionAfter("dny prodloužení") - 1);
        for (const char* loan : {"(1, 1, '2025-12-20', '2026-01-17', '2026-01-10', 'OK', 2)",
                                 "(1, 2, '2025-11-02', '2025-11-16', '2025-11-10', 'OK', 0)",
                                 "(1, 3, '2026-12-10', '2026-12-24', NULL, 'Vypůjčeno', 1)"})
            LibraryFixture::exec(QString("INSERT INTO historie (ID_Osoby, ID_Media, Datum_Pujc, Ma_Vratit, Datum_Vrac,"
                                         " Stav, Prodlouzeni) VALUES %1")
                                     .arg(loan));
        closeDatabase();
        openDatabase();
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QCOMPARE(
            value("SELECT group_concat(ID_Vypujcky || ':' || ifnull(Datum, '-'), ' ') FROM prodlouzeni").toString(),
            QString("1:- 1:- 3:-"));
        // The third loan renewed today, 16 December 2026.
        LibraryFixture::exec("INSERT INTO zakaznici (Prijmeni, Jmeno, Dluhy) VALUES ('Novák', 'Jan', 0)");
        QVERIFY(!renewLoan({.idVypujcky = 3, .title = "Ostrov", .loanPeriod = "14", .maxRenewals = 2}).refusal);
        QCOMPARE(annualReport(2025).total.renewals, 2);
        QCOMPARE(annualReport(2026).total.renewals, 2);
        QCOMPARE(annualReport(2025).total.loans, 2);
    }

    // The setting's own file: missing, written, and a line that is not a number keeping its default.
    void settingsFile()
    {
        LibraryFixture lib;
        QCOMPARE(readLoanSettings().maxRenewals, 2);
        QCOMPARE(readLoanSettings().holdDays, 7);
        writeLoanSettings({.maxRenewals = 3, .holdDays = 5});
        QCOMPARE(readLines(kLoanSettingsFile, 3), QStringList({"3", "5"}));
        QCOMPARE(readLoanSettings().maxRenewals, 3);
        writeLines(kLoanSettingsFile, {"tři", "10"});
        QCOMPARE(readLoanSettings().maxRenewals, 2);
        QCOMPARE(readLoanSettings().holdDays, 10);
    }

    // A library of before renewals gets the count 0 and no previous due date on its loans.
    void libraryOfBeforeRenewals()
    {
        LibraryFixture lib;
        makeLibraryOfVersion(schemaVersionAfter("prodloužení výpůjček") - 1);
        LibraryFixture::exec("INSERT INTO historie (ID_Osoby, ID_Media, Datum_Pujc, Ma_Vratit, Stav)"
                             " VALUES (1, 1, '2026-12-01', '2026-12-20', 'Vypůjčeno')");
        closeDatabase();
        openDatabase();
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QCOMPARE(loanRow(1), QString("2026-12-20|0|-|2026-12-01|Vypůjčeno"));
    }

    // "Prodloužit" on "Vrátit" extends the selected loan and follows "Vrátit"; a refusal comes as a box; the
    // settings file's most renewals counts.
    void renewFromTheTab()
    {
        ReadyLibrary lib;
        writeLoanSettings({.maxRenewals = 1, .holdDays = 7});
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        const int ostrov = lib.addLoan(pupil, lib.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno"),
                                       QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        lib.addLoan(pupil, lib.addMedium("Kytice"), QDate(2026, 12, 1), QDate(2026, 12, 5), "OK", QDate(2026, 12, 5),
                    0);
        TFHlavni desk;
        startDesk(desk);
        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(1);
        auto* renew = control<QPushButton>(&desk, "btnProdlouzit");
        QVERIFY(desk.Query1.locate("ID_Osoby", pupil));
        control<QAbstractButton>(&desk, "CheckBox1")->click(); // every loan, the returned one too
        QVERIFY(desk.Query3.locate("ID_Vypujcky", ostrov + 1));
        QVERIFY(!renew->isEnabled());
        QVERIFY(desk.Query3.locate("ID_Vypujcky", ostrov));
        QVERIFY(renew->isEnabled());
        renew->click();
        QCOMPARE(labelText(&desk, "lblSken"), QString("Prodlouženo: \"Ostrov\" do 30.12.2026 (1. prodloužení)"));
        QCOMPARE(loanRow(ostrov), QString("2026-12-30|1|2026-12-20|2026-12-01|Vypůjčeno"));
        QCOMPARE(desk.Query3.integer("ID_Vypujcky"), ostrov); // the list shows it still, with its new date
        QCOMPARE(desk.Query3.text("Ma_Vratit"), QString("30.12.2026"));

        boxes().answer(true);
        renew->click();
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(msg::Kind::Error, "Výpůjčku média \"Ostrov\" nelze prodloužit: byla prodloužena už 1× a víc "
                                           "prodloužení nastavení nedovoluje."));
        QCOMPARE(loanRow(ostrov), QString("2026-12-30|1|2026-12-20|2026-12-01|Vypůjčeno"));

        // The history shows the count and the due date before the last renewal.
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            QVERIFY(control<DBGrid>(w, "DBGrid1")->query()->locate("ID_Osoby", pupil));
            Query* history = control<DBGrid>(w, "DBGrid2")->query();
            QVERIFY(history->locate("ID_Vypujcky", ostrov));
            QCOMPARE(history->text("Prodlouzeni"), QString("1"));
            QCOMPARE(history->text("Predchozi_Termin"), QString("20.12.2026"));
            auto* grid = control<DBGrid>(w, "DBGrid2");
            QStringList titles;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(titles.contains("Prodl.") && titles.contains("Předtím do"), qPrintable(titles.join(',')));
        }));
    }

    // The return dialog's "Prodloužit": a refusal keeps the dialog open for the return; a renewal closes it and
    // nothing is returned.
    void renewFromTheReturnDialog()
    {
        ReadyLibrary lib;
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        const int medium = lib.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno");
        const int loan = lib.addLoan(pupil, medium, QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        TFHlavni desk;
        startDesk(desk);
        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(1);
        QVERIFY(desk.Query1.locate("ID_Osoby", pupil));
        QVERIFY(desk.Query3.locate("ID_Vypujcky", loan));
        LibraryFixture::exec("UPDATE zakaznici SET Dluhy = 10"); // owed since the list was read
        bool refusedAndOpen = false;
        QVERIFY(inWindow<TFVratit>(control<QPushButton>(&desk, "btnVrat"), [&](TFVratit* dialog) {
            boxes().answer(true);
            control<QPushButton>(dialog, "btnProdlouzit")->click();
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(msg::Kind::Error, "Výpůjčku média \"Ostrov\" nelze prodloužit: zákazník \"Novák Jan\" má "
                                               "nesplacené dluhy (10 Kč)."));
            refusedAndOpen = dialog->isVisible();
            LibraryFixture::exec("UPDATE zakaznici SET Dluhy = 0");
            control<QPushButton>(dialog, "btnProdlouzit")->click();
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(refusedAndOpen);
        QCOMPARE(labelText(&desk, "lblSken"), QString("Prodlouženo: \"Ostrov\" do 30.12.2026 (1. prodloužení)"));
        QCOMPARE(loanRow(loan), QString("2026-12-30|1|2026-12-20|2026-12-01|Vypůjčeno"));
        QCOMPARE(value("SELECT Stav FROM media WHERE ID_Media = ?", {medium}).toString(), QString("Vypůjčeno"));
    }
};

QTEST_MAIN(TestRenewals)
#include "test_renewals.moc"
