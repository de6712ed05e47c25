// The library database and the query object: keys, names, empty values, joins, status words, searches,
// and the engine's failures in Czech.
#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/base/money.h"
#include "data/db/database.h"
#include "data/db/engine.h"
#include "data/db/query.h"
#include "support/fixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// Slots that need a library build their own LibraryFixture as a local, so rows added in one slot
// are not seen by another; the slots at the end read text alone and open no library.
class TestDatabase : public QObject {
    Q_OBJECT
  private slots:
    // b is the newest key, so a key handed out as the largest in use plus one would give b again
    // after its row is deleted; the check asks that c differs from it.
    void keysAreFreshAndNeverReused()
    {
        LibraryFixture f;
        const int a = f.addCustomer("1.A", "Novák", "Jan");
        const int b = f.addCustomer("1.A", "Svoboda", "Petr");
        QVERIFY(a != b);
        LibraryFixture::exec("DELETE FROM zakaznici WHERE ID_Osoby = ?", {b});
        const int c = f.addCustomer("2.B", "Dvořák", "Adam");
        QVERIFY2(c != b, "a deleted customer's key must not be given to a new one");
    }

    // A NULL column such as the unset Dluhy_Zapl reads as empty text and as 0 through the query.
    // The field lookups with "ID_osoby" and "ID_OSOBY" show that names are matched regardless of
    // case.
    void fieldsByNameIgnoreCaseAndEmptyReadsZero()
    {
        LibraryFixture f;
        const int id = f.addCustomer("1.A", "Novák", "Jan", 0);
        Query q;
        q.setSql({"SELECT * FROM zakaznici"});
        q.open();
        QCOMPARE(q.integer("ID_osoby"), id);
        QCOMPARE(q.integer("ID_OSOBY"), id);
        QCOMPARE(q.text("Dluhy_zapl"), QString());
        QCOMPARE(q.integer("Dluhy_Zapl"), 0);
        QCOMPARE(q.integer("Dluhy"), 0);
        // SQL itself is not softened: NULL <> 0 is unknown rather than true, so the row whose
        // Dluhy_Zapl is NULL is not returned, even though the field reads 0 above.
        Query paid;
        paid.setSql({"SELECT * FROM zakaznici WHERE Dluhy_Zapl<>0"});
        paid.open();
        QCOMPARE(paid.recordCount(), 0);
    }

    // One row, one value: read as a field of a row reads; no value without a row; the query closed after,
    // also when the value does not convert.
    void oneValueReads()
    {
        LibraryFixture f;
        const int id = f.addCustomer("1.A", "Novák", "Jan", 25);
        const int empty = f.addCustomer("1.A", "Svoboda", "Petr");
        // The second customer gets a NULL debt, to show that an empty value reads as 0. Its
        // Bydliste becomes 'x', a text that no integer conversion accepts, for the failure at the
        // end.
        LibraryFixture::exec("UPDATE zakaznici SET Dluhy = NULL, Bydliste = 'x' WHERE ID_Osoby = ?", {empty});
        Query q;
        // The parameter stays set on the query across the read calls, so each statement that names
        // :ParIdOsoby reads the row of whichever key was set last.
        q.setInt("ParIdOsoby", id);
        const QStringList debt{"SELECT Dluhy FROM zakaznici", "WHERE ID_Osoby = :ParIdOsoby"};
        QCOMPARE(q.readInteger(debt), std::optional<int32_t>(25));
        QVERIFY(!q.active());
        QCOMPARE(q.readText({"SELECT Prijmeni FROM zakaznici WHERE ID_Osoby = :ParIdOsoby"}),
                 std::optional<QString>("Novák"));
        // No birth date was passed to addCustomer, so the date compared is the one the fixture
        // stores for every customer it adds this way.
        QCOMPARE(q.readDate({"SELECT Datum_Naroz FROM zakaznici WHERE ID_Osoby = :ParIdOsoby"}),
                 std::optional<QDate>(QDate(2014, 3, 2)));
        q.setInt("ParIdOsoby", empty);
        QCOMPARE(q.readInteger(debt), std::optional<int32_t>(0)); // an empty value reads 0, as a field does
        QCOMPARE(q.readText(debt), std::optional<QString>(QString()));
        q.setInt("ParIdOsoby", 999);
        // Key 999 matches no row, so the result is an empty optional rather than 0. This is how a
        // caller tells "no row" apart from "empty value".
        QVERIFY(!q.readInteger(debt));
        QVERIFY(!q.readDate({"SELECT Datum_Naroz FROM zakaznici WHERE ID_Osoby = :ParIdOsoby"}));
        q.setInt("ParIdOsoby", empty);
        QVERIFY_THROWS_EXCEPTION(ConversionError,
                                 q.readInteger({"SELECT Bydliste FROM zakaznici WHERE ID_Osoby = :ParIdOsoby"}));
        QVERIFY(!q.active());
    }

    // The first loan is open: it has no return date and no fine. The second is returned with a
    // fine of 15. The LEFT JOIN keeps the first loan's row after its medium is deleted, with Nazev
    // empty.
    void openLoanHasNoFineToMatchAndKeepsMissingMedium()
    {
        LibraryFixture f;
        const int who = f.addCustomer("1.A", "Novák", "Jan");
        const int gone = f.addMedium("Ztracená kniha");
        const int kept = f.addMedium("Kniha 5");
        f.addLoan(who, gone, QDate(2026, 12, 1), QDate(2026, 12, 15), "Vypůjčeno");
        f.addLoan(who, kept, QDate(2026, 11, 1), QDate(2026, 11, 15), "OK", QDate(2026, 11, 10), 15);
        LibraryFixture::exec("DELETE FROM media WHERE ID_Media = ?", {gone});
        Query q;
        q.setSql({"SELECT historie.Stav, media.Nazev, historie.Pokuta FROM historie LEFT JOIN media ON "
                  "historie.ID_Media = media.ID_Media",
                  "WHERE historie.ID_Osoby = :ParOsoba ORDER BY historie.ID_Vypujcky"});
        q.setInt("ParOsoba", who);
        q.open();
        QCOMPARE(q.recordCount(), 2);
        // The rows are ordered by ID_Vypujcky, so the first record is the loan added first, whose
        // medium was deleted.
        QCOMPARE(q.text("Nazev"), QString()); // the medium is gone, the loan stays
        QCOMPARE(q.text("Pokuta"), QString());
        Query fines;
        // CAST of a NULL fine is NULL, and NULL LIKE any pattern is not true. So even "%%", which
        // matches every text, skips the open loan and only the loan fined 15 counts.
        fines.setSql({"SELECT * FROM historie WHERE CAST(Pokuta AS VARCHAR(30)) LIKE :ParPokuta"});
        fines.setText("ParPokuta", "%%");
        fines.open();
        QCOMPARE(fines.recordCount(), 1); // an empty fine never matches, not even "%%"
    }

    void statusWordsAndCzechSearch()
    {
        LibraryFixture f;
        const int who = f.addCustomer("3.C", "Černý", "Šimon");
        f.addCustomer("3.C", "Novák", "Jan");
        const int m = f.addMedium("Ostrov");
        // A status that joins two words with '&' is stored and compared as one plain text, so an
        // exact WHERE on it finds the row.
        f.addLoan(who, m, QDate(2026, 11, 1), QDate(2026, 11, 15), "Poškozeno&Opožděně", QDate(2026, 11, 20), 55);
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM historie").toString(), QString("Poškozeno&Opožděně"));
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM historie WHERE Stav = 'Poškozeno&Opožděně'").toInt(), 1);

        Query q;
        q.setSql({"SELECT * FROM zakaznici WHERE Upper(Prijmeni) LIKE :ParPrijmeni OR Upper(Jmeno) LIKE :ParJmeno"});
        // Letters with diacritics inside a word are upper-cased too ("ý", "í"), not only the ASCII ones.
        f.addCustomer("3.C", "Malý", "Jiří");
        // "erný" and "imo" sit inside the words, so the pattern made by searchPattern must match
        // anywhere in the text. Lower and upper case must both match, through Upper() on the
        // column side.
        for (const char* typed : {"čer", "ČER", "šim", "erný", "ERNÝ", "imo"}) {
            // The query is closed before each new pair of parameters because opening a query that
            // is already open does nothing. Without the close, the old result would be counted
            // again.
            q.close();
            q.setText("ParPrijmeni", searchPattern(typed));
            q.setText("ParJmeno", searchPattern(typed));
            q.open();
            QCOMPARE(q.recordCount(), 1);
            QCOMPARE(q.text("Prijmeni"), QString("Černý"));
        }
        q.close();
        // The OR joins the two columns, so "lý" matches the surname and "iří" the first name of
        // the same customer. Černý and Novák match neither.
        q.setText("ParPrijmeni", searchPattern("lý"));
        q.setText("ParJmeno", searchPattern("iří"));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.text("Prijmeni"), QString("Malý"));
    }

    // Upper() in SQL gives exactly what the locale's rules give, whichever way it takes inside.
    void upperInSqlIsTheLocalesUpper_data()
    {
        // Rows include letters whose upper case is longer than the letter itself (ß becomes SS),
        // and characters that take three bytes in UTF-8. A length or byte assumption in the SQL
        // function would show up here.
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("ascii") << QString("Novák 3.a; o'brien_%");
        QTest::newRow("czech") << QString("příliš žluťoučký kůň úpěl ďábelské ódy ĚŠČŘŽÝÁÍÉŮÚŇŤĎ");
        QTest::newRow("grows") << QString("Straße ŉ ǰ ΐ"); // one letter becomes two or three
        QTest::newRow("three-byte") << QString("„citace“ € ẞ ꜳ ﬀ");
        QTest::newRow("greek and cyrillic") << QString("αβγ ωσς жёлтый");
        QTest::newRow("empty") << QString("");
        // clang-format on
    }
    void upperInSqlIsTheLocalesUpper()
    {
        QFETCH(QString, text);
        LibraryFixture f;
        QCOMPARE(LibraryFixture::scalar("SELECT Upper(?)", {text}).toString(), localeUpper(text));
        // Two Upper() calls in one statement must each give their own result. The fixed "ž" must
        // come out as "Ž" next to whatever the first text gives.
        QCOMPARE(LibraryFixture::scalar("SELECT Upper(?) || '|' || Upper(?)", {text, "ž"}).toString(),
                 localeUpper(text) + "|Ž");
    }

    void datesAreStoredAsDatesAndReadInShortFormat()
    {
        LibraryFixture f;
        const int who = f.addCustomer("1.A", "Novák", "Jan");
        const int m = f.addMedium("Ostrov");
        f.addLoan(who, m, QDate(2026, 12, 1), QDate(2026, 12, 9), "Vypůjčeno");
        f.addLoan(who, m, QDate(2026, 12, 1), QDate(2026, 12, 10), "Vypůjčeno");
        Query q;
        // The strict "<" against 10 December leaves out the loan due that very day. One row means
        // the dates compare as dates, and the text form shows them as dd.MM.yyyy with leading
        // zeros.
        q.setSql({"SELECT * FROM historie WHERE Ma_Vratit < :ParDnes"});
        q.setDate("ParDnes", QDate(2026, 12, 10));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.date("Ma_Vratit"), QDate(2026, 12, 9));
        QCOMPARE(q.text("Ma_Vratit"), QString("09.12.2026"));
    }

    // Tracing the events: open fires "open" and then "scroll 1"; the second open adds nothing;
    // next gives "scroll 2"; locating "D", the fourth surname in order, gives "scroll 4". The
    // failed locate fires nothing and leaves record 4; last gives "scroll 5"; next at the end and
    // the second close add nothing.
    void queryEventsAndMoves()
    {
        LibraryFixture f;
        for (const char* name : {"A", "B", "C", "D", "E"})
            f.addCustomer("1.A", name, "X");
        Query q;
        QStringList events;
        q.afterOpen = [&] { events << "open"; };
        q.afterScroll = [&] { events << QString("scroll %1").arg(q.recNo()); };
        q.beforeClose = [&] { events << "close"; };
        q.setSql({"SELECT * FROM zakaznici ORDER BY Prijmeni"});
        q.open();
        q.open(); // opening an open query does nothing
        q.next();
        QCOMPARE(q.recNo(), 2);
        QVERIFY(q.locate("prijmeni", "D"));
        QVERIFY(!q.locate("Prijmeni", "Z"));
        QCOMPARE(q.recNo(), 4);
        q.last();
        q.next(); // at the end: no move
        q.close();
        q.close();
        QCOMPARE(events, QStringList({"open", "scroll 1", "scroll 2", "scroll 4", "scroll 5", "close"}));
        // An empty result: after-open only; a handler's exception reaches the caller.
        q.setSql({"SELECT * FROM zakaznici WHERE 1 = 0"});
        events.clear();
        q.open();
        QCOMPARE(events, QStringList({"open"}));
        QCOMPARE(q.recNo(), 0);
        QCOMPARE(q.integer("Dluhy"), 0);
        q.close();
        q.afterOpen = [] { throw ConversionError("boom"); };
        QVERIFY_THROWS_EXCEPTION(ConversionError, q.open());
    }

    // Each typed text, including a quote, a statement and something that looks like a parameter
    // name, is bound as a value. Only "o'b" matches O'Brien, and the count at the end shows the
    // table still holds both rows.
    void searchTextIsOnlyEverAParameter()
    {
        LibraryFixture f;
        f.addCustomer("1.A", "O'Brien", "Jan");
        f.addCustomer("1.A", "Novák", "Jan");
        Query q;
        q.setSql({"SELECT * FROM zakaznici WHERE Upper(Prijmeni) LIKE :ParPrijmeni"});
        for (const QString& typed : {QString("o'b"), QString("'; DROP TABLE zakaznici; --"), QString(":ParX")}) {
            q.close();
            q.setText("ParPrijmeni", searchPattern(typed));
            q.open();
            QCOMPARE(q.recordCount(), typed == "o'b" ? 1 : 0);
        }
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 2);
    }

    // The library's statements are kept prepared between their runs: one left halfway holds no lock on the
    // file, one run again reads the values given now, and another library opened later is read, not the one
    // the statement was prepared on.
    void statementsKeptPreparedServeTheLibraryOpenNow()
    {
        const QString names = "SELECT Prijmeni FROM zakaznici WHERE Trida = ? ORDER BY Prijmeni";
        const auto read = [&](const QString& trida) {
            QStringList found;
            eachRow(names, {trida}, [&](const QVariantList& row) { found << row[0].toString(); });
            return found;
        };
        {
            LibraryFixture f;
            f.addCustomer("1.A", "Novák", "Jan");
            f.addCustomer("1.A", "Svoboda", "Petr");
            f.addCustomer("2.B", "Dvořák", "Adam");
            // Left after its first row.
            try {
                // The handler throws after the first row, so this statement is abandoned partway
                // through its results. The exception is caught here only so that the test can go
                // on.
                eachRow(names, {"1.A"}, [](const QVariantList&) { throw std::runtime_error("enough"); });
            } catch (const std::runtime_error&) {
            }
            {
                // The row is written through a separate engine handle on the same file, not
                // through the library's connection. The read below must therefore see a change
                // made outside that connection.
                EngineFile other(databasePath(), EngineFile::Access::Create);
                Statement(other,
                          "INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Dluhy) VALUES ('1.A', 'Zelený', 'Jan', 0)")
                    .step();
            }
            // Zelený appears, so running the kept statement again reads the file as it is now, not
            // rows remembered from the run that was left halfway.
            QCOMPARE(read("1.A"), QStringList({"Novák", "Svoboda", "Zelený"}));
            QCOMPARE(read("2.B"), QStringList({"Dvořák"}));
        }
        // f has gone out of scope by this point, so read must find only g's customer Malá and none
        // of the first library's three in class 1.A.
        LibraryFixture g;
        g.addCustomer("1.A", "Malá", "Eva");
        QCOMPARE(read("1.A"), QStringList({"Malá"}));
    }

    // The text file must be refused with a message that names the file, and its bytes must stay
    // exactly as written, so the failed open did not write anything to it.
    void aFileThatIsNotADatabaseIsLeftUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("lendora.sqlite");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray junk("this is no database, just text\n");
        file.write(junk);
        file.close();
        try {
            openDatabase(path);
            QFAIL("opened a file that is not a database");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("lendora.sqlite"), qPrintable(e.message()));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }

    // The engine's failures reach the desk as Czech sentences, the engine's own text in brackets.
    void engineFailuresAreCzech_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("said");
        // clang-format off
        QTest::newRow("locked") << "locked" << "Databázi právě používá jiný program, proto je zamčená. Zkuste to za chvíli znovu. (database is locked)";
        QTest::newRow("read-only") << "PRAGMA query_only = 1" << "Do databáze nelze zapisovat: soubor nebo složka je jen pro čtení. (attempt to write a readonly database)";
        QTest::newRow("disk full") << "PRAGMA max_page_count = 1" << "Na disku není místo pro zápis do databáze. (database or disk is full)";
        // clang-format on
    }

    void engineFailuresAreCzech()
    {
        QFETCH(QString, failure);
        LibraryFixture f;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(f.path() + QStringLiteral("/lendora.sqlite"));
            QVERIFY(other.open());
            if (failure == "locked") {
                LibraryFixture::exec("PRAGMA busy_timeout = 0");
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
            } else {
                LibraryFixture::exec(failure);
            }
            Query q;
            q.setSql({QStringLiteral("INSERT INTO media (Nazev) VALUES (randomblob(100000))")});
            try {
                q.exec();
                QFAIL("written");
            } catch (const DbError& e) {
                QTEST(e.message(), "said");
            }
            // ROLLBACK releases the lock taken in the "locked" case; in the other cases there is
            // no open transaction to end.
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        // removeDatabase comes after the inner block, once the QSqlDatabase handle has gone out of
        // scope, because Qt expects no handle of a connection to be alive when that connection is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void conversions()
    {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        QCOMPARE(toInt("-15"), -15);
        // toInt is strict. Empty text, letters, a space before or after, a decimal comma and a
        // number beyond the int range are all refused, each with the same message pattern.
        for (const char* bad : {"", "abc", " 1", "1 ", "1,5", "99999999999"}) {
            try {
                toInt(bad);
                QFAIL(bad);
            } catch (const ConversionError& e) {
                QCOMPARE(e.message(), QString("'%1' is not a valid integer value").arg(bad));
            }
        }
        // toWholeKc rounds to whole Kč and takes a comma or a point as the decimal mark: 199,90
        // and 199.5 both give 200, while 199,49 gives 199.
        QCOMPARE(toWholeKc("150"), 150);
        QCOMPARE(toWholeKc("199,90"), 200);
        QCOMPARE(toWholeKc("199.5"), 200);
        QCOMPARE(toWholeKc("199,49"), 199);
        QVERIFY_THROWS_EXCEPTION(ConversionError, toWholeKc(""));
    }

    // Prices as Czech writes them, read into whole Kč by the one rounding (half away from zero); a text that is no
    // price in Kč gives none, never a part of it.
    void czechPrices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("currencyRequired");
        QTest::addColumn<QString>("read"); // whole Kč, "-" for no price, "range" for one out of range
        // The no-break space and the narrow no-break space appear in Czech text as thousands
        // separators, so they must read like a plain space.
        const QString nbsp = QString(QChar(0xA0)), narrow = QString(QChar(0x202F));
        // clang-format off
        QTest::newRow("Kč 1.299,00")         << "Kč 1.299,00"           << true  << "1299";
        QTest::newRow("1 299 Kč")            << "1 299 Kč"              << true  << "1299";
        QTest::newRow("1.299,- Kč")          << "1.299,- Kč"            << true  << "1299";
        QTest::newRow("Kč 99,90")            << "Kč 99,90"              << true  << "100";
        QTest::newRow("Kč 99,49")            << "Kč 99,49"              << true  << "99";
        QTest::newRow("Kč 0,50")             << "Kč 0,50"               << true  << "1";
        QTest::newRow("a non-breaking space")<< "1" + nbsp + "299" + nbsp + "Kč" << true << "1299";
        QTest::newRow("a narrow space")      << "12" + narrow + "500 Kč" << true << "12500";
        QTest::newRow("millions")            << "1.000.000 Kč"          << true  << "1000000";
        QTest::newRow("CZK 250")             << "CZK 250"               << true  << "250";
        QTest::newRow("Kč199,-")             << "Kč199,-"               << true  << "199";
        QTest::newRow("120.- Kč")            << "120.- Kč"              << true  << "120";
        QTest::newRow("kč in small letters") << "299 kč"                << true  << "299";
        QTest::newRow("a point: 149.50 Kč")  << "149.50 Kč"             << true  << "150";
        // "1,299" could be a decimal (1,299 Kč) or a thousands group (1299), so it gives no price
        // rather than a guess. Groups of two digits, mixed separators and a decimal point after
        // space groups are refused for the same reason.
        QTest::newRow("1,299 reads both ways") << "Kč 1,299"            << true  << "-";
        QTest::newRow("groups of two")       << "12 34 Kč"              << true  << "-";
        QTest::newRow("mixed separators")    << "1.299 000 Kč"          << true  << "-";
        QTest::newRow("a point after groups") << "1 299.50 Kč"          << true  << "-";
        QTest::newRow("euros")               << "EUR 12,50"             << true  << "-";
        QTest::newRow("no currency where one is asked") << "299"        << true  << "-";
        QTest::newRow("currency twice")      << "Kč 299 Kč"             << true  << "-";
        QTest::newRow("words")               << "cena neuvedena"        << true  << "-";
        QTest::newRow("typed: 1 299")        << "1 299"                 << false << "1299";
        QTest::newRow("typed: 199,90")       << "199,90"                << false << "200";
        QTest::newRow("typed: 12 Kč")        << "12 Kč"                 << false << "12";
        QTest::newRow("typed: empty")        << ""                      << false << "-";
        QTest::newRow("typed: 1,2,3")        << "1,2,3"                 << false << "-";
        QTest::newRow("typed: inf")          << "inf"                   << false << "-";
        QTest::newRow("typed: the limit")    << "1 000 000"             << false << "1000000";
        // The limit of one million is inclusive: 1000000,01 is over it. -0,5 is reported as out of
        // range, not rounded to 0 or -1. Out-of-range values are a separate outcome from texts
        // that are no price at all.
        QTest::newRow("typed: over the limit") << "1000000,01"          << false << "range";
        QTest::newRow("typed: below zero")   << "-0,5"                  << false << "range";
        QTest::newRow("typed: far over")     << "99999999999"           << false << "range";
        // clang-format on
    }
    void czechPrices()
    {
        QFETCH(QString, text);
        QFETCH(bool, currencyRequired);
        const PriceReading price = readPrice(text, currencyRequired ? CurrencyMark::Required : CurrencyMark::Optional);
        // kc is checked first: a number when one was read, "range" when the text was a price
        // outside the allowed range, and "-" otherwise.
        QTEST(price.kc ? QString::number(*price.kc) : price.outOfRange ? QString("range") : QString("-"), "read");
    }
};

// QTEST_MAIN creates the application object and runs every private slot in turn; each _data slot
// supplies the rows for the slot of the same name without the suffix.
QTEST_MAIN(TestDatabase)
#include "test_database.moc"
