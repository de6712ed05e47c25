// The codes of media and pupils' cards and the ISBNs: the schema step that gives every row its code, the codes
// of new rows, their uniqueness across both tables, and the records window that shows, edits and searches them.
#include "data/base/errors.h"
#include "data/base/isbn.h"
#include "data/db/database.h"
#include "data/db/query.h"
#include "data/db/schema.h"
#include "data/db/searches.h"
#include "data/lending/codes.h"
#include "data/library/backups.h"
#include "records/records_window.h"
#include "support/desk.h"
#include "support/gui_test.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

QVariant value(const QString& sql, const QVariantList& params = {})
{
    return LibraryFixture::scalar(sql, params);
}

// Every code and ISBN of both tables, as "table key code isbn" lines: what an edit that is refused leaves.
QStringList codes()
{
    return value("SELECT group_concat(line, '|') FROM (SELECT 'z ' || ID_Osoby || ' ' || ifnull(Kod, '-') AS line"
                 " FROM zakaznici UNION ALL SELECT 'm ' || ID_Media || ' ' || ifnull(Kod, '-') || ' ' ||"
                 " ifnull(ISBN, '-') FROM media)")
        .toString()
        .split('|');
}

// Runs a statement of another program's kind on the library: the refusal's text, empty when it ran.
QString refusal(const QString& sql)
{
    try {
        eachRow(sql);
        return {};
    } catch (const DbError& e) {
        return e.message();
    }
}

} // namespace

class TestCodes : public GuiTest {
    Q_OBJECT

    std::unique_ptr<LibraryFixture> lib;
    std::unique_ptr<Query> qrUpravy;
    std::unique_ptr<TFParametry> records;
    int novak = 0, svobodova = 0, ostrov = 0, babicka = 0;

    // The records window on the tab of that index (0 customers, 1 media), at the record with that key.
    void openRecords(int tab, int id)
    {
        records.reset();
        qrUpravy = std::make_unique<Query>();
        records = std::make_unique<TFParametry>(QString(), 0, *qrUpravy);
        records->show();
        control<QTabWidget>(records.get(), "Parametry")->setCurrentIndex(tab);
        QVERIFY(tab == 0 ? records->Query1.locate("ID_Osoby", id) : records->Query2.locate("ID_Media", id));
    }
    QLineEdit* field(const char* name) { return control<QLineEdit>(records.get(), name); }
    // Presses a button that asks first, and answers OK.
    void pressConfirmed(const char* button)
    {
        boxes().answer(true);
        press(records.get(), button);
    }

  private slots:
    void init()
    {
        GuiTest::init();
        lib = std::make_unique<LibraryFixture>();
        novak = lib->addCustomer("1.A", "Novák", "Jan");
        svobodova = lib->addCustomer("2.B", "Svobodová", "Eva");
        ostrov = lib->addMedium("Ostrov pokladů");
        babicka = lib->addMedium("Babička");
    }
    void cleanup()
    {
        records.reset();
        qrUpravy.reset();
        lib.reset();
        GuiTest::cleanup();
    }

    void isbns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");    // the 13 digits; empty when the text is no ISBN
        QTest::addColumn<QString>("problem"); // part of the refusal
        // clang-format off
        QTest::newRow("ISBN-13 with hyphens") << "978-0-306-40615-7" << "9780306406157" << "";
        QTest::newRow("ISBN-13 with spaces") << "978 80 7203 123 8" << "9788072031238" << "";
        QTest::newRow("ISBN-10 kept as 13") << "0-306-40615-2" << "9780306406157" << "";
        QTest::newRow("ISBN-10 ending x") << "80-01-00001-x" << "9788001000014" << "";
        QTest::newRow("ISBN-10 wrong check digit") << "0-306-40615-3" << "" << "nemá správnou kontrolní číslici";
        QTest::newRow("ISBN-13 wrong check digit") << "9780306406158" << "" << "nemá správnou kontrolní číslici";
        QTest::newRow("13 digits, not a book") << "1234567890128" << "" << "začíná číslicemi 978 nebo 979";
        QTest::newRow("too short") << "80-7203" << "" << "má 10 číslic";
        QTest::newRow("letters") << "ISBN-ABC" << "" << "má 10 číslic";
        // clang-format on
    }
    void isbns()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, problem);
        QCOMPARE(isbn13(typed).value_or(QString()), kept);
        QVERIFY2(isbnProblem(typed).contains(problem), qPrintable(isbnProblem(typed)));
        QCOMPARE(isbnProblem(typed).isEmpty(), problem.isEmpty());
    }

    void scannerTextsAndKeys()
    {
        // A scanner for an English keyboard on a Czech desktop.
        QCOMPARE(fromCzechLayout("+ěščřžýáíé"), QString("1234567890"));
        QCOMPARE(fromCzechLayout("Yééé+ěš"), QString("Z000123"));
        QCOMPARE(fromCzechLayout("yzYZ-A"), QString("zyZY-A"));
        // One key for a code with or without its leading zeros, in either case.
        QCOMPARE(codeKey("000457"), QString("457"));
        QCOMPARE(codeKey("z000123"), QString("Z000123"));
        QCOMPARE(codeKey("č12"), QString("č12")); // as the engine's upper() leaves it
    }

    // The step from the version before it: every existing row gets its default code, all of them unique.
    void stepGivesEveryRowItsCode()
    {
        makeLibraryOfVersion(schemaVersionAfter("kódy médií a průkazů") - 1);
        for (int i = 1; i <= 12; ++i)
            lib->exec("INSERT INTO media (Nazev, Stav) VALUES (?, 'Nepůjčeno')", {QString("Titul %1").arg(i)});
        lib->exec("DELETE FROM media WHERE ID_Media = 4"); // a gap in the numbers
        for (int i = 1; i <= 3; ++i)
            lib->exec("INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Dluhy) VALUES ('1.A', ?, 'Jan', 0)",
                      {QString("Žák %1").arg(i)});
        closeDatabase();
        openLibrary();

        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QCOMPARE(value("SELECT group_concat(Kod, ',') FROM (SELECT Kod FROM media ORDER BY ID_Media)").toString(),
                 QString("1,2,3,5,6,7,8,9,10,11,12"));
        QCOMPARE(value("SELECT group_concat(Kod, ',') FROM (SELECT Kod FROM zakaznici ORDER BY ID_Osoby)").toString(),
                 QString("Z000001,Z000002,Z000003"));
        QCOMPARE(value("SELECT count(DISTINCT upper(ltrim(Kod, '0'))) FROM (SELECT Kod FROM media UNION ALL SELECT Kod"
                       " FROM zakaznici)")
                     .toInt(),
                 14);
        QVERIFY(value("SELECT count(*) FROM media WHERE ISBN IS NOT NULL").toInt() == 0);
        // The searches find the rows by their codes.
        Query found;
        mediaSearch(found, "11", false);
        found.open();
        QCOMPARE(found.recordCount(), 1);
        customerSearch(found, "z000002");
        found.open();
        QCOMPARE(found.text("Prijmeni"), QString("Žák 2"));
    }

    void newRowsGetTheirOwnCodes()
    {
        QCOMPARE(value("SELECT Kod FROM zakaznici WHERE ID_Osoby = ?", {svobodova}).toString(), QString("Z000002"));
        QCOMPARE(value("SELECT Kod FROM media WHERE ID_Media = ?", {babicka}).toString(), QString("2"));
        // A code given by hand that a later default would be: the new row takes the other form of its number.
        lib->exec("UPDATE media SET Kod = '0003' WHERE ID_Media = ?", {ostrov});
        lib->exec("UPDATE media SET Kod = 'Z000003' WHERE ID_Media = ?", {babicka});
        QCOMPARE(value("SELECT Kod FROM media WHERE ID_Media = ?", {lib->addMedium("Třetí")}).toString(),
                 QString("M3"));
        QCOMPARE(
            value("SELECT Kod FROM zakaznici WHERE ID_Osoby = ?", {lib->addCustomer("1.A", "Třetí", "Jan")}).toString(),
            QString("ZZ000003"));
        // One code means one row, whatever program writes: within a table (leading zeros and case aside) and
        // across the two.
        QVERIFY(!refusal("UPDATE media SET Kod = '3' WHERE ID_Media = 3").isEmpty());
        QVERIFY(!refusal("UPDATE zakaznici SET Kod = 'zz000003' WHERE ID_Osoby = 1").isEmpty());
        QVERIFY2(refusal("UPDATE zakaznici SET Kod = '3' WHERE ID_Osoby = 1").contains("kód už patří jinému záznamu"),
                 qPrintable(refusal("UPDATE zakaznici SET Kod = '3' WHERE ID_Osoby = 1")));
        QVERIFY(!refusal("INSERT INTO media (Nazev, Kod) VALUES ('X', 'Z000001')").isEmpty());
        QVERIFY(refusal("UPDATE zakaznici SET Kod = 'K-7' WHERE ID_Osoby = 1").isEmpty());
    }

    void editedCodeIsRefusedNamingItsHolder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        // clang-format off
        QTest::newRow("medium given a pupil's card") << 1 << "z000001" << "Kód Z000001 už má žák Novák Jan (1.A).";
        QTest::newRow("medium given another's code") << 1 << "2" << "Kód 2 už má médium \"Babička\" (ID 2).";
        QTest::newRow("the same with leading zeros") << 1 << "0002" << "Kód 2 už má médium \"Babička\" (ID 2).";
        QTest::newRow("pupil given a medium's code") << 0 << "1" << "Kód 1 už má médium \"Ostrov pokladů\" (ID 1).";
        QTest::newRow("pupil given another's card") << 0 << "Z000002" << "Kód Z000002 už má žák Svobodová Eva (2.B).";
        QTest::newRow("empty code") << 1 << "  " << "Kód nesmí být prázdný: podle něj se záznam hledá a skenuje.";
        // clang-format on
    }
    void editedCodeIsRefusedNamingItsHolder()
    {
        QFETCH(int, tab);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        openRecords(tab, tab == 0 ? novak : ostrov);
        const QStringList before = codes();
        const char* codeEdit = tab == 0 ? "edKod" : "edKodMedia";
        field(codeEdit)->setText(code);
        if (!code.trimmed().isEmpty()) boxes().answer(true);
        press(records.get(), tab == 0 ? "Button1" : "Button5");
        const auto shown = boxes().take();
        QCOMPARE(shown.last().kind, msg::Kind::Error);
        QCOMPARE(shown.last().text, refusal);
        QCOMPARE(codes(), before);
        QCOMPARE(records->focusWidget(), field(codeEdit));
    }

    void codeAndIsbnAreSavedShownAndFound()
    {
        openRecords(1, babicka);
        field("edKodMedia")->setText(" A-17 ");
        field("edISBN")->setText("80-01-00001-x");
        pressConfirmed("Button5");
        boxes().take();
        QCOMPARE(value("SELECT Kod FROM media WHERE ID_Media = ?", {babicka}).toString(), QString("A-17"));
        QCOMPARE(value("SELECT ISBN FROM media WHERE ID_Media = ?", {babicka}).toString(), QString("9788001000014"));
        // The pupil's card code, edited: his old code is free again.
        openRecords(0, svobodova);
        QCOMPARE(field("edKod")->text(), QString("Z000002"));
        field("edKod")->setText("K-2");
        pressConfirmed("Button1");
        boxes().take();
        QCOMPARE(value("SELECT Kod FROM zakaznici WHERE ID_Osoby = ?", {svobodova}).toString(), QString("K-2"));

        // Both searches find the rows by their codes, and the media by the ISBN in any of its forms.
        for (const char* text : {"a-17", "9788001000014", "80-01-00001-X", "8001000014"}) {
            field("Edit8")->setText(text);
            QCOMPARE(records->Query2.recordCount(), 1);
            QCOMPARE(records->Query2.integer("ID_Media"), babicka);
        }
        field("Edit7")->setText("k-2");
        QCOMPARE(records->Query1.recordCount(), 1);
        QCOMPARE(records->Query1.integer("ID_Osoby"), svobodova);
        // What the records window shows of the current medium.
        records->Query2.locate("ID_Media", babicka);
        QCOMPARE(field("edKodMedia")->text(), QString("A-17"));
        QCOMPARE(field("edISBN")->text(), QString("9788001000014"));
        QCOMPARE(labelText(records.get(), "dbtKodMedia"), QString("A-17"));
        QCOMPARE(labelText(records.get(), "dbtISBN"), QString("9788001000014"));
    }

    void wrongIsbnIsRefused()
    {
        openRecords(1, ostrov);
        const QStringList before = codes();
        field("edISBN")->setText("80-01-00001-1");
        press(records.get(), "Button5");
        QCOMPARE(boxes().take().value(0).text, QString("ISBN 80-01-00001-1 nemá správnou kontrolní číslici."));
        QCOMPARE(codes(), before);
        QCOMPARE(records->focusWidget(), field("edISBN"));
    }

    void addedRecordsGetCodes()
    {
        // Added from the edits as the current record filled them: the copy gets its own code, and keeps the
        // title's ISBN.
        lib->exec("UPDATE media SET ISBN = '9788001000014' WHERE ID_Media = ?", {ostrov});
        openRecords(1, ostrov);
        pressConfirmed("Button8");
        boxes().take();
        QCOMPARE(value("SELECT Kod || ' ' || ISBN FROM media WHERE ID_Media = 3").toString(),
                 QString("3 9788001000014"));
        // A code typed for the new record is kept; one that another record has is refused.
        field("edKodMedia")->setText("2");
        pressConfirmed("Button8");
        QCOMPARE(boxes().take().last().text, QString("Kód 2 už má médium \"Babička\" (ID 2)."));
        QCOMPARE(value("SELECT count(*) FROM media").toInt(), 3);
        field("edKodMedia")->setText("X-9");
        pressConfirmed("Button8");
        boxes().take();
        QCOMPARE(value("SELECT Kod FROM media WHERE ID_Media = 4").toString(), QString("X-9"));

        openRecords(0, novak);
        pressConfirmed("Button7");
        boxes().take();
        QCOMPARE(value("SELECT Kod FROM zakaznici WHERE ID_Osoby = 3").toString(), QString("Z000003"));
    }
};

QTEST_MAIN(TestCodes)
#include "test_codes.moc"
