// The searches through the search indexes give exactly the rows of the plain statements, in the same order,
// on a generated library, and never a stale result, whoever wrote the tables; a row is located by its key.
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/db/search_index.h"
#include "data/db/searches.h"
#include "support/fixture.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

namespace {

using Search = std::function<void(Query&, const QString&)>;

// The searches of the windows, by the name a test row gives them.
Search searchNamed(const QString& name)
{
    if (name == "customers") return [](Query& q, const QString& t) { customerSearch(q, t); };
    if (name == "debtors") return [](Query& q, const QString& t) { customerSearch(q, t, true); };
    if (name == "records") return [](Query& q, const QString& t) { customerRecordSearch(q, t); };
    if (name == "media") return [](Query& q, const QString& t) { mediaSearch(q, t, false); };
    if (name == "available") return [](Query& q, const QString& t) { mediaSearch(q, t, true); };
    qFatal("no search %s", qPrintable(name));
}

const QStringList kSearches = {"customers", "debtors", "records", "media", "available"};

// What a search shows: the number of rows, then every row with the columns of its table, in order.
struct Result {
    int count = 0;
    QStringList rows;
    bool indexed = false;
};

Result run(const QString& search, const QString& text, bool indexes)
{
    useSearchIndexes(indexes);
    Query q;
    searchNamed(search)(q, text);
    Result r;
    Query::trace = [&r](const QString& sql, const QVariantList&) { r.indexed = r.indexed || sql.contains("hledani_"); };
    q.open();
    Query::trace = nullptr;
    r.count = q.recordCount();
    const QStringList columns =
        search.startsWith("customers") || search == "debtors" || search == "records"
            ? QStringList{"ID_Osoby", "Trida", "Prijmeni", "Jmeno", "Datum_Naroz", "Dluhy_zapl"}
            : QStringList{"ID_Media", "Nazev", "Autor", "Druh", "Zanr", "Vydal", "Cena", "Stav"};
    for (int i = 0; i < r.count; ++i) {
        QStringList values;
        for (const QString& c : columns)
            values << q.textAt(i, q.fieldIndex(c));
        r.rows << values.join('|');
    }
    useSearchIndexes(true);
    return r;
}

// The indexed search and the plain statement agree, and the index was used where it should be.
void compareWithPlain(const QString& search, const QString& text)
{
    const Result indexed = run(search, text, true);
    const Result plain = run(search, text, false);
    QVERIFY2(!plain.indexed, qPrintable(search));
    const bool wildcard = text.contains('%') || text.contains('_') || text.contains(QChar(0x1F));
    QVERIFY2(indexed.indexed == !wildcard,
             qPrintable(search + (wildcard ? ": the index was used" : ": the index was not used")));
    QVERIFY2(indexed.count == plain.count,
             qPrintable(QString("%1 '%2': %3 rows, plainly %4").arg(search, text).arg(indexed.count).arg(plain.count)));
    QCOMPARE(indexed.rows, plain.rows);
}

// A row far down a freshly opened result is located by its key: the current row is then that row, found by a
// count in the engine rather than by reading the keys before it (the debtors' list, sorted by what they paid,
// reads them). A key the result does not hold leaves the current row where it was.
void locateByKey(const QString& search, const QString& text)
{
    const Result plain = run(search, text, false);
    const QString key = search == "media" || search == "available" ? "ID_Media" : "ID_Osoby";
    bool keysRead = false;
    Query::trace = [&keysRead, &key](const QString& sql, const QVariantList&) {
        keysRead = keysRead || sql.startsWith("SELECT \"" + key + "\" FROM (");
    };
    for (const int row : {plain.count - 1, plain.count / 2}) {
        if (plain.count == 0) break;
        Query q;
        searchNamed(search)(q, text);
        q.open();
        QVERIFY(q.locate(key, plain.rows[row].section('|', 0, 0).toLongLong()));
        QCOMPARE(q.recNo(), row + 1);
    }
    Query q;
    searchNamed(search)(q, text);
    q.open();
    QVERIFY(!q.locate(key, 999999999));
    QCOMPARE(q.recNo(), plain.count > 0 ? 1 : 0);
    Query::trace = nullptr;
    QVERIFY2(keysRead == (search == "debtors" && plain.count > 64), qPrintable(search + ": the keys were read"));
}

// A second connection to the library, as another program has it: no functions of ours, only SQL.
void otherProgram(const QString& sql)
{
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(QDir::current().filePath(kDatabaseFile));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("other");
}

int count(const QString& search, const QString& text)
{
    return run(search, text, true).count;
}

} // namespace

class TestSearches : public QObject {
    Q_OBJECT
    QTemporaryDir generated_;

  private slots:
    // A demo library from the generator, with rows added that a search could get wrong: empty values,
    // prices with decimals, wildcards and quotes in the texts, letters that grow when upper-cased.
    void initTestCase()
    {
        const QString generator = qEnvironmentVariable("LENDORA_BINARY_DIR") + "/lendora_generate";
        QCOMPARE(QProcess::execute(generator, {"--size", "demo", "--seed", "7", generated_.path()}), 0);
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        openDatabase(generated_.filePath(kDatabaseFile));
        const QString media =
            "INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav) VALUES (?, ?, ?, ?, ?, ?, ?)";
        // clang-format off
        LibraryFixture::exec(media, {"Žluťoučký kůň", "Ďábel Ódy", "Kniha", QVariant(), "Argo", 199.9, "Nepůjčeno"});
        LibraryFixture::exec(media, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "Nepůjčeno"});
        LibraryFixture::exec(media, {"100% _čistý_ zisk", "O'Brien \"Jr\"", "CD", "poezie", "Host", 2500.5, "Vypůjčeno"});
        LibraryFixture::exec(media, {"Straße", "ŉ", "DVD", "film", "Bontonfilm", 15, "Zničeno"});
        LibraryFixture::exec(media, {"", "", "", "", "", "", QVariant()});
        LibraryFixture::exec(media, {"Cenovka", "Kdosi", "Kniha", "naučná", "Grada", "12,5 Kč", "Nepůjčeno"});
        const QString customers = "INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Datum_Naroz, Dluhy) VALUES (?, ?, ?, ?, 0)";
        LibraryFixture::exec(customers, {QVariant(), QVariant(), QVariant(), QVariant()});
        LibraryFixture::exec(customers, {"4.Č", "Řezníček", "Šárka", "2013-02-03"});
        LibraryFixture::exec(customers, {"", "O'Neil", "Zoë_%", QVariant()});
        // clang-format on
        closeDatabase();
    }

    void init() { openDatabase(generated_.filePath(kDatabaseFile)); }
    void cleanup() { closeDatabase(); }

    void indexedSearchesGiveThePlainRows_data()
    {
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("empty") << "";
        QTest::newRow("one letter") << "a";
        QTest::newRow("one capital") << "A";
        QTest::newRow("one Czech letter") << "č";
        QTest::newRow("one Czech capital") << "Ž";
        QTest::newRow("two letters") << "no";
        QTest::newRow("two Czech letters") << "ůň";
        QTest::newRow("three letters") << "nov";
        QTest::newRow("Czech word in capitals") << "NOVÁKOVÁ";
        QTest::newRow("word in mixed case") << "tAjEmStVí";
        QTest::newRow("over the end of a title into its author") << "kůňďáb";
        QTest::newRow("one digit") << "1";
        QTest::newRow("two digits") << "15";
        QTest::newRow("price") << "150";
        QTest::newRow("price as shown") << "199,9";
        QTest::newRow("price as stored") << "199.9";
        QTest::newRow("price over a thousand as shown") << "2500,5";
        QTest::newRow("price kept as text") << "12,5 kč";
        QTest::newRow("percent") << "%";
        QTest::newRow("underscore") << "_";
        QTest::newRow("wildcards inside a text") << "n_v";
        QTest::newRow("percent after digits") << "100%";
        QTest::newRow("apostrophe") << "'";
        QTest::newRow("double quote") << "\"";
        QTest::newRow("name with an apostrophe") << "o'b";
        QTest::newRow("double quotes around a word") << "\"jr\"";
        QTest::newRow("letter that grows in capitals") << "ß";
        QTest::newRow("word that grows in capitals") << "straße";
        QTest::newRow("letter with an apostrophe") << "ŉ";
        QTest::newRow("one space") << " ";
        QTest::newRow("birth year") << "2013";
        QTest::newRow("birth month and year") << "02.2013";
        QTest::newRow("class") << "4.č";
        QTest::newRow("nothing matches") << "qqqq";
        QTest::newRow("separator of the joined texts") << QString(QChar(0x1F));
        // clang-format on
    }
    void indexedSearchesGiveThePlainRows()
    {
        QFETCH(QString, text);
        for (const QString& search : kSearches) {
            compareWithPlain(search, text);
            locateByKey(search, text);
        }
    }

    // A long list read from its end up, as Ctrl+End and then Page Up show it: every row where the list in the
    // order of its keys has it, whichever end its page was read from.
    void listReadFromItsEnd()
    {
        for (const QString& search : kSearches) {
            if (search == "debtors") continue; // in the order of what they paid
            for (const QString text : {"", "a", "nov"}) {
                const QString key = search == "media" || search == "available" ? "ID_Media" : "ID_Osoby";
                Query q;
                searchNamed(search)(q, text);
                q.open();
                QList<qlonglong> keys;
                for (int i = q.recordCount() - 1; i >= 0; --i)
                    keys.prepend(q.textAt(i, q.fieldIndex(key)).toLongLong());
                QList<qlonglong> expected;
                for (const QString& row : run(search, text, false).rows)
                    expected << row.section('|', 0, 0).toLongLong();
                std::sort(expected.begin(), expected.end());
                if (search == "media" && text.isEmpty()) QVERIFY2(keys.size() > 64, "a list of one page");
                QCOMPARE(keys, expected);
            }
        }
    }

    // Rows written by another program, after the index had been brought up to date: the next search finds
    // them as they are.
    void writesOfAnotherProgramAreFoundByTheNextSearch_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        const QString add = "INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav) VALUES ";
        // clang-format off
        QTest::newRow("medium added") << add + "('Nový svět', 'Autor', 'Kniha', 'pohádka', 'Argo', 99, 'Nepůjčeno')" << "media" << "nový s" << 0 << 1;
        QTest::newRow("medium renamed") << "UPDATE media SET Nazev = 'Hrad' WHERE Nazev = 'Ostrov'" << "media" << "ostrov" << 1 << 0;
        QTest::newRow("medium renamed, new name") << "UPDATE media SET Nazev = 'Hrad' WHERE Nazev = 'Ostrov'" << "media" << "hrad" << 0 << 1;
        QTest::newRow("medium removed") << "DELETE FROM media WHERE Nazev = 'Ostrov'" << "media" << "ov" << 1 << 0;
        QTest::newRow("medium lent") << "UPDATE media SET Stav = 'Vypůjčeno' WHERE Nazev = 'Ostrov'" << "available" << "o" << 2 << 1;
        QTest::newRow("medium lent, three letters") << "UPDATE media SET Stav = 'Vypůjčeno' WHERE Nazev = 'Ostrov'" << "available" << "ost" << 2 << 1;
        QTest::newRow("all lent, one renamed too") << "UPDATE media SET Stav = 'Vypůjčeno', Nazev = replace(Nazev, 'Most', 'Hrad')" << "available" << "" << 2 << 0;
        QTest::newRow("all lent, one renamed too, new name") << "UPDATE media SET Stav = 'Vypůjčeno', Nazev = replace(Nazev, 'Most', 'Hrad')" << "media" << "hrad" << 0 << 1;
        QTest::newRow("all lent, one renamed too, old name") << "UPDATE media SET Stav = 'Vypůjčeno', Nazev = replace(Nazev, 'Most', 'Hrad')" << "media" << "most" << 1 << 0;
        QTest::newRow("medium returned") << "UPDATE media SET Stav = 'Nepůjčeno' WHERE Nazev = 'Les'" << "available" << "" << 2 << 3;
        QTest::newRow("price with decimals") << "UPDATE media SET Cena = 199.9 WHERE Nazev = 'Ostrov'" << "media" << "199,9" << 0 << 1;
        QTest::newRow("key changed") << "UPDATE media SET ID_Media = 1000 WHERE Nazev = 'Ostrov'" << "media" << "ostrov" << 1 << 1;
        QTest::newRow("medium replaced") << "REPLACE INTO media (ID_Media, Nazev, Stav) SELECT ID_Media, 'Hora', Stav FROM media WHERE Nazev = 'Ostrov'" << "media" << "ostrov" << 1 << 0;
        QTest::newRow("customer added") << "INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Dluhy) VALUES ('9.A', 'Zelený', 'Jan', 0)" << "customers" << "zel" << 0 << 1;
        QTest::newRow("customer renamed") << "UPDATE zakaznici SET Prijmeni = 'Zelená' WHERE Prijmeni = 'Nováková'" << "debtors" << "nov" << 2 << 1;
        QTest::newRow("customer renamed, one letter") << "UPDATE zakaznici SET Prijmeni = 'Zelená' WHERE Prijmeni = 'Nováková'" << "customers" << "k" << 2 << 1;
        QTest::newRow("customer removed") << "DELETE FROM zakaznici WHERE Prijmeni = 'Novák'" << "records" << "nov" << 2 << 1;
        QTest::newRow("birth date changed") << "UPDATE zakaznici SET Datum_Naroz = '2011-05-06' WHERE Prijmeni = 'Novák'" << "records" << "06.05.2011" << 0 << 1;
        // clang-format on
    }
    void writesOfAnotherProgramAreFoundByTheNextSearch()
    {
        QFETCH(QString, sql);
        QFETCH(QString, search);
        QFETCH(QString, text);
        QFETCH(int, before);
        QFETCH(int, after);
        LibraryFixture f;
        f.addCustomer("1.A", "Novák", "Jan");
        f.addCustomer("2.B", "Nováková", "Eva");
        f.addMedium("Ostrov", "Karel Čapek", "Kniha", 150);
        f.addMedium("Most", "Jan Werich", "Kniha", 120);
        f.addMedium("Les", "Jan Werich", "CD", 120, "Vypůjčeno");
        QCOMPARE(count(search, text), before);
        otherProgram(sql);
        QCOMPARE(count(search, text), after);
        compareWithPlain(search, text);
    }

    // A list reopened as it stands, without a new search (the desk does so after a return), reads the
    // index brought up to date, its count included.
    void reopenedListSeesTheTablesAsTheyAre()
    {
        LibraryFixture f;
        f.addMedium("Ostrov");
        f.addMedium("Most");
        for (const QString& text : {QString("ov"), QString("ostrov")}) {
            Query q;
            mediaSearch(q, text, true);
            q.open();
            QCOMPARE(q.recordCount(), 1);
            otherProgram("UPDATE media SET Stav = 'Vypůjčeno' WHERE Nazev = 'Ostrov'");
            q.close();
            q.open();
            QCOMPARE(q.recordCount(), 0);
            otherProgram("UPDATE media SET Stav = 'Nepůjčeno' WHERE Nazev = 'Ostrov'");
        }
    }

    // A library of an older program: no index, rows written since. Opening it makes the index.
    void libraryWithoutTheIndexGetsIt()
    {
        LibraryFixture f;
        f.addMedium("Ostrov");
        closeDatabase();
        QStringList drops;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "old");
            other.setDatabaseName(QDir::current().filePath(kDatabaseFile));
            QVERIFY(other.open());
            QSqlQuery q(other);
            q.exec("SELECT type, name FROM sqlite_master WHERE name LIKE 'hledani%' AND type IN ('table', 'trigger')"
                   " AND name NOT LIKE '%fts_%'");
            while (q.next())
                drops << QString("DROP %1 %2").arg(q.value(0).toString(), q.value(1).toString());
            for (const QString& drop : drops)
                QVERIFY2(q.exec(drop), qPrintable(q.lastError().text()));
            QVERIFY(q.exec("INSERT INTO media (Nazev, Stav) VALUES ('Ostrůvek', 'Nepůjčeno')"));
            // Enough rows for the building to be shown as it goes.
            QVERIFY(q.exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 6000)"
                           " INSERT INTO media (Nazev, Cena, Stav) SELECT 'Svazek ' || i, i, 'Vypůjčeno' FROM k"));
        }
        QSqlDatabase::removeDatabase("old");
        QVERIFY(drops.size() >= 12);
        QList<qint64> shown;
        setSearchIndexProgress([&](qint64 done, qint64 total) { shown << done << total; });
        openDatabase();
        setSearchIndexProgress(nullptr);
        QVERIFY(shown.size() >= 4);
        QCOMPARE(shown.last(), qint64(6002)); // every medium
        QCOMPARE(shown[shown.size() - 2], shown.last());
        QCOMPARE(count("media", "ostr"), 2);
        QCOMPARE(count("available", "o"), 2);
        QCOMPARE(count("media", "svazek 59"), 111); // 59, 590..599, 5900..5999
        compareWithPlain("media", "ostr");
        compareWithPlain("available", "o");
    }

    // The texts depend on the locale (capitals, dates, numbers): a library opened under another one has
    // its index made again.
    void indexFollowsTheLocale()
    {
        LibraryFixture f;
        f.addCustomer("1.A", "Novák", "Jan"); // born 2 March 2014
        QCOMPARE(count("records", formatDate(QDate(2014, 3, 2))), 1);
        closeDatabase();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        openDatabase();
        const QString shown = formatDate(QDate(2014, 3, 2));
        QCOMPARE(shown, QString("3/2/2014"));
        QCOMPARE(count("records", shown), 1);
        compareWithPlain("records", shown);
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    }
};

QTEST_MAIN(TestSearches)
#include "test_searches.moc"
