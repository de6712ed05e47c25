// The loan history window: the customer list and its search, the history's status filters, its text and
// date searches, the rules that show the grid or an overlay, the order, and the payment of a debt.
#include "data/base/dates.h"
#include "reviews/history_window.h"
#include "support/fixture.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "ui/data_views.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

// A library of three customers: Novák owes 25, has paid 100 and has loans in every status; Svobodová owes
// 30, has never paid and has no loans; Černý returned everything in time.
struct Library : ReadyLibrary {
    // The two numbers after the name are the debt and the total paid; Svobodová has no total, and
    // the window shows her paid box empty.
    const int novak = addCustomer("4.A", "Novák", "Jan", 25, 100);
    const int svobodova = addCustomer("2.B", "Svobodová", "Eva", 30);
    const int cerny = addCustomer("3.C", "Černý", "Šimon", 0, 40);
    // Each loan gets its own medium, so titles are unique and tests can count loans by title.
    Library()
    {
        // Literals are UTF-8 and converted here; the return date and the fine default to a null
        // QDate and a null QVariant for loans that are still out.
        const auto loan = [&](int who, const char* title, QDate pujc, QDate ma, const char* stav, QDate vrac = {},
                              QVariant pokuta = {}) {
            addLoan(who, addMedium(QString::fromUtf8(title)), pujc, ma, QString::fromUtf8(stav), vrac, pokuta);
        };
        // Kept in an order other than the order of lending.
        loan(novak, "Robinson", {2026, 12, 16}, {2026, 12, 30}, "Vypůjčeno");
        loan(novak, "Malý princ", {2026, 11, 1}, {2026, 11, 15}, "Nevráceno");
        // The only trouble-free loan of Novák, with fine 0; the second box hides it, and a search
        // for "ok" finds only it.
        loan(novak, "Bylo nás pět", {2026, 10, 1}, {2026, 10, 15}, "OK", {2026, 10, 10}, 0);
        loan(novak, "Babička", {2026, 10, 20}, {2026, 11, 3}, "Opožděně", {2026, 11, 10}, 150);
        loan(novak, "Krakatit", {2026, 9, 1}, {2026, 9, 15}, "Poškozeno", {2026, 9, 14}, 50);
        loan(novak, "50 her pro děti", {2026, 8, 1}, {2026, 8, 15}, "Poškozeno&Opožděně", {2026, 8, 20}, 20);
        // Returned on the day Robinson was lent, so a date search for that day finds both loans.
        loan(novak, "Dášeňka", {2026, 7, 1}, {2026, 7, 15}, "Zničeno", {2026, 12, 16}, 500);
        loan(novak, "R.U.R.", {2026, 6, 1}, {2026, 6, 15}, "Zničeno&Opožděně", {2026, 7, 1}, 5);
        // Both of Černý's loans are trouble-free, so the second box leaves his history empty.
        loan(cerny, "Saturnin", {2026, 5, 1}, {2026, 5, 15}, "OK", {2026, 5, 10}, 0);
        loan(cerny, "Kytice", {2026, 4, 1}, {2026, 4, 15}, "OK", {2026, 4, 12}, 0);
    }
};

// Novák's titles from the earliest lending to the latest, the order the history grid uses by
// default.
const QStringList kByLending = {"R.U.R.",       "Dášeňka", "50 her pro děti", "Krakatit",
                                "Bylo nás pět", "Babička", "Malý princ",      "Robinson"};

// Reads one field in every row of a named grid, in the grid's current row order.
QStringList column(TFHistorie* w, const char* grid, const char* field)
{
    auto* g = control<DBGrid>(w, grid);
    QStringList out;
    for (int row = 0; row < g->model()->rowCount(); ++row)
        out << g->cellText(row, QString::fromLatin1(field));
    return out;
}

QStringList titles(TFHistorie* w)
{
    return column(w, "DBGrid2", "Nazev");
}

// Sorts a copy, for comparisons where the window's row order is not fixed.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// True when every named control is enabled; an empty list also gives true.
bool enabled(TFHistorie* w, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (!control<QWidget>(w, n)->isEnabled()) return false;
    return true;
}

// True only when none of the named controls is enabled.
bool disabled(TFHistorie* w, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (control<QWidget>(w, n)->isEnabled()) return false;
    return true;
}

// The history grid, or the overlay "Záznam nenalezen" in its place.
bool historyShown(TFHistorie* w)
{
    // Both conditions are checked, so a state with both the grid and the overlay shown, or both
    // hidden, counts as neither case.
    return control<QWidget>(w, "DBGrid2")->isVisible() && !control<QWidget>(w, "Label7")->isVisible();
}
bool historyNotFound(TFHistorie* w)
{
    return !control<QWidget>(w, "DBGrid2")->isVisible() && control<QWidget>(w, "Label7")->isVisible();
}

// Moves the current row of the customer grid; rows are in the grid's order, here 0 Novák, 1
// Svobodová and 2 Černý, and the window's customer query follows the move.
void selectCustomer(TFHistorie* w, int row)
{
    auto* grid = control<DBGrid>(w, "DBGrid1");
    grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 1),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

class TestHistoryWindow : public GuiTest {
    Q_OBJECT
  private slots:
    void opensOnFirstCustomerOrderedByLending()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            QCOMPARE(w->windowTitle(), QString("Historie"));
            QCOMPARE(column(w, "DBGrid1", "Prijmeni"), QStringList({"Novák", "Svobodová", "Černý"}));
            QCOMPARE(w->qrZakaznici.integer("ID_Osoby"), lib.novak);
            QCOMPARE(titles(w), kByLending);
            QVERIFY(historyShown(w));
            QCOMPARE(control<QLabel>(w, "Label9")->text(), QString("25"));
            QCOMPARE(control<QLabel>(w, "Label8")->text(), QString("100"));
            // The pay button is enabled because Novák owes 25; the search field is shown because
            // the first radio button picks the text search.
            QVERIFY(enabled(w, {"Button2", "CheckBox1", "CheckBox2", "Edit4"}));
            QVERIFY(!control<QCheckBox>(w, "CheckBox1")->isChecked());
            QVERIFY(!control<QCheckBox>(w, "CheckBox2")->isChecked());
            QVERIFY(control<QRadioButton>(w, "RadioButton1")->isChecked());
            QVERIFY(control<QWidget>(w, "Edit4")->isVisible());
            QVERIFY(!control<QWidget>(w, "DTP1")->isVisible());
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void statusFiltersAndTheirRules()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            // CheckBox1 hides the loans that are out (Robinson and Malý princ), while CheckBox2
            // hides the trouble-free one (Bylo nás pět).
            auto* notReturned = control<QCheckBox>(w, "CheckBox1");
            auto* troubleFree = control<QCheckBox>(w, "CheckBox2");
            notReturned->click();
            // The first box's reload has no fixed order, so sorted lists are compared.
            QCOMPARE(sorted(titles(w)),
                     sorted({"R.U.R.", "Dášeňka", "50 her pro děti", "Krakatit", "Bylo nás pět", "Babička"}));
            troubleFree->click();
            // The second box's reload comes ordered by lending.
            QCOMPARE(titles(w), QStringList({"R.U.R.", "Dášeňka", "50 her pro děti", "Krakatit", "Babička"}));
            // Unticking the first box while the second stays ticked gives the seven loans that are
            // not trouble-free.
            notReturned->click();
            QCOMPARE(sorted(titles(w)),
                     sorted({"R.U.R.", "Dášeňka", "50 her pro děti", "Krakatit", "Babička", "Malý princ", "Robinson"}));
            troubleFree->click();
            QCOMPARE(titles(w), kByLending);

            // Černý returned everything in time: hiding trouble-free loans leaves nothing, and the tick
            // can be taken back.
            selectCustomer(w, 2);
            QCOMPARE(w->qrZakaznici.integer("ID_Osoby"), lib.cerny);
            // Both of Černý's loans are trouble-free, so the next tick has to empty his history.
            QCOMPARE(titles(w).size(), 2);
            troubleFree->click();
            // An empty history caused by a tick keeps both boxes enabled, so the tick can be taken
            // back, while the text search is disabled.
            QVERIFY(historyNotFound(w));
            QVERIFY(enabled(w, {"CheckBox1", "CheckBox2"}));
            QVERIFY(disabled(w, {"Edit4"}));
            troubleFree->click();
            QVERIFY(historyShown(w));
            QVERIFY(enabled(w, {"CheckBox1", "CheckBox2", "Edit4"}));

            // The ticks filter the next customer's history too.
            notReturned->click();
            selectCustomer(w, 0);
            // The first box stays ticked when Novák is selected again: his eight loans minus the
            // two that are out leave six.
            QCOMPARE(titles(w).size(), 6);
            QVERIFY(!titles(w).contains("Malý princ"));
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void customerWithoutLoansAndNoCustomerFound()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            control<DBNavigator>(w, "DBNavigator1")->button("next")->click();
            QCOMPARE(w->qrZakaznici.integer("ID_Osoby"), lib.svobodova);
            // A customer without loans shows the overlay and disables the boxes and the search,
            // since there is nothing to filter.
            QVERIFY(historyNotFound(w));
            QVERIFY(disabled(w, {"CheckBox1", "CheckBox2", "Edit4"}));
            QCOMPARE(control<QLabel>(w, "Label9")->text(), QString("30"));
            QCOMPARE(control<QLabel>(w, "Label8")->text(), QString()); // never paid
            control<DBNavigator>(w, "DBNavigator1")->button("next")->click();
            QVERIFY(historyShown(w));
            QVERIFY(enabled(w, {"CheckBox1", "CheckBox2", "Edit4"}));
            QCOMPARE(control<QLabel>(w, "Label9")->text(), QString("0"));
            // Černý owes 0, so the pay button is disabled even though his history is shown.
            QVERIFY(!control<QWidget>(w, "Button2")->isEnabled()); // nothing to pay

            auto* search = control<QLineEdit>(w, "Edit3");
            // A customer search finding nobody hides both grids and both amounts and shows the
            // labels Label11 and Label1 instead.
            search->setText("xyz");
            QVERIFY(control<QWidget>(w, "Label11")->isVisible());
            QVERIFY(control<QWidget>(w, "Label1")->isVisible());
            for (const char* hidden : {"DBGrid1", "DBGrid2", "Label8", "Label9", "Label7"})
                QVERIFY2(!control<QWidget>(w, hidden)->isVisible(), hidden);
            QVERIFY(disabled(w, {"Button2", "CheckBox1", "CheckBox2", "DBNavigator2", "Edit4", "DTP1"}));

            // The customer search matches first names without regard to case, Š included.
            search->setText("ŠIM"); // Černý, found by his first name in any case
            QCOMPARE(w->qrZakaznici.recordCount(), 1);
            QVERIFY(!control<QWidget>(w, "Label11")->isVisible());
            QVERIFY(!control<QWidget>(w, "Label1")->isVisible());
            QVERIFY(historyShown(w));
            QVERIFY(control<QWidget>(w, "Label9")->isVisible());
            QVERIFY(enabled(w, {"CheckBox1", "CheckBox2", "DBNavigator2", "Edit4", "DTP1"}));
            QVERIFY(!control<QWidget>(w, "Button2")->isEnabled());

            search->clear();
            // Clearing the search lists all three customers again, with Novák current.
            QCOMPARE(w->qrZakaznici.recordCount(), 3);
            QVERIFY(control<QWidget>(w, "DBGrid1")->isVisible());
            QVERIFY(control<QWidget>(w, "Button2")->isEnabled()); // Novák is first again and owes 25
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void textSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // clang-format off
        QTest::newRow("digits match fines and titles") << "50" << QStringList({"50 her pro děti", "Babička", "Krakatit", "Dášeňka"});
        QTest::newRow("title in any case") << "PRINC" << QStringList({"Malý princ"});
        // Matches both the plain damaged status and the status that joins it with late return.
        QTest::newRow("status with diacritics") << "poš" << QStringList({"Krakatit", "50 her pro děti"});
        // Part of a word matches each status that contains it, alone or joined with & to another
        // status.
        QTest::newRow("part of a status word") << "opožd" << QStringList({"Babička", "50 her pro děti", "R.U.R."});
        // clang-format on
    }

    void textSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            control<QLineEdit>(w, "Edit4")->setText(typed);
            QCOMPARE(sorted(titles(w)), sorted(found));
            QVERIFY(historyShown(w));
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void textSearchWithFiltersAndCustomerChange()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            auto* text = control<QLineEdit>(w, "Edit4");
            // Matches only the status of Novák's single trouble-free loan.
            text->setText("ok");
            QCOMPARE(titles(w), QStringList({"Bylo nás pět"}));
            // The tick hides that loan, so the history is empty through the filter, and both boxes
            // stay enabled.
            control<QCheckBox>(w, "CheckBox2")->click(); // the search stays with the filter
            QVERIFY(historyNotFound(w));
            QVERIFY(enabled(w, {"CheckBox1", "CheckBox2"}));
            control<QCheckBox>(w, "CheckBox2")->click();
            // A text finding nothing disables both boxes but keeps the search field enabled, so
            // the text can still be changed.
            text->setText("nic takového");
            QVERIFY(historyNotFound(w));
            QVERIFY(disabled(w, {"CheckBox1", "CheckBox2"}));
            QVERIFY(enabled(w, {"Edit4"}));
            text->setText("50");
            // Four loans match "50", as in the text search rows, and the boxes are enabled again.
            QCOMPARE(titles(w).size(), 4);
            QVERIFY(enabled(w, {"CheckBox1", "CheckBox2"}));

            // Another customer: the text stays on screen but does not filter his history.
            selectCustomer(w, 2);
            QCOMPARE(text->text(), QString("50"));
            QCOMPARE(sorted(titles(w)), sorted({"Saturnin", "Kytice"}));
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void dateSearch()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            auto* text = control<QLineEdit>(w, "Edit4");
            auto* picker = control<QDateEdit>(w, "DTP1");
            text->setText("50");
            // Switching to the date search clears the text and starts the picker on the day
            // Robinson was lent and Dášeňka returned.
            control<QRadioButton>(w, "RadioButton2")->click();
            QVERIFY(picker->isVisible());
            QVERIFY(!text->isVisible());
            QCOMPARE(text->text(), QString());
            QCOMPARE(picker->date(), QDate(2026, 12, 16));
            // Lent today, and returned today.
            QCOMPARE(sorted(titles(w)), sorted({"Robinson", "Dášeňka"}));

            // A day matches loans lent, due or returned on it; only Malý princ is due on this one.
            picker->setDate(QDate(2026, 11, 15)); // due that day
            QCOMPARE(titles(w), QStringList({"Malý princ"}));
            picker->setDate(QDate(2026, 10, 10)); // returned that day
            QCOMPARE(titles(w), QStringList({"Bylo nás pět"}));
            // A day without any loan shows the overlay and disables both boxes, as a text finding
            // nothing does.
            picker->setDate(QDate(2026, 1, 1));
            QVERIFY(historyNotFound(w));
            QVERIFY(disabled(w, {"CheckBox1", "CheckBox2"}));
            picker->setDate(QDate(2026, 11, 15));

            // A check box reloads without the day; the picker keeps it.
            control<QCheckBox>(w, "CheckBox1")->click();
            // The reload ignores the picked day: the six loans that are not out are listed, not
            // Malý princ alone.
            QCOMPARE(titles(w).size(), 6);
            QCOMPARE(picker->date(), QDate(2026, 11, 15));
            QVERIFY(picker->isVisible());

            control<QRadioButton>(w, "RadioButton1")->click();
            QVERIFY(text->isVisible());
            QVERIFY(!picker->isVisible());
            // Going back to the text search resets the picker to its starting day, and with the
            // text still empty the six loans stay.
            QCOMPARE(picker->date(), QDate(2026, 12, 16));
            QCOMPARE(titles(w).size(), 6);

            // A customer search returns to the text search.
            control<QRadioButton>(w, "RadioButton2")->click();
            control<QLineEdit>(w, "Edit3")->setText("nov");
            // A customer search selects the text search again, whichever radio button was checked.
            QVERIFY(control<QRadioButton>(w, "RadioButton1")->isChecked());
            QVERIFY(text->isVisible());
            QVERIFY(!picker->isVisible());
            QCOMPARE(titles(w).size(), 6); // the tick still hides the loans that are out
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void paymentListsAllCustomersAgain()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            // The search leaves Svobodová as the only customer listed, and her debt of 30 enables
            // the pay button.
            control<QLineEdit>(w, "Edit3")->setText("svob");
            QCOMPARE(w->qrZakaznici.integer("ID_Osoby"), lib.svobodova);
            auto* pay = control<QPushButton>(w, "Button2");
            QVERIFY(pay->isEnabled());

            // A declined question changes neither the debt nor the filtered list of one customer.
            boxes().answer(false);
            pay->click();
            QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete uhradit dluh 30 Kč?"));
            QCOMPARE(debtOf(lib.svobodova), 30);
            QCOMPARE(w->qrZakaznici.recordCount(), 1);

            boxes().answer(true);
            pay->click();
            // A confirmed payment shows only the question, with no box after it.
            QCOMPARE(boxes().take().size(), 1);
            QCOMPARE(debtOf(lib.svobodova), 0);
            // Her paid total goes from empty to 30, the whole of the debt she paid.
            QCOMPARE(
                LibraryFixture::scalar("SELECT Dluhy_zapl FROM zakaznici WHERE ID_Osoby = ?", {lib.svobodova}).toInt(),
                30);
            // All customers again, the first of them current; the search text stays.
            QCOMPARE(w->qrZakaznici.recordCount(), 3);
            QCOMPARE(w->qrZakaznici.integer("ID_Osoby"), lib.novak);
            QCOMPARE(control<QLineEdit>(w, "Edit3")->text(), QString("svob"));
            QCOMPARE(control<QLabel>(w, "Label9")->text(), QString("25"));
            QCOMPARE(titles(w).size(), 8);
            QVERIFY(pay->isEnabled());
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void noCustomersAtAll()
    {
        // A library with no customers: both amounts stay empty and the pay button is disabled.
        ReadyLibrary f;
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFHistorie>(control<QPushButton>(&desk, "Button6"), [&](TFHistorie* w) {
            QCOMPARE(w->qrHistorieDluhu.recordCount(), 0);
            QCOMPARE(control<QLabel>(w, "Label8")->text(), QString());
            QCOMPARE(control<QLabel>(w, "Label9")->text(), QString());
            QVERIFY(!control<QWidget>(w, "Button2")->isEnabled());
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
