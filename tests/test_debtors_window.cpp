// The debtors window: its three selections ordered by the total paid, the filter of those without debt, the
// search, the debt box, the opening on the desk's customer and the payment.
#include "reviews/debtors_window.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "ui/data_views.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Bílá has paid most and owes nothing; Adámek owes 25 after paying 100; Dvořák owes 10 after paying 50;
// Cibulka owes 40 and has never paid; Erben neither owes nor has paid.
struct Library : ReadyLibrary {
    const int adamek = addCustomer("1.A", "Adámek", "Petr", 25, 100);
    const int bila = addCustomer("2.B", "Bílá", "Jana", 0, 300);
    const int cibulka = addCustomer("3.C", "Cibulka", "Karel", 40);
    const int dvorak = addCustomer("1.A", "Dvořák", "Ota", 10, 50);
    const int erben = addCustomer("4.D", "Erben", "Jiří", 0);
};

QStringList surnames(TFDluznici* w)
{
    auto* grid = control<DBGrid>(w, "DBGrid2");
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        out << grid->cellText(row, "Prijmeni");
    return out;
}

QString amount(TFDluznici* w)
{
    return control<QLabel>(w, "Label2")->text();
}
bool payable(TFDluznici* w)
{
    return control<QPushButton>(w, "Button7")->isEnabled();
}
bool listShown(TFDluznici* w)
{
    return control<QWidget>(w, "DBGrid2")->isVisible() && !control<QWidget>(w, "Label1")->isVisible();
}

int paid(int id)
{
    return LibraryFixture::scalar("SELECT Dluhy_zapl FROM zakaznici WHERE ID_Osoby = ?", {id}).toInt();
}

} // namespace

class TestDebtorsWindow : public GuiTest {
    Q_OBJECT
  private slots:
    void selectionsOrderedByTotalPaid()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button3"), [&](TFDluznici* w) {
            QCOMPARE(w->windowTitle(), QString("Dlužníci"));
            // Highest total paid first; those who never paid come last.
            const QStringList all = surnames(w);
            QCOMPARE(all.mid(0, 3), QStringList({"Bílá", "Adámek", "Dvořák"}));
            QCOMPARE(QSet<QString>(all.begin() + 3, all.end()), QSet<QString>({"Cibulka", "Erben"}));
            QCOMPARE(amount(w), QString("0")); // Bílá owes nothing
            QVERIFY(!payable(w));
            control<DBNavigator>(w, "DBNavigator1")->button("next")->click();
            QCOMPARE(amount(w), QString("25"));
            QVERIFY(payable(w));

            // Only those who owe and have paid before: Cibulka owes but has never paid, so he is not listed.
            auto* withDebt = control<QCheckBox>(w, "CheckBox1");
            withDebt->click();
            QCOMPARE(surnames(w), QStringList({"Adámek", "Dvořák"}));
            QVERIFY(listShown(w));
            QCOMPARE(amount(w), QString("25"));

            // The search replaces the filter even while the box stays ticked.
            auto* search = control<QLineEdit>(w, "Edit1");
            search->setText("1.a");
            QVERIFY(withDebt->isChecked());
            QCOMPARE(surnames(w), QStringList({"Adámek", "Dvořák"}));
            search->setText("jiř"); // a first name, in any case
            QCOMPARE(surnames(w), QStringList({"Erben"}));
            QCOMPARE(amount(w), QString("0"));
            search->setText("b");
            const QStringList withB = surnames(w);
            QCOMPARE(withB.value(0), QString("Bílá"));
            QCOMPARE(QSet<QString>(withB.begin(), withB.end()), QSet<QString>({"Bílá", "Cibulka", "Erben"}));

            // Clicking the box drops the search; its text stays.
            withDebt->click();
            QCOMPARE(surnames(w).size(), 5);
            QCOMPARE(search->text(), QString("b"));
            withDebt->click();
            QCOMPARE(surnames(w).size(), 2);
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void searchFindingNobody()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button3"), [&](TFDluznici* w) {
            control<DBNavigator>(w, "DBNavigator1")->button("next")->click();
            QCOMPARE(amount(w), QString("25"));
            auto* search = control<QLineEdit>(w, "Edit1");
            search->setText("xyz");
            QVERIFY(!control<QWidget>(w, "DBGrid2")->isVisible());
            QVERIFY(control<QWidget>(w, "Label1")->isVisible());
            QVERIFY(!control<QWidget>(w, "DBNavigator1")->isEnabled());
            QCOMPARE(amount(w), QString("25")); // the box keeps the last amount
            QVERIFY(!payable(w));               // but there is nobody to pay for
            // The filter lists its rows again, and they can be moved through.
            control<QCheckBox>(w, "CheckBox1")->click();
            QCOMPARE(surnames(w), QStringList({"Adámek", "Dvořák"}));
            QVERIFY(listShown(w));
            QVERIFY(control<QWidget>(w, "DBNavigator1")->isEnabled());
            search->clear(); // an empty search lists everybody
            QVERIFY(listShown(w));
            QVERIFY(control<QWidget>(w, "DBNavigator1")->isEnabled());
            QCOMPARE(surnames(w).size(), 5);
            QCOMPARE(surnames(w).first(), QString("Bílá"));
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void opensOnTheDesksCustomerFromTheDebtBox()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        // The toolbar before any detail opening: the first row.
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button3"),
                                     [&](TFDluznici* w) { QCOMPARE(w->qrDluznici.integer("ID_Osoby"), lib.bila); }));
        QVERIFY(desk.Query1.locate("ID_Osoby", lib.dvorak));
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button11"), [&](TFDluznici* w) {
            QCOMPARE(w->qrDluznici.integer("ID_Osoby"), lib.dvorak);
            QCOMPARE(amount(w), QString("10"));
            QVERIFY(payable(w));
        }));
        QCOMPARE(desk.RezimPodrobnosti, QString("Podrobnosti"));
        // Later toolbar openings keep to the desk's customer.
        QVERIFY(desk.Query1.locate("ID_Osoby", lib.cibulka));
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button3"), [&](TFDluznici* w) {
            QCOMPARE(w->qrDluznici.integer("ID_Osoby"), lib.cibulka);
            QCOMPARE(amount(w), QString("40"));
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void paymentWithTheFilterOn()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QCOMPARE(desk.Query1.integer("ID_Osoby"), lib.adamek); // the desk shows Adámek's 25
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button3"), [&](TFDluznici* w) {
            control<QCheckBox>(w, "CheckBox1")->click();
            QCOMPARE(w->qrDluznici.integer("ID_Osoby"), lib.adamek);

            boxes().answer(false);
            control<QPushButton>(w, "Button7")->click();
            QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete uhradit dluh 25 Kč?"));
            QCOMPARE(debtOf(lib.adamek), 25);

            boxes().answer(true);
            control<QPushButton>(w, "Button7")->click();
            QCOMPARE(boxes().take().size(), 1);
            QCOMPARE(debtOf(lib.adamek), 0);
            QCOMPARE(paid(lib.adamek), 125);
            // He leaves the list of those who owe and have paid; the first row is current.
            QCOMPARE(surnames(w), QStringList({"Dvořák"}));
            QCOMPARE(amount(w), QString("10"));
            boxes().answer(true);
            control<QPushButton>(w, "Button7")->click();
            QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete uhradit dluh 10 Kč?"));
            // Nobody is left in the list: it says so, and nobody is shown to pay for.
            QVERIFY(surnames(w).isEmpty());
            QVERIFY(!control<QWidget>(w, "DBGrid2")->isVisible());
            QVERIFY(control<QWidget>(w, "Label1")->isVisible());
            QVERIFY(!control<QWidget>(w, "DBNavigator1")->isEnabled());
            QCOMPARE(amount(w), QString());
            QVERIFY(!payable(w));

            // The one who never paid has his debt as his first total.
            control<QCheckBox>(w, "CheckBox1")->click(); // every customer again
            QVERIFY(listShown(w));
            QVERIFY(w->qrDluznici.locate("ID_Osoby", lib.cibulka));
            QCOMPARE(amount(w), QString("40"));
            boxes().answer(true);
            control<QPushButton>(w, "Button7")->click();
            QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete uhradit dluh 40 Kč?"));
            QCOMPARE(paid(lib.cibulka), 40);
            QCOMPARE(debtOf(lib.cibulka), 0);
        }));
        // The desk shows what Adámek owes now.
        QCOMPARE(desk.Query1.integer("ID_Osoby"), lib.adamek);
        QCOMPARE(control<QLabel>(&desk, "Label17")->text(), QString("0"));
        QVERIFY(!control<QPushButton>(&desk, "Button7")->isEnabled());
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void paymentKeepsTheSearch()
    {
        auto& [lib, desk] = fixture<DeskOver<Library>>();
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button3"), [&](TFDluznici* w) {
            control<QLineEdit>(w, "Edit1")->setText("1.A");
            QCOMPARE(surnames(w), QStringList({"Adámek", "Dvořák"}));
            boxes().answer(true);
            control<QPushButton>(w, "Button7")->click();
            QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete uhradit dluh 25 Kč?"));
            QCOMPARE(paid(lib.adamek), 125);
            QCOMPARE(surnames(w), QStringList({"Adámek", "Dvořák"}));
            QCOMPARE(amount(w), QString("0"));
            QVERIFY(!payable(w));
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void emptyLibraryShowsAnEmptyDebtBox()
    {
        ReadyLibrary f;
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFDluznici>(control<QPushButton>(&desk, "Button3"), [&](TFDluznici* w) {
            QCOMPARE(amount(w), QString());
            QVERIFY(!payable(w));
        }));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }
};

QTEST_MAIN(TestDebtorsWindow)
#include "test_debtors_window.moc"
