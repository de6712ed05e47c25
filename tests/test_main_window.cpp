// The main window: activation, close, and the customer pane with its search and debt box.
#include "data/base/dates.h"
#include "data/library/library_folder.h"
#include "data/library/settings_files.h"
#include "support/desk.h"
#include "support/gui_test.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// Each slot builds its own library folder and a fresh TFHlavni; message boxes are answered ahead
// with answer() and read back with take(), shown() or describe().
class TestMainWindow : public GuiTest {
    Q_OBJECT

    static QByteArray fileBytes(const QString& path)
    {
        // A file that cannot be opened gives empty bytes, so a missing last-run file fails the
        // comparison instead of stopping the test.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    void activationPreparesTheDesk()
    {
        // The last run is the day before today, which the date label below gives as 16.12.2026.
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 15)});
        const int novak = lib.addCustomer("1.A", "Novák", "Jan", 15);
        lib.addCustomer("2.B", "Svobodová", "Eliška");
        const int m = lib.addMedium("Ostrov pokladů");
        lib.addLoan(novak, m, QDate(2026, 12, 10), QDate(2026, 12, 24), "Vypůjčeno");
        TFHlavni w;
        startDesk(w);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        QCOMPARE(w.windowTitle(), "Lendora " + programVersion());
        // The loan period comes from the settings as text, and the first date picker is today plus
        // it: 16.12.2026 + 14 days = 30.12.2026.
        QCOMPARE(w.settings.DobaVypujcky, QString("14"));
        // The last run is read from its file and stays the day before until the desk closes and
        // writes today.
        QCOMPARE(w.DatumPoslednihoSpusteni, QString("15.12.2026"));
        QCOMPARE(control<QDateEdit>(&w, "DTP1")->date(), QDate(2026, 12, 30));
        QCOMPARE(control<QDateEdit>(&w, "DTP2")->date(), QDate(2026, 12, 16));
        QCOMPARE(control<QLabel>(&w, "lblDatum")->text(), QString("Dnešní datum: 16.12.2026"));
        QCOMPARE(control<QTabWidget>(&w, "PageControl1")->currentWidget()->objectName(), QString("TabSheet2"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(&w, "Edit1"));
        // Both customers are listed, as there is no search text yet.
        QCOMPARE(w.Query1.recordCount(), 2);
        // The first customer of the unsorted list is current; the pane and both tabs act for him.
        QCOMPARE(w.Query1.integer("ID_Osoby"), novak);
        // Label17 shows his debt of 15, and Button7, which pays it, is enabled because the debt is
        // above zero.
        QCOMPARE(control<QLabel>(&w, "Label17")->text(), QString("15"));
        QVERIFY(control<QPushButton>(&w, "Button7")->isEnabled());
        // His one loan fills the loans query and enables btnVrat.
        QCOMPARE(w.Query3.recordCount(), 1);
        QVERIFY(control<QPushButton>(&w, "btnVrat")->isEnabled());
        QVERIFY(!control<QLabel>(&w, "Label5")->isHidden()); // he owes money: no lending
    }

    void activationStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<bool>("settingsFile");
        QTest::addColumn<bool>("lastRunFile");
        QTest::addColumn<QString>("loanPeriod");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("tabChosen");
        // clang-format off
        QTest::newRow("no settings file") << false << true << "14" << "Soubor \"nastaveni.cfg\" nebyl nalezen." << false;
        QTest::newRow("no last-run file") << true << false << "14" << "Soubor \"DatumPoslednihoSpusteni.cfg\" nebyl nalezen." << false;
        // The conversion's own message reaches the box; the tab was already chosen, so the loan
        // period is parsed after that step.
        QTest::newRow("loan period not a number") << true << true << "dva" << "'dva' is not a valid integer value" << true;
        // clang-format on
    }
    void activationStopsAtTheFirstFailure()
    {
        QFETCH(bool, settingsFile);
        QFETCH(bool, lastRunFile);
        QFETCH(QString, loanPeriod);
        QFETCH(QString, error);
        QFETCH(bool, tabChosen);
        // Questions are answered yes beforehand, so activation is stopped only by the error.
        boxes().answer(true);
        LibraryFixture lib;
        if (settingsFile) lib.writeSettings({loanPeriod, "1", "T", "7", "a@b.cz", "", "F"});
        if (lastRunFile) lib.writeLastRun(QDate(2026, 12, 15));
        lib.addCustomer("1.A", "Novák", "Jan");
        TFHlavni w;
        // Tab 0 is set first so that a tab chosen by activation shows as index 1.
        control<QTabWidget>(&w, "PageControl1")->setCurrentIndex(0);
        startDesk(w);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QCOMPARE(shown[0].text, error);
        // The settings read before the failure stay; the later steps did not run.
        QCOMPARE(w.settings.PosilatUpominky, settingsFile);
        // The date label keeps its bare prefix: filling in today comes after every failing step.
        QCOMPARE(control<QLabel>(&w, "lblDatum")->text(), QString("Dnešní datum: "));
        QCOMPARE(control<QTabWidget>(&w, "PageControl1")->currentIndex(), tabChosen ? 1 : 0);
        // Activation never creates the last-run file where the fixture left none.
        QVERIFY(!QFile::exists(kLastRunFile) || lastRunFile);
    }

    void closeWritesTodayAsTheLastRun()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 1)});
        TFHlavni w;
        startDesk(w);
        control<QPushButton>(&w, "Button1")->click(); // "&Konec", reminders off
        QVERIFY(!w.isVisible());
        // Today is written in the day.month.year form with a CR LF line end, and the window's own
        // copy is updated too.
        QCOMPARE(fileBytes(kLastRunFile), QByteArray("16.12.2026\r\n"));
        QCOMPARE(w.DatumPoslednihoSpusteni, QString("16.12.2026"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void closeThatCannotWriteKeepsTheDeskOpen()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 1)});
        TFHlavni w;
        startDesk(w);
        QVERIFY(QFile::remove(kLastRunFile));
        QVERIFY(QDir().mkdir(kLastRunFile)); // a directory stands where the file should be
        boxes().answer(true);
        // The write fails, so close is refused, the window stays shown and one error box is left.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(boxes().take().value(0).kind, msg::Kind::Error);
        QVERIFY(QDir().rmdir(kLastRunFile));
        // With the directory removed the same close succeeds; the failed one left nothing behind
        // that stops the write.
        QVERIFY(w.close()); // the next close tries again
        QCOMPARE(fileBytes(kLastRunFile), QByteArray("16.12.2026\r\n"));
    }

    void searchNarrowsTheListAndNobodyFoundDisablesTheDesk()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 15)});
        lib.addCustomer("3.C", "Černý", "Šimon", 15);
        lib.addCustomer("2.B", "Nováková", "Anna");
        lib.addCustomer("1.A", "Novák", "Jan");
        lib.addCustomer("4.A", "Dvořák", "Adam");
        lib.addMedium("Ostrov");
        TFHlavni w;
        startDesk(w);
        // The grid's model is checked by Qt's own tester through every reopening below.
        QAbstractItemModelTester tester(control<QTableView>(&w, "DBGrid1")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* edit = control<QLineEdit>(&w, "Edit1");
        // Typed keys go through the edit's own signals; nov matches Nováková and Novák, not the
        // others.
        QTest::keyClicks(edit, "nov");
        QCOMPARE(w.Query1.recordCount(), 2);
        // Case is ignored for Czech letters too: ČER finds Černý.
        edit->setText("ČER");
        QCOMPARE(w.Query1.recordCount(), 1);
        // The class is searched as well: 3.c finds Černý of 3.C, and the pane shows his debt of
        // 15.
        edit->setText("3.c");
        QCOMPARE(w.Query1.text("Prijmeni"), QString("Černý"));
        QCOMPARE(control<QLabel>(&w, "Label17")->text(), QString("15"));

        // No customer matches: Label14 replaces the grid, the overlays Label16 and Label15 show,
        // the debt and loan labels hide, and every control that acts for a customer is disabled.
        edit->setText("xyz");
        QVERIFY(!control<QLabel>(&w, "Label14")->isHidden());
        QVERIFY(control<QTableView>(&w, "DBGrid1")->isHidden());
        for (const char* overlay : {"Label16", "Label15"})
            QVERIFY(!control<QLabel>(&w, overlay)->isHidden());
        for (const char* overlay : {"Label5", "Label11", "Label10", "Label1"})
            QVERIFY(control<QLabel>(&w, overlay)->isHidden());
        for (const char* off : {"Button7", "Button12", "Button11", "btnVrat", "Button8", "Button13", "Button14"})
            QVERIFY2(!control<QWidget>(&w, off)->isEnabled(), off);
        for (const char* off : {"Edit3", "Edit4", "CheckBox1", "CheckBox2", "DTP1", "DTP2", "Label17"})
            QVERIFY2(!control<QWidget>(&w, off)->isEnabled(), off);
        // Only the search edit stays usable, so the text can be corrected.
        QVERIFY(edit->isEnabled());

        // Three backspaces empty xyz, and all four customers return.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(w.Query1.recordCount(), 4);
        QVERIFY(control<QLabel>(&w, "Label14")->isHidden());
        QVERIFY(!control<QTableView>(&w, "DBGrid1")->isHidden());
        for (const char* on : {"Button12", "Button11", "CheckBox1"})
            QVERIFY2(control<QWidget>(&w, on)->isEnabled(), on);
        // The first customer, Černý, has no loans and owes money: the tabs show that, not "Není k dispozici".
        QVERIFY(!control<QLabel>(&w, "Label10")->isHidden());
        QVERIFY(control<QLabel>(&w, "Label15")->isHidden());
        QVERIFY(!control<QLabel>(&w, "Label5")->isHidden());
        QVERIFY(control<QLabel>(&w, "Label16")->isHidden());
        QVERIFY(!control<QWidget>(&w, "Edit3")->isEnabled());
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void searchTextIsNeverSql()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 15)});
        lib.addCustomer("1.A", "O'Neil", "Jan");
        TFHlavni w;
        startDesk(w);
        auto* edit = control<QLineEdit>(&w, "Edit1");
        // An apostrophe in the text is searched for as a letter: o'n finds O'Neil.
        edit->setText("o'n");
        QCOMPARE(w.Query1.recordCount(), 1);
        // Text shaped as SQL finds nobody, raises no error box, and the count below shows the
        // table unchanged.
        edit->setText("%' OR 1=1 --");
        QCOMPARE(w.Query1.recordCount(), 0);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 1);
    }

    void movingToAnotherCustomerRefreshesDebtAndClearsTabSearches()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 15)});
        lib.addCustomer("1.A", "Bez dluhu", "Jan", 0);
        lib.addCustomer("1.A", "Dlužník", "Petr", 15);
        lib.addMedium("Ostrov");
        TFHlavni w;
        startDesk(w);
        // The list opens on Bez dluhu, who owes 0, so Button7 is disabled.
        QCOMPARE(control<QLabel>(&w, "Label17")->text(), QString("0"));
        QVERIFY(!control<QPushButton>(&w, "Button7")->isEnabled());
        // Text in both tab searches must be cleared when the current customer changes.
        control<QLineEdit>(&w, "Edit3")->setText("ost");
        control<QLineEdit>(&w, "Edit4")->setText("x");
        // The navigator's next button moves to Dlužník, whose debt of 15 enables paying.
        control<QAbstractButton>(control<QWidget>(&w, "DBNavigator1"), "next")->click();
        QCOMPARE(control<QLabel>(&w, "Label17")->text(), QString("15"));
        QVERIFY(control<QPushButton>(&w, "Button7")->isEnabled());
        QCOMPARE(control<QLineEdit>(&w, "Edit3")->text(), QString());
        QCOMPARE(control<QLineEdit>(&w, "Edit4")->text(), QString());
        // Clicking a row of the grid moves the list too.
        auto* grid = control<QTableView>(&w, "DBGrid1");
        grid->selectRow(0);
        // recNo counts from 1, so row 0 of the grid is record 1, back on Bez dluhu.
        QCOMPARE(w.Query1.recNo(), 1);
        QCOMPARE(control<QLabel>(&w, "Label17")->text(), QString("0"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    void payingTheDebtFromTheDebtBox()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 15)});
        lib.addCustomer("1.A", "Alfa", "Jan", 0);
        // Beta owes 25 and has 100 paid already, as the 125 checked below shows.
        const int payer = lib.addCustomer("1.A", "Beta", "Petr", 25, 100);
        TFHlavni w;
        startDesk(w);
        control<QLineEdit>(&w, "Edit1")->setText("a"); // both match; stay on the search
        QVERIFY(w.Query1.locate("ID_Osoby", payer));
        // The first question is answered no: the question is still shown and the debt stays 25.
        boxes().answer(false);
        control<QPushButton>(&w, "Button7")->click();
        QCOMPARE(boxes().take().value(0).text, QString("Opravdu uhradil dluh 25 Kč?"));
        QCOMPARE(debtOf(payer), 25);
        // Answered yes, the debt is moved to the paid total, 100 + 25 = 125, and the debt becomes
        // 0.
        boxes().answer(true);
        control<QPushButton>(&w, "Button7")->click();
        QCOMPARE(boxes().take().value(0).text, QString("Opravdu uhradil dluh 25 Kč?"));
        QCOMPARE(debtOf(payer), 0);
        QCOMPARE(LibraryFixture::scalar("SELECT Dluhy_zapl FROM zakaznici WHERE ID_Osoby = ?", {payer}).toInt(), 125);
        QCOMPARE(w.Query1.integer("ID_Osoby"), payer); // back on the same customer
        QCOMPARE(control<QLabel>(&w, "Label17")->text(), QString("0"));
        QVERIFY(!control<QPushButton>(&w, "Button7")->isEnabled());
        // The search text survives the list's reopening after the payment.
        QCOMPARE(control<QLineEdit>(&w, "Edit1")->text(), QString("a"));
    }

    // The lists of media and loans show every column, the titles taking the room the others leave; the desk can be
    // made larger, and the titles then grow.
    void listsShowEveryColumn()
    {
        LibraryFixture lib;
        lib.writeSettings(usualSettings());
        lib.writeLastRun(QDate(2026, 12, 16));
        const int novak = lib.addCustomer("1.A", "Novák", "Jan");
        lib.addLoan(novak, lib.addMedium("Dobrodružství kapitána Hatterase na cestě k severní točně"),
                    QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        lib.addMedium("Ostrov pokladů a jiné příběhy z moří");
        TFHlavni w;
        startDesk(w);
        // Differing minimum and maximum sizes show the desk can be resized.
        QVERIFY(w.minimumSize() != w.maximumSize());
        auto* tabs = control<QTabWidget>(&w, "PageControl1");
        for (const char* name : {"DBGrid3", "DBGrid4"}) {
            auto* grid = control<QTableView>(&w, name);
            // Each grid is measured only once its tab is current and pending events have run, so
            // it is laid out and visible.
            tabs->setCurrentWidget(grid->parentWidget());
            QCoreApplication::processEvents();
            QVERIFY2(grid->isVisible(), name);
            // Every cell's text whole in its column (the titles' column takes the room that is left): the text, the
            // style's margins on both sides and the grid's line.
            const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
            // The loop starts at column 1, since the titles' column is checked by its growth
            // below, not by its text.
            for (int c = 1; c < grid->model()->columnCount(); ++c)
                for (int r = 0; r < grid->model()->rowCount(); ++r) {
                    const QString text = grid->model()->index(r, c).data().toString();
                    QVERIFY2(grid->fontMetrics().horizontalAdvance(text) + margins <= grid->columnWidth(c),
                             qPrintable(QString("%1: \"%2\" cut").arg(name, text)));
                }
            // The columns together must fit the viewport, so no horizontal scrolling is needed.
            QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                     qPrintable(QString("%1: columns %2, room %3")
                                    .arg(name)
                                    .arg(grid->horizontalHeader()->length())
                                    .arg(grid->viewport()->width())));
            const int title = grid->columnWidth(0);
            // 200 more pixels of window go whole to the titles' column, the other columns keeping
            // their widths.
            w.resize(w.width() + 200, w.height());
            QCoreApplication::processEvents();
            QCOMPARE(grid->columnWidth(0), title + 200);
            // The window returns to its minimum size so the next grid is measured from the same
            // start.
            w.resize(w.minimumSize());
            QCoreApplication::processEvents();
        }
    }

    void emptyLibraryShowsNoCustomer()
    {
        ReadyLibrary lib({.lastRun = QDate(2026, 12, 15)});
        TFHlavni w;
        startDesk(w);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        // With no customers both Label14 and the overlay Label15 show, and there is no debt to
        // pay.
        QVERIFY(!control<QLabel>(&w, "Label14")->isHidden());
        QVERIFY(!control<QLabel>(&w, "Label15")->isHidden());
        QVERIFY(!control<QPushButton>(&w, "Button7")->isEnabled());
        // Today's date is still filled in, so activation ran to its end.
        QCOMPARE(control<QLabel>(&w, "lblDatum")->text(), QString("Dnešní datum: 16.12.2026"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
