// The tab "Vrátit": the customer's loans, the filter of open loans, the search and the return button.
#include "data/base/dates.h"
#include "support/desk.h"
#include "support/gui_test.h"
#include "ui/data_views.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// Tests the desk's return tab against a prepared library. init gives the pupil Novák five loans:
// three open, one of them on a medium deleted afterwards, and two returned. It also gives a second
// customer one returned loan, then opens the desk on Novák. Each slot reads Query3 and the tab's
// controls to check the open-loans checkbox, the search over title, status and fine, and the
// states that disable controls when nothing is listed. It also covers switching customers and the
// return-date check.
class TestReturningTab : public GuiTest {
    Q_OBJECT

    std::unique_ptr<ReadyLibrary> lib;
    std::unique_ptr<TFHlavni> w;

    // These helpers look up a desk control by its object name; shown() reads isHidden, so it stays
    // true even while a parent is hidden.
    QWidget* c(const char* name) { return control<QWidget>(w.get(), name); }
    bool shown(const char* name) { return !c(name)->isHidden(); }
    QLineEdit* searchBox() { return control<QLineEdit>(w.get(), "Edit4"); }
    QCheckBox* onlyOpen() { return control<QCheckBox>(w.get(), "CheckBox1"); }

  private slots:
    void init()
    {
        GuiTest::init();
        lib = std::make_unique<ReadyLibrary>(ReadyLibraryFiles{.lastRun = QDate(2026, 12, 15)});
        const int pupil = lib->addCustomer("1.A", "Novák", "Jan");
        const int other = lib->addCustomer("1.A", "Bez výpůjček", "Petr");
        const QDate d(2026, 12, 1);
        lib->addLoan(pupil, lib->addMedium("Ostrov pokladů"), d, QDate(2026, 12, 20), "Vypůjčeno");
        lib->addLoan(pupil, lib->addMedium("Babička"), d, QDate(2026, 12, 10), "Nevráceno");
        // The loan is returned on day 4 of a 5-day term with fine 0. Kytice below is returned on
        // day 9 with fine 15, the only loan whose fine contains the digit 5.
        lib->addLoan(pupil, lib->addMedium("Nevrlý děda"), d, d.addDays(5), "OK", d.addDays(4), 0);
        lib->addLoan(pupil, lib->addMedium("Kytice"), d, d.addDays(5), "Opožděně", d.addDays(9), 15);
        const int gone = lib->addMedium("Smazané");
        lib->addLoan(pupil, gone, d, QDate(2026, 12, 24), "Vypůjčeno");
        // The loan row stays while its medium is gone, so the list must not need the medium to
        // exist.
        LibraryFixture::exec("DELETE FROM media WHERE ID_Media = ?", {gone});
        lib->addLoan(other, lib->addMedium("Cizí"), d, d.addDays(5), "OK", d.addDays(3), 0);
        w = std::make_unique<TFHlavni>();
        startDesk(*w);
    }
    void cleanup()
    {
        // The window goes before the library it was opened on.
        w.reset();
        lib.reset();
        GuiTest::cleanup();
    }

    void listsOpenLoansAndFollowsTheStatus()
    {
        // With the checkbox checked at start, the three open loans are Ostrov pokladů, Babička and
        // Smazané. Petr's loan never shows because Novák is the current customer.
        QCOMPARE(w->Query3.recordCount(), 3); // a loan whose medium is gone is listed too
        onlyOpen()->click();
        // Unchecking lists all five of Novák's loans.
        QCOMPARE(w->Query3.recordCount(), 5);
        for (int row = 1; row <= 5; ++row) {
            w->Query3.moveTo(row);
            // The button follows the current row, enabled only for the statuses that still have
            // the medium out.
            QCOMPARE(c("btnVrat")->isEnabled(),
                     w->Query3.text("Stav") == "Vypůjčeno" || w->Query3.text("Stav") == "Nevráceno");
        }
        w->Query3.moveTo(2);
        QCOMPARE(control<QLabel>(w.get(), "Label8")->text(), QString("Záznam č.:/Záznamů celkem: 2/5"));
    }

    void search_data()
    {
        QTest::addColumn<bool>("onlyOpenLoans");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        // clang-format off
        QTest::newRow("status, any case") << true << "nevr" << QStringList{"Babička"};
        QTest::newRow("status or title") << false << "nevr" << QStringList{"Babička", "Nevrlý děda"};
        QTest::newRow("fine digits") << false << "5" << QStringList{"Kytice"};
        QTest::newRow("status with diacritics") << false << "OPOŽ" << QStringList{"Kytice"};
        // clang-format on
    }
    void search()
    {
        QFETCH(bool, onlyOpenLoans);
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        // The rows start with the checkbox checked, so a click is needed to list returned loans
        // too.
        if (!onlyOpenLoans) onlyOpen()->click();
        searchBox()->setText(typed);
        QStringList got;
        for (int row = 1; row <= w->Query3.recordCount(); ++row) {
            w->Query3.moveTo(row);
            got << w->Query3.text("Nazev");
        }
        // The result is sorted because the grid's row order is not part of the check.
        got.sort();
        QCOMPARE(got, titles);
        // The first row decides the return button, also right after the search.
        w->Query3.first();
        QCOMPARE(c("btnVrat")->isEnabled(),
                 w->Query3.text("Stav") == "Nevráceno" || w->Query3.text("Stav") == "Vypůjčeno");
    }

    void nothingFoundAndBack()
    {
        // Nothing matches, so Label1 replaces the grid. Every other control is disabled, but the
        // search box stays usable so the text can be cleared.
        searchBox()->setText("xyz");
        QVERIFY(shown("Label1"));
        QVERIFY(!shown("DBGrid4"));
        for (const char* off : {"btnVrat", "Label8", "Button14", "DTP2", "CheckBox1"})
            QVERIFY2(!c(off)->isEnabled(), off);
        QVERIFY(searchBox()->isEnabled());
        searchBox()->clear();
        QVERIFY(!shown("Label1"));
        QVERIFY(shown("DBGrid4"));
        for (const char* on : {"btnVrat", "Label8", "Button14", "DTP2", "CheckBox1"})
            QVERIFY2(c(on)->isEnabled(), on);
    }

    void clickingTheFilterKeepsTheSearch()
    {
        onlyOpen()->click();         // all loans
        searchBox()->setText("kyt"); // only the returned "Kytice"
        QCOMPARE(w->Query3.recordCount(), 1);
        onlyOpen()->click(); // open loans matching "kyt": none
        // Label10 replaces the grid and the search box is disabled, yet it keeps "kyt" so the next
        // click can apply it again.
        QVERIFY(shown("Label10"));
        QVERIFY(!searchBox()->isEnabled());
        QCOMPARE(searchBox()->text(), QString("kyt"));
        onlyOpen()->click();
        QCOMPARE(w->Query3.recordCount(), 1);
        QVERIFY(searchBox()->isEnabled());
    }

    void filterComesBackAfterASearchThatFoundNothing()
    {
        searchBox()->setText("qqq");
        // A search that found nothing also disables the checkbox.
        QVERIFY(!onlyOpen()->isEnabled());
        auto* customers = control<DBNavigator>(w.get(), "DBNavigator1");
        customers->button("next")->click(); // Petr has no loan out
        QVERIFY(shown("Label10"));
        QVERIFY(onlyOpen()->isEnabled());
        customers->button("first")->click(); // Novák's loans are listed
        QVERIFY(shown("DBGrid4"));
        QVERIFY(onlyOpen()->isEnabled());
        onlyOpen()->click();
        // Five rows show that "qqq" no longer filters the list after the customer changed.
        QCOMPARE(w->Query3.recordCount(), 5);
    }

    void customerWithoutLoans()
    {
        // Typing into the customer search moves the desk to Petr, who has no loans.
        control<QLineEdit>(w.get(), "Edit1")->setText("petr");
        QVERIFY(shown("Label10"));
        QCOMPARE(control<QLabel>(w.get(), "Label10")->text(), QString("Zákazník nemá nic zapůjčeno"));
        QVERIFY(!searchBox()->isEnabled());
        QVERIFY(!c("btnVrat")->isEnabled());
    }

    void returnDateMustBeToday()
    {
        auto* picker = control<QDateEdit>(w.get(), "DTP2");
        // The 15th is a day before the date the message calls today, so the return is refused and
        // the picker is reset to 16.12.2026.
        picker->setDate(QDate(2026, 12, 15));
        boxes().answer(true);
        control<QPushButton>(w.get(), "btnVrat")->click();
        const auto shownBoxes = boxes().take();
        QCOMPARE(shownBoxes.size(), 1);
        QCOMPARE(shownBoxes[0].text, QString("Datum vrácení musí být dnešní datum 16.12.2026"));
        QCOMPARE(picker->date(), QDate(2026, 12, 16));
    }
};

QTEST_MAIN(TestReturningTab)
#include "test_returning_tab.moc"
