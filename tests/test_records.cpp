// The records window: customers and media added, edited, searched and removed through its controls, the
// refusals against unchanged data, and the openings from the desk's toolbar and detail buttons.
#include "data/base/dates.h"
#include "desk/main_window.h"
#include "records/records_window.h"
#include "support/desk.h"
#include "support/fixture.h"
#include "support/gui_test.h"
#include "ui/data_views.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

namespace {

using Kind = msg::Kind;

// Rows in the named grid's model, that is, the records listed after any search, not the rows in
// the table.
int gridRows(QWidget* window, const char* name)
{
    return control<DBGrid>(window, name)->model()->rowCount();
}
// Object name of the page shown in the "Parametry" tab widget. The tests take TabSheet1 as the
// customers' page and TabSheet2 as the media page.
QString currentTab(TFParametry& records)
{
    return control<QTabWidget>(&records, "Parametry")->currentWidget()->objectName();
}

// Table, column and key are put into the SQL text and only the id is bound, so they must be names
// written in the tests. A missing row gives an invalid value, which the removal tests rely on.
QVariant column(const QString& table, const QString& column, const QString& key, int id)
{
    return LibraryFixture::scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {id});
}

// A desk over the fixture's library, activated as at start.
struct Desk {
    // Each Desk is a new main window started as at launch, so it reads the rows the test added
    // before openDesk.
    Desk()
    {
        window = std::make_unique<TFHlavni>();
        startDesk(*window);
    }
    // Opens the records window with one of the desk's buttons, runs the steps in it and closes it.
    // Returns false when no records window opened.
    bool open(const char* button, const std::function<void(TFParametry&)>& steps)
    {
        // The handler is set before the click, because the click opens the records window modally
        // and the steps must run while it is shown. A modal that is not a TFParametry leaves
        // opened false but is still closed.
        bool opened = false;
        whenModal([&](QWidget* modal) {
            auto* records = qobject_cast<TFParametry*>(modal);
            opened = records != nullptr;
            if (records) steps(*records);
            // Closed only while still visible, since the steps may have closed it already.
            if (modal->isVisible()) modal->close();
        });
        control<QPushButton>(window.get(), button)->click();
        return opened;
    }
    std::unique_ptr<TFHlavni> window;
};

} // namespace

// Each test adds its rows to the library made by init, opens the desk, drives the records window
// through Desk::open, and then checks the stored rows and the message boxes shown.
class TestRecords : public GuiTest {
    Q_OBJECT

    // Each test function's library, made by init(); the test adds its rows and then opens the desk over them.
    std::optional<ReadyLibrary> f;
    // Empty until openDesk. It is created after the test's rows, so the desk's lists include them.
    std::optional<Desk> desk_;
    Desk& openDesk()
    {
        desk_.emplace();
        return *desk_;
    }

  private slots:
    // A fresh library with its settings file for every test function, before any row is added.
    void init()
    {
        GuiTest::init();
        f.emplace(ReadyLibraryFiles{.settings = {"14", "5", "F", "7", "knihovna@skola.cz", "smtp.skola.cz", "F"}});
    }
    // The desk goes before the library it reads, then the base class cleans up.
    void cleanup()
    {
        desk_.reset();
        f.reset();
        GuiTest::cleanup();
    }

    // Texts holding quotes, wildcard characters, SQL words, parameter-like names, markup, Czech
    // letters or great length; each must be stored and shown exactly as typed.
    void textsAreStoredAndShownUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("quotes") << QString("O'Brien \"Bobo\" `x`");
        QTest::newRow("percent and wildcards") << QString("100% _a_ %%");
        QTest::newRow("SQL words") << QString("Robert'); DROP TABLE zakaznici; DELETE FROM media; --");
        QTest::newRow("parameter-like and markup") << QString(":ParIdOsoby ? <b>tučně</b> & &amp;");
        QTest::newRow("Czech letters") << QString("Žluťoučký kůň úpěl ďábelské ódy ŘŠČ");
        // 19 characters repeated 100 times, 1900 in all.
        QTest::newRow("long text") << QString("Příliš dlouhý text ").repeated(100);
        // clang-format on
    }

    // Adds a customer with Button7 and a medium with Button8. Each field holds the row's text with
    // its own letter appended, so the fields can be told apart in the database.
    void textsAreStoredAndShownUnchanged()
    {
        QFETCH(QString, text);
        f->addCustomer("1.A", "Adamová", "Eva");
        f->addMedium("Ahoj");
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            type(&r, "edPrijmeni", text);
            type(&r, "edJmeno", text + "J");
            type(&r, "edTrida", text + "T");
            type(&r, "edBydliste", text + "B");
            // The e-mail is validated as an address, so it gets a fixed valid one instead of the
            // text.
            type(&r, "edEmail", "zak@skola.cz"); // an e-mail must be an address: checked apart
            type(&r, "edDatumNarozeni", "01.09.2015");
            // The confirmation is asked during the press, so its answer is queued before it.
            boxes().answer(true);
            press(&r, "Button7");
            type(&r, "edNazev", text);
            type(&r, "edAutor", text + "A");
            type(&r, "edDruh", text + "D");
            type(&r, "edZanr", text + "Z");
            type(&r, "edVydal", text + "V");
            type(&r, "edCena", "99");
            boxes().answer(true);
            press(&r, "Button8");
            // The new records are the last ones: the field labels, the edits and the grids show them as
            // typed.
            r.Query1.last();
            QCOMPARE(labelText(&r, "dbtPrijmeni"), text);
            QCOMPARE(labelText(&r, "dbtBydliste"), text + "B");
            QCOMPARE(edit(&r, "edPrijmeni")->text(), text);
            QCOMPARE(edit(&r, "edEmail")->text(), QString("zak@skola.cz"));
            // Grid row 1 is the new customer, after the fixture's Adamová in row 0.
            QCOMPARE(control<DBGrid>(&r, "DBGrid1")->cellText(1, "Jmeno"), text + "J");
            r.Query2.last();
            QCOMPARE(labelText(&r, "dbtNazev"), text);
            QCOMPARE(labelText(&r, "dbtVydal"), text + "V");
            QCOMPARE(edit(&r, "edZanr")->text(), text + "Z");
        });
        QVERIFY(opened);
        // Two confirmations, in the order of the presses; the medium's question quotes its title
        // as typed.
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Confirmation, "Opravdu chcete vložit tohoto zákazníka do databáze?") + "\n" +
                     boxLine(Kind::Confirmation, "Opravdu chcete vložit médium \"" + text + "\" do databáze?"));
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici WHERE Prijmeni = ? AND Jmeno = ? AND Trida = ?"
                                        " AND Bydliste = ? AND Email = ?",
                                        {text, text + "J", text + "T", text + "B", "zak@skola.cz"})
                     .toInt(),
                 1);
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media WHERE Nazev = ? AND Autor = ? AND Druh = ?"
                                        " AND Zanr = ? AND Vydal = ?",
                                        {text, text + "A", text + "D", text + "Z", text + "V"})
                     .toInt(),
                 1);
        // One fixture row plus one added row in each table, so nothing else was written.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 2);
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media").toInt(), 2);

        // A search for the text finds exactly the new customer (a "%" or "_" typed also acts as a wildcard).
        desk.open("Button2", [&](TFParametry& r) {
            type(&r, "Edit7", text);
            QVERIFY(gridRows(&r, "DBGrid1") >= 1);
            QCOMPARE(labelText(&r, "dbtJmeno"), text + "J");
        });
    }

    // Button2 on the desk opens the records window on the customers page, and a new customer is
    // added while a search is active.
    void addedCustomer()
    {
        const int first = f->addCustomer("2.B", "Beneš", "Jan");
        f->addMedium("Ahoj");
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            QCOMPARE(currentTab(r), QString("TabSheet1"));
            // A search that finds nothing, then one that finds Beneš, so the add starts from a
            // narrowed list.
            type(&r, "Edit7", "xyz-nic");
            type(&r, "Edit7", "Ben"); // a search: the list is narrowed, the add works the same
            type(&r, "edPrijmeni", "Nová");
            type(&r, "edJmeno", "Olga");
            type(&r, "edTrida", "1.C");
            type(&r, "edBydliste", "Praha");
            type(&r, "edDatumNarozeni", "29.02.2016");
            type(&r, "edEmail", "olga@skola.cz");
            // Edit1 holds the SMTP value; it is typed to show that adding ignores it.
            type(&r, "Edit1", "smtp.nikam.cz");
            boxes().answer(true);
            press(&r, "Button7");
            // All customers listed, the first one current, the search text kept.
            QCOMPARE(gridRows(&r, "DBGrid1"), 2);
            // DBText8 shows the current customer's ID.
            QCOMPARE(labelText(&r, "DBText8"), QString::number(first));
            QCOMPARE(edit(&r, "edPrijmeni")->text(), QString("Beneš"));
            QCOMPARE(edit(&r, "Edit7")->text(), QString("Ben"));
        });
        QVERIFY(opened);
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Confirmation, "Opravdu chcete vložit tohoto zákazníka do databáze?"));
        QSqlQuery q("SELECT Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, SMTP, Dluhy, Dluhy_zapl"
                    " FROM zakaznici WHERE Prijmeni = 'Nová'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("1.C"));
        QCOMPARE(q.value(2).toString(), QString("Olga"));
        QCOMPARE(q.value(3).toString(), QString("Praha"));
        // The typed 29.02.2016 is a valid leap day, stored in ISO form.
        QCOMPARE(q.value(4).toString(), QString("2016-02-29"));
        QCOMPARE(q.value(5).toString(), QString("olga@skola.cz"));
        QVERIFY(q.isNull(6)); // SMTP is never written
        // A new customer starts with a debt of 0 and no paid-debts value.
        QCOMPARE(q.value(7).toInt(), 0);
        QVERIFY(q.isNull(8));
    }

    // Button12 on the desk opens the records window at the desk's current customer; every field is
    // changed and then saved with Button1.
    void editedCustomer()
    {
        f->addCustomer("2.B", "Beneš", "Jan");
        const int id = f->addCustomer("3.A", "Černá", "Alena", 0, QVariant(), "alena@skola.cz");
        // A stored SMTP value and a negative debt, both of which the edit must leave as they are.
        LibraryFixture::exec("UPDATE zakaznici SET SMTP = 'puvodni', Dluhy = -3 WHERE ID_Osoby = ?", {id});
        f->addMedium("Ahoj");
        Desk& desk = openDesk();
        // Moving the desk's customer list to Černá chooses the record the window opens at.
        desk.window->Query1.locate("ID_Osoby", id);
        const bool opened = desk.open("Button12", [&](TFParametry& r) {
            QCOMPARE(currentTab(r), QString("TabSheet1"));
            QCOMPARE(labelText(&r, "DBText8"), QString::number(id));
            QCOMPARE(edit(&r, "Edit1")->text(), QString("puvodni"));
            // The stored ISO birth date is shown in the edit as dd.MM.yyyy.
            QCOMPARE(edit(&r, "edDatumNarozeni")->text(), QString("02.03.2014"));
            type(&r, "Edit7", "Čer");
            type(&r, "edPrijmeni", "Černá-Nová");
            type(&r, "edJmeno", "Alenka");
            type(&r, "edTrida", "4.A");
            type(&r, "edBydliste", "Ostrava");
            type(&r, "edDatumNarozeni", "03.04.2013");
            // An empty e-mail is allowed and is saved as such.
            type(&r, "edEmail", "");
            type(&r, "Edit1", "nove-smtp");
            boxes().answer(true);
            // Button1 saves the current customer after a confirmation.
            press(&r, "Button1");
            QCOMPARE(gridRows(&r, "DBGrid1"), 2);
            QCOMPARE(edit(&r, "Edit7")->text(), QString("Čer"));
            // After saving, the list is reloaded with the search kept, and the first record is
            // current again.
            QCOMPARE(labelText(&r, "dbtPrijmeni"), QString("Beneš")); // the first record is current again
        });
        QVERIFY(opened);
        // The question names the customer as stored, not as edited.
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Confirmation, "Opravdu chcete provedené změny u zákazníka \"Černá Alena\" uložit?"));
        QCOMPARE(column("zakaznici", "Prijmeni", "ID_Osoby", id).toString(), QString("Černá-Nová"));
        QCOMPARE(column("zakaznici", "Jmeno", "ID_Osoby", id).toString(), QString("Alenka"));
        QCOMPARE(column("zakaznici", "Trida", "ID_Osoby", id).toString(), QString("4.A"));
        QCOMPARE(column("zakaznici", "Bydliste", "ID_Osoby", id).toString(), QString("Ostrava"));
        QCOMPARE(column("zakaznici", "Datum_Naroz", "ID_Osoby", id).toString(), QString("2013-04-03"));
        QCOMPARE(column("zakaznici", "Email", "ID_Osoby", id).toString(), QString(""));
        // The typed SMTP value was not saved.
        QCOMPARE(column("zakaznici", "SMTP", "ID_Osoby", id).toString(), QString("puvodni"));
        // The debt is not written by an edit.
        QCOMPARE(column("zakaznici", "Dluhy", "ID_Osoby", id).toInt(), -3);
    }

    // Each date is tried with Button1, which saves the current customer, and with Button7, which
    // adds one. The ISO form, two-digit years, days that do not exist, an incomplete date and an
    // empty field are all refused.
    void badBirthDateWritesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        for (const char* button : {"Button1", "Button7"})
            for (const char* typed :
                 {"", "abc", "31.02.2015", "2015-03-02", "1.1.", "32.01.2015", "1.9.14", "01.09.14"})
                QTest::addRow("%s '%s'", button, typed) << QString(button) << QString(typed);
    }

    // No answer is queued before the press, so the date refusal must come before any question.
    void badBirthDateWritesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        f->addCustomer("2.B", "Beneš", "Jan");
        f->addCustomer("3.A", "Černá", "Alena");
        f->addMedium("Ahoj");
        Desk& desk = openDesk();
        const QStringList before = libraryRows();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            r.Query1.last();
            type(&r, "edPrijmeni", "Jiná");
            type(&r, "edDatumNarozeni", typed);
            press(&r, button.toLatin1());
            // The focus goes back to the date field so the date can be corrected.
            QCOMPARE(r.focusWidget(), edit(&r, "edDatumNarozeni"));
            // List, record and edits stay as they were.
            QCOMPARE(r.Query1.recNo(), 2);
            QCOMPARE(edit(&r, "edPrijmeni")->text(), QString("Jiná"));
            QCOMPARE(edit(&r, "edDatumNarozeni")->text(), typed);
        });
        QVERIFY(opened);
        QCOMPARE(boxLines(boxes().take()), boxLine(Kind::Error, "Formát data je chybný!"));
        // libraryRows taken before and after show that nothing in the library changed.
        QCOMPARE(libraryRows(), before);
    }

    // A pupil's e-mail is one well-formed address or none: anything else is refused, naming what is wrong, with
    // the focus in the box and nothing written. International addresses are addresses.
    void emailMustBeOneAddress_data()
    {
        // Button1 saves the current customer's e-mail; Button7 adds a customer with it.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        // Empty when the e-mail is accepted; otherwise the reason the message must name.
        QTest::addColumn<QString>("wrong"); // empty: stored
        // clang-format off
        const QList<QStringList> cases = {
            {"a8@b.cz>, <evil8@x.cz", "obsahuje více než jednu adresu"},
            {"jan@skola.cz; eva@skola.cz", "obsahuje více než jednu adresu"},
            {"jan novak@skola.cz", "obsahuje mezeru"},
            {"jan.skola.cz", "chybí zavináč (@)"},
            {"@skola.cz", "chybí část před zavináčem"},
            {"jan@", "chybí doména za zavináčem"},
            {"<jan@skola.cz>", "obsahuje nepovolený znak „<“"},
            {"jan..novak@skola.cz", "má před zavináčem tečku na začátku, na konci nebo dvě za sebou"},
            {"jan@skola", "doména „skola“ není platná"},
            {"jan@-skola.cz", "doména „-skola.cz“ není platná"},
            {"jan.novak@skola.cz", ""},
            {" jan+knihovna@mail.skola.cz ", ""},
            {"žák10@škola.cz", ""},
            {"", ""},
        };
        // clang-format on
        for (const char* button : {"Button1", "Button7"})
            for (const QStringList& c : cases)
                QTest::addRow("%s '%s'", button, qPrintable(c[0])) << QString(button) << c[0] << c[1];
    }

    // An accepted e-mail is confirmed and stored trimmed. A refused one gives one error naming the
    // reason, puts the focus in the e-mail field and leaves the library unchanged.
    void emailMustBeOneAddress()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, wrong);
        f->addCustomer("2.B", "Beneš", "Jan");
        const int id = f->addCustomer("3.A", "Černá", "Alena", 0, QVariant(), "alena@skola.cz");
        f->addMedium("Ahoj");
        Desk& desk = openDesk();
        const QStringList before = libraryRows();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            r.Query1.last();
            type(&r, "edEmail", typed);
            // Only an accepted e-mail leads to a question, so an answer is queued only then.
            if (wrong.isEmpty()) boxes().answer(true);
            press(&r, button.toLatin1());
            if (wrong.isEmpty()) return;
            QCOMPARE(r.focusWidget(), edit(&r, "edEmail"));
            QCOMPARE(edit(&r, "edEmail")->text(), typed);
        });
        QVERIFY(opened);
        const auto shown = boxes().take();
        // One box either way: the confirmation or the refusal.
        QCOMPARE(shown.size(), 1);
        if (!wrong.isEmpty()) {
            QCOMPARE(boxLines(shown),
                     boxLine(Kind::Error, QString("E-mail \"%1\" není platná adresa: %2. Zadejte jednu "
                                                  "adresu, například jan.novak@skola.cz.")
                                              .arg(typed.trimmed(), wrong)));
            QCOMPARE(libraryRows(), before);
            return;
        }
        // Saving writes Černá's row; adding writes a new row whose ID is greater than hers.
        const QString where = button == "Button1" ? "ID_Osoby = ?" : "ID_Osoby > ?";
        QCOMPARE(LibraryFixture::scalar("SELECT Email FROM zakaznici WHERE " + where, {id}).toString(),
                 typed.trimmed());
    }

    // Common ways of writing the same day, with or without leading zeros and spaces.
    void birthDateAsItIsUsuallyWritten_data()
    {
        QTest::addColumn<QString>("typed");
        // clang-format off
        QTest::newRow("leading zeros") << "01.09.2014";
        QTest::newRow("no leading zeros") << "1.9.2014";
        QTest::newRow("spaces after the dots") << "1. 9. 2014";
        QTest::newRow("zeros and spaces") << "01. 09. 2014";
        QTest::newRow("zero in the month only") << "1.09.2014";
        QTest::newRow("spaces around") << " 1.9.2014 ";
        // clang-format on
    }

    // Each form is added as a new customer and must be stored as 2014-09-01.
    void birthDateAsItIsUsuallyWritten()
    {
        QFETCH(QString, typed);
        f->addCustomer("2.B", "Beneš", "Jan");
        f->addMedium("Ahoj");
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            type(&r, "edPrijmeni", "Nová");
            type(&r, "edDatumNarozeni", typed);
            boxes().answer(true);
            press(&r, "Button7");
        });
        QVERIFY(opened);
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Confirmation, "Opravdu chcete vložit tohoto zákazníka do databáze?"));
        QCOMPARE(LibraryFixture::scalar("SELECT Datum_Naroz FROM zakaznici WHERE Prijmeni = 'Nová'").toString(),
                 QString("2014-09-01"));
    }

    // Every question is answered no: saving and adding a customer, removing one, and saving,
    // adding and removing a medium. None of them may write.
    void cancelledQuestionsWriteNothing()
    {
        f->addCustomer("2.B", "Beneš", "Jan");
        f->addCustomer("3.A", "Černá", "Alena");
        f->addMedium("Ahoj");
        f->addMedium("Zdar");
        Desk& desk = openDesk();
        const QStringList before = libraryRows();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            // The search stays active while the save and add are cancelled.
            type(&r, "Edit7", "Čer");
            type(&r, "edPrijmeni", "Jiná");
            for (const char* button : {"Button1", "Button7"}) {
                boxes().answer(false);
                press(&r, button);
            }
            type(&r, "Edit7", "");
            type(&r, "edPrijmeni", "Jiná");
            boxes().answer(false);
            press(&r, "Button2");
            // A cancelled removal does not reload the list, so the typed surname stays in the
            // field.
            QCOMPARE(edit(&r, "edPrijmeni")->text(), QString("Jiná")); // the list was not reloaded
            type(&r, "edNazev", "Jiný");
            for (const char* button : {"Button5", "Button8", "Button6"}) {
                boxes().answer(false);
                press(&r, button);
            }
        });
        QVERIFY(opened);
        // Six questions, one for each press.
        QCOMPARE(boxes().take().size(), 6);
        QVERIFY(!boxes().unexpected());
        QCOMPARE(libraryRows(), before);
    }

    // Any positive debt refuses removal, and so does a loan in state "Vypůjčeno" or "Nevráceno"
    // even with credit. A debt of 0 or below, with only other loan states, allows it.
    void customerRemoval_data()
    {
        QTest::addColumn<int>("debt");
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QString>("refusal");
        // clang-format off
        QTest::newRow("owes money") << 1 << QString() << QString("Zákazník má nesplacené dluhy");
        QTest::newRow("medium out") << 0 << QString("Vypůjčeno") << QString("Zákazník má vypůjčena média");
        QTest::newRow("medium overdue") << -5 << QString("Nevráceno") << QString("Zákazník má vypůjčena média");
        QTest::newRow("no debt, loans returned") << 0 << QString("OK") << QString();
        QTest::newRow("credit, returned destroyed") << -20 << QString("Zničeno&Opožděně") << QString();
        // clang-format on
    }

    // The debt is written after the window read its list, so a refusal must come from the stored
    // row.
    void customerRemoval()
    {
        QFETCH(int, debt);
        QFETCH(QString, loan);
        QFETCH(QString, refusal);
        f->addCustomer("1.A", "Adamová", "Eva");
        const int id = f->addCustomer("3.A", "Černá", "Alena");
        const int m = f->addMedium("Ahoj");
        // A row without a loan state gets no loan.
        if (!loan.isEmpty()) f->addLoan(id, m, QDate(2026, 12, 1), QDate(2026, 12, 15), loan);
        Desk& desk = openDesk();
        QStringList before;
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            r.Query1.locate("ID_Osoby", id);
            // The debt changed after the list was read: the removal looks at the stored row.
            LibraryFixture::exec("UPDATE zakaznici SET Dluhy = ? WHERE ID_Osoby = ?", {debt, id});
            before = libraryRows();
            // A refusal asks nothing, so an answer is queued only when the removal goes ahead.
            if (refusal.isEmpty()) boxes().answer(true);
            // Inside the records window, Button2 removes the current customer.
            press(&r, "Button2");
            // One row left after a removal; both still listed after a refusal.
            QCOMPARE(gridRows(&r, "DBGrid1"), refusal.isEmpty() ? 1 : 2);
        });
        QVERIFY(opened);
        if (refusal.isEmpty()) {
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(Kind::Confirmation, "Opravdu chcete vyřadit zákazníka \"Černá Alena\" z databáze?"));
            QVERIFY(!column("zakaznici", "ID_Osoby", "ID_Osoby", id).isValid());
            // The removed customer's loan history stays.
            QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM historie WHERE ID_Osoby = ?", {id}).toInt(), 1);
        } else {
            QCOMPARE(boxLines(boxes().take()), boxLine(Kind::Error, refusal));
            QCOMPARE(libraryRows(), before);
        }
    }

    // Removal is refused when it would leave the listed rows empty, even while the table holds
    // more; this holds on both pages.
    void lastListedRecordIsKept()
    {
        f->addCustomer("1.A", "Adamová", "Eva");
        f->addCustomer("3.A", "Černá", "Alena");
        f->addMedium("Ahoj");
        f->addMedium("Zdar");
        Desk& desk = openDesk();
        const QStringList before = libraryRows();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            type(&r, "Edit7", "adam"); // one customer listed, two in the table
            QCOMPARE(gridRows(&r, "DBGrid1"), 1);
            // Button2 removes the listed customer, and Button6 on the media page removes the
            // listed medium.
            press(&r, "Button2");
            type(&r, "Edit8", "zda");
            QCOMPARE(gridRows(&r, "DBGrid2"), 1);
            press(&r, "Button6");
            QCOMPARE(gridRows(&r, "DBGrid2"), 1); // not reloaded
        });
        QVERIFY(opened);
        const QString refusal = boxLine(Kind::Error, "V tabulce musí zůstat alespoň jeden záznam");
        QCOMPARE(boxLines(boxes().take()), refusal + "\n" + refusal);
        QCOMPARE(libraryRows(), before);
    }

    // Customers match by surname, first name, class or birth date as shown, in any letter case.
    // The stored ISO form of a date finds nothing.
    void customerSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // clang-format off
        QTest::newRow("surname, any case") << QString("čERN") << QStringList{"Černá"};
        // "šim" finds both Šimona and Šimon, in list order.
        QTest::newRow("first name") << QString("šim") << QStringList{"Adamová", "Dvořák"};
        QTest::newRow("class") << QString("3.a") << QStringList{"Černá"};
        // Only Adamová keeps the date from addCustomer; the other two are set to 2013-11-05.
        QTest::newRow("birth date as shown") << QString("02.03.2014") << QStringList{"Adamová"};
        QTest::newRow("part of a birth date") << QString("11.2013") << QStringList{"Černá", "Dvořák"};
        QTest::newRow("stored form of a date") << QString("2014-03") << QStringList{};
        QTest::newRow("empty text") << QString() << QStringList{"Adamová", "Černá", "Dvořák"};
        QTest::newRow("nothing") << QString("Zzz") << QStringList{};
        // clang-format on
    }

    void customerSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        f->addCustomer("1.B", "Adamová", "Šimona");
        const int c = f->addCustomer("3.A", "Černá", "Alena");
        const int d = f->addCustomer("2.C", "Dvořák", "Šimon");
        LibraryFixture::exec("UPDATE zakaznici SET Datum_Naroz = '2013-11-05' WHERE ID_Osoby IN (?, ?)", {c, d});
        f->addMedium("Ahoj");
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            // Typing "x" first makes the typed text a change even when it is empty.
            type(&r, "Edit7", "x");
            type(&r, "Edit7", typed);
            const DBGrid* grid = control<DBGrid>(&r, "DBGrid1");
            QStringList names;
            for (int i = 0; i < grid->model()->rowCount(); ++i)
                names << grid->cellText(i, "Prijmeni");
            QCOMPARE(names, found);
            const bool any = !found.isEmpty();
            // With no match the grid hides and Label7 shows in its place.
            QCOMPARE(grid->isVisible(), any);
            QCOMPARE(control<QWidget>(&r, "Label7")->isVisible(), !any);
            // Without a match the fields and the save, remove and add buttons are disabled, while
            // Button3 and the search box stay usable.
            for (const char* name : {"edPrijmeni", "edJmeno", "edBydliste", "edTrida", "edDatumNarozeni", "edEmail",
                                     "Edit1", "Button1", "Button2", "Button7"})
                QVERIFY2(control<QWidget>(&r, name)->isEnabled() == any, name);
            QVERIFY(control<QWidget>(&r, "Button3")->isEnabled());
            QVERIFY(control<QWidget>(&r, "Edit7")->isEnabled());
            // The first match becomes the current customer.
            if (any) QCOMPARE(edit(&r, "edPrijmeni")->text(), found.first());
        });
        QVERIFY(opened);
        QVERIFY(boxes().take().isEmpty());
    }

    // An empty table still lets its first record be added: the fields and add buttons are enabled,
    // but save and remove are not.
    void emptyTablesTakeTheirFirstRecord()
    {
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            for (const char* name :
                 {"edPrijmeni", "edDatumNarozeni", "Edit1", "Button7", "edNazev", "edCena", "Button8"})
                QVERIFY2(control<QWidget>(&r, name)->isEnabled(), name);
            for (const char* name : {"Button1", "Button2", "Button5", "Button6"})
                QVERIFY2(!control<QWidget>(&r, name)->isEnabled(), name);
            QVERIFY(control<QWidget>(&r, "Label7")->isVisible());
            type(&r, "edPrijmeni", "První");
            type(&r, "edDatumNarozeni", "01.01.2015");
            boxes().answer(true);
            press(&r, "Button7");
            // With one customer listed, removal becomes possible.
            QCOMPARE(gridRows(&r, "DBGrid1"), 1);
            QVERIFY(control<QWidget>(&r, "Button2")->isEnabled());
            // A search that finds nothing in a table that has records disables adding.
            type(&r, "Edit7", "nikdo");
            QVERIFY(!control<QWidget>(&r, "Button7")->isEnabled());

            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(1);
            type(&r, "edNazev", "První kniha");
            type(&r, "edCena", "120");
            boxes().answer(true);
            press(&r, "Button8");
            QCOMPARE(gridRows(&r, "DBGrid2"), 1);
            // On the media page, a search with no match likewise disables adding and the fields.
            type(&r, "Edit8", "nic takového");
            QVERIFY(!control<QWidget>(&r, "Button8")->isEnabled());
            QVERIFY(!control<QWidget>(&r, "edNazev")->isEnabled());
        });
        QVERIFY(opened);
        // Two confirmations, one for each add.
        QCOMPARE(boxes().take().size(), 2);
        QCOMPARE(LibraryFixture::scalar("SELECT Prijmeni FROM zakaznici").toString(), QString("První"));
        QCOMPARE(LibraryFixture::scalar("SELECT Nazev FROM media").toString(), QString("První kniha"));
    }

    // Adds a medium with a price in Czech writing, then edits a destroyed medium; prices are
    // stored as integers of whole Kč.
    void addedAndEditedMedium()
    {
        f->addCustomer("1.A", "Adamová", "Eva");
        const int first = f->addMedium("Ahoj", "Novák", "Kniha", 100);
        // The status "Zničeno" is there to show that an edit does not write it.
        const int gone = f->addMedium("Rozbitá", "Svoboda", "CD", 250, "Zničeno");
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(1);
            type(&r, "edNazev", "Malý princ");
            type(&r, "edAutor", "Saint-Exupéry");
            type(&r, "edDruh", "Kniha");
            type(&r, "edZanr", "pohádka");
            type(&r, "edVydal", "Albatros");
            // A decimal comma: 199,90 is stored as 200.
            type(&r, "edCena", "199,90");
            boxes().answer(true);
            press(&r, "Button8");
            // After the add the first medium is current, not the new one.
            QCOMPARE(labelText(&r, "DBText16"), QString::number(first)); // the first medium, not the new one
            QCOMPARE(gridRows(&r, "DBGrid2"), 3);

            r.Query2.locate("ID_Media", gone);
            QCOMPARE(edit(&r, "edCena")->text(), QString("250"));
            type(&r, "edNazev", "Opravená");
            // Refused with an error before any question, so no answer is queued.
            type(&r, "edCena", "12 EUR"); // another currency is refused
            press(&r, "Button5");
            // A dot between thousands, a decimal comma and the unit: 1299,50 rounds to 1300.
            type(&r, "edCena", "1.299,50 Kč"); // as Czech writes a price: whole Kč
            boxes().answer(true);
            press(&r, "Button5");
        });
        QVERIFY(opened);
        QCOMPARE(
            boxLines(boxes().take()),
            QStringList({boxLine(Kind::Confirmation, "Opravdu chcete vložit médium \"Malý princ\" do databáze?"),
                         boxLine(Kind::Error, "Cena: Formát čísla je chybný!"),
                         boxLine(Kind::Confirmation, "Opravdu chcete provedené změny v položce \"Rozbitá\" uložit?")})
                .join("\n"));
        QSqlQuery q("SELECT Autor, Druh, Zanr, Vydal, Cena, typeof(Cena), Stav FROM media WHERE Nazev = "
                    "'Malý princ'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Saint-Exupéry"));
        QCOMPARE(q.value(3).toString(), QString("Albatros"));
        QCOMPARE(q.value(4).toInt(), 200); // 199,90 in whole Kč, rounded half up
        QCOMPARE(q.value(5).toString(), QString("integer"));
        QCOMPARE(q.value(6).toString(), QString("Nepůjčeno"));
        QCOMPARE(column("media", "Nazev", "ID_Media", gone).toString(), QString("Opravená"));
        QCOMPARE(column("media", "Cena", "ID_Media", gone).toInt(), 1300);
        QCOMPARE(column("media", "Stav", "ID_Media", gone).toString(),
                 QString("Zničeno")); // never written by an edit

        // The price is shown as it is stored, and a whole price stays a whole number.
        desk.open("Button2", [&](TFParametry& r) {
            // Opened again, the last medium is Malý princ.
            r.Query2.last();
            QCOMPARE(labelText(&r, "dbtCena"), QString("200"));
            QCOMPARE(edit(&r, "edCena")->text(), QString("200"));
            // A whole price typed in an edit stays an integer.
            type(&r, "edCena", "150");
            boxes().answer(true);
            press(&r, "Button5");
        });
        boxes().take();
        QCOMPARE(LibraryFixture::scalar("SELECT typeof(Cena) || ':' || Cena FROM media WHERE Nazev = 'Malý princ'")
                     .toString(),
                 QString("integer:150"));
    }

    // Format errors for texts that are not one number in Kč, and range errors for numbers outside
    // 0 to 1000000. Each is tried with Button5, which saves the current medium, and with Button8,
    // which adds one.
    void badPriceWritesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString format = "Cena: Formát čísla je chybný!";
        const QString range = "Cena: Částka musí být od 0 do 1000000 Kč!";
        for (const char* button : {"Button5", "Button8"}) {
            for (const QString& typed : {QString(""), QString("abc"), QString("12 EUR"), QString("1,299"),
                                         QString("12 34"), QString("1.299.5"), QString("inf"), QString("1,2,3")})
                QTest::addRow("%s '%s'", button, qPrintable(typed)) << QString(button) << typed << format;
            for (const char* typed : {"-100", "-0,5", "1000000,01", "99999999999"})
                QTest::addRow("%s '%s'", button, typed) << QString(button) << QString(typed) << range;
        }
    }

    void badPriceWritesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        f->addCustomer("1.A", "Adamová", "Eva");
        f->addMedium("Ahoj");
        f->addMedium("Zdar");
        Desk& desk = openDesk();
        const QStringList before = libraryRows();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(1);
            r.Query2.last();
            type(&r, "edNazev", "Jiný");
            type(&r, "edCena", typed);
            press(&r, button.toLatin1());
            // The focus returns to the price field, the medium stays current and the typed title
            // stays.
            QCOMPARE(r.focusWidget(), edit(&r, "edCena"));
            QCOMPARE(r.Query2.recNo(), 2);
            QCOMPARE(edit(&r, "edNazev")->text(), QString("Jiný"));
        });
        QVERIFY(opened);
        // Only the first box is compared with the row's error column.
        QTEST(boxes().take().value(0).text, "error");
        QCOMPARE(libraryRows(), before);
    }

    // A price is shown as it can be typed back: no thousands separator, the locale's decimal comma. What is
    // shown is accepted again, up to the limit, in whole Kč (a price with decimals from before is rounded).
    void shownPriceIsAccepted_data()
    {
        // The price stored before the window opens, possibly with decimals.
        QTest::addColumn<QVariant>("stored");
        // What the grid, the label and the edit must show.
        QTest::addColumn<QString>("shown");
        // The price written back when only the title is changed.
        QTest::addColumn<int>("saved");
        // clang-format off
        QTest::newRow("decimals over a thousand") << QVariant(2500.5) << QString("2500,5") << 2501;
        // The upper limit itself is accepted.
        QTest::newRow("the limit") << QVariant(1000000) << QString("1000000") << 1000000;
        QTest::newRow("nothing") << QVariant(0) << QString("0") << 0;
        // clang-format on
    }

    // Button13 opens the window at the desk's current medium. Only the title is changed, so the
    // shown price is sent back as it stands.
    void shownPriceIsAccepted()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        f->addCustomer("1.A", "Adamová", "Eva");
        const int m = f->addMedium("Drahá", "Autor", "Kniha", stored);
        Desk& desk = openDesk();
        QVERIFY(desk.window->Query2.locate("ID_Media", m));
        QVERIFY(desk.open("Button13", [&](TFParametry& r) {
            // Grid row 0 holds the only medium.
            QCOMPARE(control<DBGrid>(&r, "DBGrid2")->cellText(0, "Cena"), shown);
            QCOMPARE(::labelText(&r, "dbtCena"), shown);
            QCOMPARE(edit(&r, "edCena")->text(), shown);
            type(&r, "edNazev", "Dražší");
            boxes().answer(true);
            press(&r, "Button5");
        }));
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Confirmation, "Opravdu chcete provedené změny v položce \"Drahá\" uložit?"));
        QCOMPARE(column("media", "Nazev", "ID_Media", m).toString(), QString("Dražší"));
        QTEST(column("media", "Cena", "ID_Media", m).toInt(), "saved");
    }

    // The status is written after the window read its list. A lent medium is refused without a
    // question; the others ask and are removed only on yes.
    void mediumRemoval_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("removed");
        // clang-format off
        QTest::newRow("lent") << QString("Vypůjčeno") << false << false;
        QTest::newRow("available") << QString("Nepůjčeno") << true << true;
        QTest::newRow("destroyed") << QString("Zničeno") << true << true;
        QTest::newRow("cancelled") << QString("Nepůjčeno") << false << false;
        // clang-format on
    }

    void mediumRemoval()
    {
        QFETCH(QString, status);
        QFETCH(bool, answer);
        QFETCH(bool, removed);
        const int who = f->addCustomer("1.A", "Adamová", "Eva");
        f->addMedium("Ahoj");
        f->addMedium("Bobo");
        // The question quotes this title, quotes included, as it is.
        const int m = f->addMedium("Cesta \"domů\"", "Autor", "Kniha", 100, "Nepůjčeno");
        // A finished loan gives the medium a history row that must outlive it.
        f->addLoan(who, m, QDate(2026, 11, 1), QDate(2026, 11, 15), "OK", QDate(2026, 11, 10), 0);
        Desk& desk = openDesk();
        QStringList before;
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(1);
            // "o" matches all three titles.
            type(&r, "Edit8", "o"); // all three listed
            r.Query2.locate("ID_Media", m);
            // The status changed after the list was read: the removal looks at the stored row.
            LibraryFixture::exec("UPDATE media SET Stav = ? WHERE ID_Media = ?", {status, m});
            before = libraryRows();
            // A lent medium asks nothing, so no answer is queued.
            if (status != "Vypůjčeno") boxes().answer(answer);
            press(&r, "Button6");
            // Refused, cancelled or done: the list is reloaded, the first medium current, the search kept.
            QCOMPARE(r.Query2.recNo(), 1);
            QCOMPARE(edit(&r, "edNazev")->text(), QString("Ahoj"));
            QCOMPARE(edit(&r, "Edit8")->text(), QString("o"));
        });
        QVERIFY(opened);
        const QString question =
            boxLine(Kind::Confirmation, "Opravdu chcete vyřadit položku \"Cesta \"domů\"\" z databáze medií?");
        QCOMPARE(boxLines(boxes().take()),
                 status == "Vypůjčeno" ? boxLine(Kind::Error, "Medium je momentálně zapůjčeno") : question);
        if (removed) {
            QVERIFY(!column("media", "ID_Media", "ID_Media", m).isValid());
            // The finished loan stays in the history.
            QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM historie WHERE ID_Media = ?", {m}).toInt(), 1);
        } else {
            QCOMPARE(libraryRows(), before);
        }
    }

    // Media match by title, author, kind, genre, publisher or price, in any letter case. The genre
    // and publisher searches find all three named media.
    void mediaSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // clang-format off
        QTest::newRow("title") << QString("PŘÍ") << QStringList{"Příběh"};
        QTest::newRow("author") << QString("čap") << QStringList{"Příběh", "Válka"};
        QTest::newRow("kind") << QString("dvd") << QStringList{"Film"};
        QTest::newRow("genre") << QString("pohád") << QStringList{"Příběh", "Válka", "Film"};
        QTest::newRow("publisher") << QString("albat") << QStringList{"Příběh", "Válka", "Film"};
        QTest::newRow("price") << QString("175") << QStringList{"Válka"};
        // The row with no searched values shows, with an empty title, only in the full list.
        QTest::newRow("empty text lists all") << QString() << QStringList{"Příběh", "Válka", "Film", ""};
        QTest::newRow("nothing") << QString("zzz") << QStringList{};
        // clang-format on
    }

    void mediaSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        f->addCustomer("1.A", "Adamová", "Eva");
        f->addMedium("Příběh", "Karel Čapek", "Kniha", 100);
        f->addMedium("Válka", "Čapek", "Kniha", 175);
        f->addMedium("Film", "Novák", "DVD", 300, "Vypůjčeno");
        LibraryFixture::exec("INSERT INTO media (Stav) VALUES ('Nepůjčeno')"); // all searched columns empty
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            // Button2 opens on the customers page, so the media page is chosen explicitly.
            QCOMPARE(currentTab(r), QString("TabSheet1"));
            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(1);
            // Typing "x" first makes the empty text a change.
            type(&r, "Edit8", "x");
            type(&r, "Edit8", typed);
            const DBGrid* grid = control<DBGrid>(&r, "DBGrid2");
            QStringList titles;
            for (int i = 0; i < grid->model()->rowCount(); ++i)
                titles << grid->cellText(i, "Nazev");
            QCOMPARE(titles, found);
            const bool any = !found.isEmpty();
            QCOMPARE(grid->isVisible(), any);
            // Label14 shows in place of an empty grid.
            QCOMPARE(control<QWidget>(&r, "Label14")->isVisible(), !any);
            for (const char* name :
                 {"edNazev", "edAutor", "edDruh", "edZanr", "edVydal", "edCena", "Button5", "Button6", "Button8"})
                QVERIFY2(control<QWidget>(&r, name)->isEnabled() == any, name);
            // Button10 and the search box stay enabled.
            QVERIFY(control<QWidget>(&r, "Button10")->isEnabled());
            QVERIFY(control<QWidget>(&r, "Edit8")->isEnabled());
        });
        QVERIFY(opened);
        QVERIFY(boxes().take().isEmpty());
    }

    // A price with decimals shows with the locale's decimal comma and no group separator; a search finds
    // it as shown and as stored.
    void priceSearchedAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("price");
        // clang-format off
        QTest::newRow("as shown") << QString("199,9") << QString("Kalendář") << QString("199,9");
        QTest::newRow("as stored") << QString("199.9") << QString("Kalendář") << QString("199,9");
        QTest::newRow("decimals only") << QString(",9") << QString("Kalendář") << QString("199,9");
        QTest::newRow("over a thousand as shown") << QString("2500,5") << QString("Atlas") << QString("2500,5");
        QTest::newRow("over a thousand as stored") << QString("2500.5") << QString("Atlas") << QString("2500,5");
        // "150" matches only the whole price, not the other prices.
        QTest::newRow("whole price") << QString("150") << QString("Příběh") << QString("150");
        // clang-format on
    }
    void priceSearchedAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QFETCH(QString, price);
        f->addCustomer("1.A", "Adamová", "Eva");
        f->addMedium("Příběh", "Karel Čapek", "Kniha", 150);
        f->addMedium("Kalendář", "Josef Lada", "Kniha", 199.9);
        f->addMedium("Atlas", "Josef Lada", "Kniha", 2500.5);
        Desk& desk = openDesk();
        const bool opened = desk.open("Button2", [&](TFParametry& r) {
            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(1);
            type(&r, "Edit8", typed);
            const DBGrid* grid = control<DBGrid>(&r, "DBGrid2");
            // Exactly one medium matches each text.
            QCOMPARE(grid->model()->rowCount(), 1);
            QCOMPARE(grid->cellText(0, "Nazev"), found);
            QCOMPARE(grid->cellText(0, "Cena"), price);
            QCOMPARE(edit(&r, "edCena")->text(), price);
        });
        QVERIFY(opened);
        QVERIFY(boxes().take().isEmpty());
    }

    // Each desk button opens the records window at its own record: Button12 at the current
    // customer, Button13 at the current medium, and Button14 at the medium of the current loan.
    // Button2 then reopens in the mode the last of them set.
    void detailOpeningsLandOnTheirRecord()
    {
        f->addCustomer("1.A", "Adamová", "Eva");
        const int who = f->addCustomer("2.B", "Beneš", "Jan");
        f->addMedium("Ahoj");
        const int free = f->addMedium("Bobo");
        const int lent = f->addMedium("Cesta", "Autor", "Kniha", 100, "Vypůjčeno");
        f->addLoan(who, lent, QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        Desk& desk = openDesk();
        TFHlavni& w = *desk.window;
        // Page, shown ID and name of the current record, e.g. "TabSheet1 1 Adamová".
        const auto seen = [](TFParametry& r) {
            return currentTab(r) + " " +
                   (currentTab(r) == "TabSheet1" ? labelText(&r, "DBText8") + " " + edit(&r, "edPrijmeni")->text()
                                                 : labelText(&r, "DBText16") + " " + edit(&r, "edNazev")->text());
        };
        QString landed;
        const auto look = [&](TFParametry& r) { landed = seen(r); };

        // Before any detail opening the toolbar opens the customers tab at the first customer.
        QVERIFY(desk.open("Button2", look));
        // The first customer of a fresh library has ID 1.
        QCOMPARE(landed, QString("TabSheet1 1 Adamová"));

        QVERIFY(w.Query1.locate("ID_Osoby", who));
        QVERIFY(desk.open("Button12", look));
        QCOMPARE(landed, QString("TabSheet1 %1 Beneš").arg(who));
        // Button12 sets the desk's mode to "Zakaznici".
        QCOMPARE(w.RezimPodrobnosti, QString("Zakaznici"));
        QVERIFY(desk.open("Button2", look)); // the mode stays: the same customer again
        QCOMPARE(landed, QString("TabSheet1 %1 Beneš").arg(who));

        QVERIFY(w.Query2.locate("ID_Media", free));
        QVERIFY(desk.open("Button13", look));
        QCOMPARE(landed, QString("TabSheet2 %1 Bobo").arg(free));
        QVERIFY(desk.open("Button2", look));
        QCOMPARE(landed, QString("TabSheet2 %1 Bobo").arg(free));

        QCOMPARE(w.Query1.integer("ID_Osoby"), who); // closing the window kept the desk at its customer
        QVERIFY(w.Query3.locate("ID_Media", lent));
        QVERIFY(desk.open("Button14", look));
        QCOMPARE(landed, QString("TabSheet2 %1 Cesta").arg(lent));
        // Button14 records its own mode and the medium's ID.
        QCOMPARE(w.RezimPodrobnosti, QString("Button14"));
        QCOMPARE(w.IdPodrobnosti, lent);
        QVERIFY(desk.open("Button2", look));
        QCOMPARE(landed, QString("TabSheet2 %1 Cesta").arg(lent));

        // The medium has since gone: the first medium is current, without a message.
        LibraryFixture::exec("DELETE FROM media WHERE ID_Media = ?", {lent});
        QVERIFY(desk.open("Button2", look));
        QCOMPARE(landed, QString("TabSheet2 1 Ahoj"));
        // The debtors' mode is no mode: the tab the toolbar chose, the first record.
        w.RezimPodrobnosti = "Podrobnosti";
        QVERIFY(desk.open("Button2", look));
        QCOMPARE(landed, QString("TabSheet1 1 Adamová"));
        // None of these openings showed a message.
        QVERIFY(boxes().take().isEmpty());
    }

    // When the window closes, the desk's lists show the data as it is now, each matching its search box,
    // and the desk is back at the customer and the medium it was at: the next lend goes to them.
    void closingRefreshesTheDesksListsInPlace()
    {
        f->addCustomer("1.A", "Adámek", "Petr");
        const int novak = f->addCustomer("2.B", "Novák", "Jan");
        const int removed = f->addMedium("Malý princ");
        f->addMedium("Malá mořská víla");
        const int chosen = f->addMedium("Malované pohádky");
        f->addMedium("Ostrov");
        Desk& desk = openDesk();
        TFHlavni& w = *desk.window;
        // The desk's customer search "nov" leaves only Novák.
        type(&w, "Edit1", "nov");
        QCOMPARE(w.Query1.integer("ID_Osoby"), novak);
        // "mal" lists three media; the chosen one is third among them.
        type(&w, "Edit3", "mal");
        QCOMPARE(w.Query2.recordCount(), 3);
        QVERIFY(w.Query2.locate("ID_Media", chosen));
        // Inside the window, one listed medium is removed and a customer is added whose surname
        // also matches "nov".
        QVERIFY(desk.open("Button13", [&](TFParametry& r) {
            QVERIFY(r.Query2.locate("ID_Media", removed));
            boxes().answer(true);
            press(&r, "Button6");
            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(0);
            type(&r, "edPrijmeni", "Nováková");
            type(&r, "edDatumNarozeni", "05.05.2015");
            boxes().answer(true);
            press(&r, "Button7");
        }));
        QCOMPARE(boxes().take().size(), 2);
        QCOMPARE(edit(&w, "Edit1")->text(), QString("nov"));
        // Nováková matches the kept search as well.
        QCOMPARE(w.Query1.recordCount(), 2); // Novák and the new Nováková
        QCOMPARE(w.Query1.integer("ID_Osoby"), novak);
        QCOMPARE(edit(&w, "Edit3")->text(), QString("mal"));
        QCOMPARE(w.Query2.recordCount(), 2); // the removed medium is no longer offered
        QCOMPARE(w.Query2.integer("ID_Media"), chosen);
        // With the removed medium gone, the chosen one is now second.
        QCOMPARE(w.Query2.recNo(), 2);

        boxes().answer(true);
        // Button8 on the desk lends, and the loan goes to the customer and medium the desk was at.
        press(&w, "Button8");
        QCOMPARE(boxes().take().size(), 1);
        QCOMPARE(LibraryFixture::scalar("SELECT ID_Osoby || '/' || ID_Media FROM historie").toString(),
                 QString("%1/%2").arg(novak).arg(chosen));
    }

    // A new, empty library: what the records window adds can be lent as soon as it closes.
    void whatTheRecordsAddCanBeLentAtOnce()
    {
        Desk& desk = openDesk();
        TFHlavni& w = *desk.window;
        // Label14 shows while the library has no customer.
        QVERIFY(!control<QWidget>(&w, "Label14")->isHidden()); // "Záznam nenalezen": nobody yet
        QVERIFY(desk.open("Button2", [&](TFParametry& r) {
            type(&r, "edPrijmeni", "První");
            type(&r, "edDatumNarozeni", "01.09.2015");
            boxes().answer(true);
            press(&r, "Button7");
            control<QTabWidget>(&r, "Parametry")->setCurrentIndex(1);
            type(&r, "edNazev", "První kniha");
            type(&r, "edCena", "120");
            boxes().answer(true);
            press(&r, "Button8");
        }));
        QCOMPARE(boxes().take().size(), 2);
        QCOMPARE(w.Query1.text("Prijmeni"), QString("První"));
        QCOMPARE(w.Query2.text("Nazev"), QString("První kniha"));
        // After the close the lend controls are ready: Label11 is hidden, DBGrid3 is shown and
        // Button8 is enabled.
        QVERIFY(control<QWidget>(&w, "Label11")->isHidden());
        QVERIFY(!control<QWidget>(&w, "DBGrid3")->isHidden());
        QVERIFY(control<QWidget>(&w, "Button8")->isEnabled());
        boxes().answer(true);
        press(&w, "Button8");
        QCOMPARE(boxes().take().size(), 1);
        // The lend marks the medium as lent, and the loans list shows it.
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM media").toString(), QString("Vypůjčeno"));
        QCOMPARE(w.Query3.recordCount(), 1);
    }
};

QTEST_MAIN(TestRecords)
#include "test_records.moc"
