// The tab "Půjčit": the media list and its search, the unpaid-debt block and the lend.
#include "data/base/dates.h"
#include "support/desk.h"
#include "support/gui_test.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Each test gets a fresh library and a started desk from init, and cleanup releases them.
class TestLendingTab : public GuiTest {
    Q_OBJECT

    std::unique_ptr<ReadyLibrary> lib;
    std::unique_ptr<TFHlavni> w;
    // IDs of the rows init adds, so tests can find or check those rows.
    int pupil = 0, ostrov = 0, lent = 0, broken = 0, cd = 0;

    QWidget* c(const char* name) { return control<QWidget>(w.get(), name); }
    // isHidden follows the widget's own show and hide, so it works even when the widget's tab page
    // is not on screen.
    bool shown(const char* name) { return !c(name)->isHidden(); }
    QPushButton* lendButton() { return control<QPushButton>(w.get(), "Button8"); }
    // Each lend adds one row to historie, so the row count is the number of loans written.
    int loans() { return LibraryFixture::scalar("SELECT count(*) FROM historie").toInt(); }

  private slots:
    void init()
    {
        GuiTest::init();
        // The tests take 16.12.2026 as today: the loan's Datum_Pujc and the date error both show
        // it.
        lib = std::make_unique<ReadyLibrary>(ReadyLibraryFiles{.lastRun = QDate(2026, 12, 15)});
        pupil = lib->addCustomer("1.A", "Novák", "Jan");
        ostrov = lib->addMedium("Ostrov pokladů", "Stevenson", "Kniha", 150);
        // Of the four media only Ostrov and the CD are "Nepůjčeno", so the lending list starts
        // with 2.
        lent = lib->addMedium("Babička", "Němcová", "Kniha", 120, "Vypůjčeno");
        broken = lib->addMedium("Zničená kniha", "Neznámý", "Kniha", 80, "Zničeno");
        cd = lib->addMedium("Písničky", "Žáček", "CD", 199.9);
        w = std::make_unique<TFHlavni>();
        startDesk(*w);
    }
    void cleanup()
    {
        w.reset();
        lib.reset();
        GuiTest::cleanup();
    }

    void listsAvailableMediaAndFollowsTheirStatus()
    {
        QCOMPARE(w->Query2.recordCount(), 2);
        QCOMPARE(control<QLabel>(w.get(), "Label12")->text(), QString("Záznam č.:/Záznamů celkem: 1/2"));
        QVERIFY(lendButton()->isEnabled());
        // The box adds media in any status, and the lend button follows the status of the current
        // row.
        control<QCheckBox>(w.get(), "CheckBox2")->click(); // lent and destroyed media too
        QCOMPARE(w->Query2.recordCount(), 4);
        for (int row = 1; row <= 4; ++row) {
            w->Query2.moveTo(row);
            QCOMPARE(lendButton()->isEnabled(), w->Query2.text("Stav") == "Nepůjčeno");
        }
        // The loop leaves the cursor on the last of the four rows.
        QCOMPARE(control<QLabel>(w.get(), "Label12")->text(), QString("Záznam č.:/Záznamů celkem: 4/4"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        // clang-format off
        QTest::newRow("title, any case") << "OSTROV" << 1;
        QTest::newRow("author with diacritics") << "žáč" << 1;
        QTest::newRow("kind") << "cd" << 1;
        QTest::newRow("genre") << "pohád" << 2;
        QTest::newRow("price") << "150" << 1;
        QTest::newRow("decimal price by its text") << "199.9" << 1;
        // A typed quote finds nothing and does not break the search.
        QTest::newRow("quote") << "o'" << 0;
        QTest::newRow("wildcard typed") << "%" << 2;
        // clang-format on
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);
        control<QLineEdit>(w.get(), "Edit3")->setText(typed);
        QCOMPARE(w->Query2.recordCount(), found);
        // The "nothing found" label and the grid take turns: exactly one of them is shown.
        QCOMPARE(shown("Label11"), found == 0);
        QCOMPARE(shown("DBGrid3"), found > 0);
        QVERIFY(c("Edit3")->isEnabled()); // the search can be corrected
        QCOMPARE(lendButton()->isEnabled(), found > 0);
    }

    void lendWritesTheLoanAndShowsItOnTheReturningTab()
    {
        auto* picker = control<QDateEdit>(w.get(), "DTP1");
        picker->setDate(QDate(2026, 12, 23));
        // Only the date is compared, so a late hour does not push the due date.
        picker->setTime(QTime(23, 59)); // a time of day plays no part
        QVERIFY(w->Query2.locate("ID_Media", ostrov));
        boxes().answer(true);
        lendButton()->click();
        QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete medium půjčit?"));
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM media WHERE ID_Media = ?", {ostrov}).toString(),
                 QString("Vypůjčeno"));
        // The due date is stored as ISO text, while the returning tab shows it as dd.MM.yyyy.
        QCOMPARE(LibraryFixture::scalar("SELECT Ma_Vratit FROM historie").toString(), QString("2026-12-23"));
        QCOMPARE(LibraryFixture::scalar("SELECT Datum_Pujc FROM historie").toString(), QString("2026-12-16"));
        QCOMPARE(LibraryFixture::scalar("SELECT ID_Osoby FROM historie").toInt(), pupil);
        QVERIFY(LibraryFixture::scalar("SELECT Pokuta FROM historie").isNull());
        QVERIFY(LibraryFixture::scalar("SELECT Datum_Vrac FROM historie").isNull());
        // The lent medium is no longer "Nepůjčeno", so it drops out of the list.
        QCOMPARE(w->Query2.recordCount(), 1); // it left the list of available media
        QCOMPARE(w->Query3.recordCount(), 1);
        QCOMPARE(w->Query3.text("Stav"), QString("Vypůjčeno"));
        QCOMPARE(w->Query3.text("Ma_Vratit"), QString("23.12.2026"));
        QVERIFY(c("btnVrat")->isEnabled());
        QCOMPARE(picker->date(), QDate(2026, 12, 23)); // the chosen date stays for the next lend
    }

    void lendDateChecksAndCancel()
    {
        auto* picker = control<QDateEdit>(w.get(), "DTP1");
        picker->setDate(QDate(2026, 12, 15));
        boxes().answer(true);
        lendButton()->click();
        const auto error = boxes().take();
        QCOMPARE(error.value(0).kind, msg::Kind::Error);
        // Yesterday is refused with an error, and nothing is written.
        QCOMPARE(error.value(0).text, QString("Položka \"Zapůjčit do\" sesmí být menší, než dnešní datum 16.12.2026"));
        // After the refusal the picker is moved to 30.12.2026, 14 days past today.
        QCOMPARE(picker->date(), QDate(2026, 12, 30));
        QCOMPARE(loans(), 0);

        picker->setDate(QDate(2026, 12, 16)); // today is accepted; Cancel writes nothing
        boxes().answer(false);
        lendButton()->click();
        QCOMPARE(boxes().take().value(0).kind, msg::Kind::Confirmation);
        QCOMPARE(loans(), 0);
        // The one lent medium is still Babička from init.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media WHERE Stav = 'Vypůjčeno'").toInt(), 1);

        boxes().answer(true);
        lendButton()->click();
        QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete medium půjčit?"));
        QCOMPARE(loans(), 1);
        QCOMPARE(LibraryFixture::scalar("SELECT Ma_Vratit FROM historie").toString(), QString("2026-12-16"));
    }

    void lendingTheLastAvailableMediumEmptiesTheList()
    {
        // Each lend takes the current row, which is still available, so two lends empty the list.
        for (int i = 0; i < 2; ++i) {
            boxes().answer(true);
            lendButton()->click();
            QCOMPARE(boxLines(boxes().take()), boxLine(msg::Kind::Confirmation, "Opravdu chcete medium půjčit?"));
        }
        QCOMPARE(w->Query2.recordCount(), 0);
        QVERIFY(shown("Label11"));
        QVERIFY(!shown("DBGrid3"));
        // Unlike a search that finds nothing, an empty list also disables the search field.
        QVERIFY(!c("Edit3")->isEnabled());
        QVERIFY(!lendButton()->isEnabled());
        QCOMPARE(w->Query3.recordCount(), 2);
    }

    void aFailingLendWritesNothing()
    {
        // The medium's update fails after the loan was inserted: neither stays.
        LibraryFixture::exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON media BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        // The first answer is for the question and the second for the error box.
        boxes().answer(true);
        boxes().answer(true);
        lendButton()->click();
        const auto shownBoxes = boxes().take();
        QCOMPARE(shownBoxes.value(1).kind, msg::Kind::Error);
        QVERIFY2(shownBoxes.value(1).text.contains("disk full"), qPrintable(shownBoxes.value(1).text));
        // No loan stays, so the loan's insert was undone along with the failed update.
        QCOMPARE(loans(), 0);
    }

    // The list was read before the data changed behind it: the lend checks again inside its transaction,
    // writes nothing, names what changed and reads the lists again.
    void lendRechecksWhatChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("medium removed") << "DELETE FROM media WHERE Nazev = 'Ostrov pokladů'" << "Médium \"Ostrov pokladů\" už v databázi není.";
        QTest::newRow("medium lent") << "UPDATE media SET Stav = 'Vypůjčeno' WHERE Nazev = 'Ostrov pokladů'" << "Médium \"Ostrov pokladů\" už není k dispozici (stav \"Vypůjčeno\").";
        QTest::newRow("medium destroyed") << "UPDATE media SET Stav = 'Zničeno' WHERE Nazev = 'Ostrov pokladů'" << "Médium \"Ostrov pokladů\" už není k dispozici (stav \"Zničeno\").";
        QTest::newRow("customer removed") << "DELETE FROM zakaznici" << "Zákazník \"Novák Jan\" už v databázi není.";
        QTest::newRow("customer owes") << "UPDATE zakaznici SET Dluhy = 5" << "Zákazník \"Novák Jan\" má nesplacené dluhy (5 Kč).";
        // clang-format on
    }
    void lendRechecksWhatChangedMeanwhile()
    {
        QFETCH(QString, change);
        QVERIFY(w->Query2.locate("ID_Media", ostrov));
        LibraryFixture::exec(change);
        // Read after the change, so the check below proves the failed lend did not touch the
        // medium.
        const QString mediumBefore =
            LibraryFixture::scalar("SELECT Stav FROM media WHERE ID_Media = ?", {ostrov}).toString();
        boxes().answer(true); // the question
        boxes().answer(true); // the error
        lendButton()->click();
        const auto shownBoxes = boxes().take();
        QCOMPARE(shownBoxes.size(), 2);
        QCOMPARE(shownBoxes[1].kind, msg::Kind::Error);
        QTEST(shownBoxes[1].text, "error");
        QCOMPARE(loans(), 0);
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM media WHERE ID_Media = ?", {ostrov}).toString(),
                 mediumBefore);
        // The lists as the data is now: the medium is no longer offered, a customer who owes cannot borrow.
        const bool customerGone = change.startsWith("DELETE FROM zakaznici");
        // Label14 marks a customer missing from the database, and it is shown only for that row.
        QCOMPARE(shown("Label14"), customerGone);
        // Every row that changes media leaves Ostrov out of the list read again.
        if (change.contains("media")) QVERIFY(!w->Query2.locate("ID_Media", ostrov));
        QCOMPARE(shown("Label5"), change.contains("Dluhy"));
        // The button stays enabled when only the medium changed, because the other available
        // medium is still current.
        QCOMPARE(lendButton()->isEnabled(), !customerGone && !change.contains("Dluhy"));
    }

    void debtBlocksLendingUntilPaid()
    {
        LibraryFixture::exec("UPDATE zakaznici SET Dluhy = 1");
        // Typing into the customer search reads the customer again, now with the debt.
        control<QLineEdit>(w.get(), "Edit1")->setText("nov"); // reload the customer
        QVERIFY(shown("Label5"));
        QCOMPARE(control<QLabel>(w.get(), "Label5")->text(), QString("Zákazník nemá splaceny dluhy"));
        QVERIFY(!shown("DBGrid3"));
        // While the debt is unpaid, every control of the lend is disabled: the button, date,
        // counter, filter, search, navigator and Button13.
        for (const char* off : {"Button8", "DTP1", "Label12", "CheckBox2", "Edit3", "DBNavigator2", "Button13"})
            QVERIFY2(!c(off)->isEnabled(), off);
        boxes().answer(true);
        // Paying clears the debt and enables lending again without another search.
        control<QPushButton>(w.get(), "Button7")->click(); // pays the 1 Kč
        QCOMPARE(boxes().take().value(0).text, QString("Opravdu uhradil dluh 1 Kč?"));
        QVERIFY(!shown("Label5"));
        QVERIFY(shown("DBGrid3"));
        QVERIFY(lendButton()->isEnabled());
    }
};

QTEST_MAIN(TestLendingTab)
#include "test_lending_tab.moc"
