// What a catalogue record gives a medium: ISBNs in their forms, the mapping table over records read by YAZ (MARCXML,
// and ISO 2709 in UTF-8, in MARC-8 and in UTF-8 whose leader does not say so), and the list of catalogues in its
// file beside the settings.
#include "data/base/errors.h"
#include "data/base/isbn.h"
#include "data/catalogue/catalogues.h"
#include "data/catalogue/marc_record.h"
#include "data/catalogue/medium_mapping.h"
#include "data/library/settings_files.h"
#include "support/fixture.h"
#include "support/marc_records.h"

#include <QtTest>

namespace {

// A MARC 21 leader for a printed monograph: position 06 'a' is language material, 07 'm' a
// monograph, and 09 'a' declares Unicode. category() overwrites 06 in a copy, and mapping rows
// pass other leaders where the record type matters.
const QString kBook = QStringLiteral("00000nam a2200000 i 4500");

// A record that fails to read only logs its reason and is still mapped. Such a case then fails on
// the compared fields rather than here. An empty preferredIsbn lets the mapping take its ISBN
// without a preference, as every mapping row does except one.
CatalogueMedium mediumOf(const QByteArray& bytes, const QString& preferredIsbn = {})
{
    MarcRecord record;
    QString why;
    if (!readMarcRecord(bytes, record, why)) qWarning("%s", qPrintable(why));
    return mediumFromMarc(record, preferredIsbn);
}

// The same order as the "medium" column of mapping_data and the list in charsets(), so one
// QCOMPARE checks all eight fields. kategorie is left out and checked on its own in category().
QStringList shown(const CatalogueMedium& m)
{
    return {m.nazev, m.autor, m.vydal, m.isbn, m.cena, m.zanr, m.rok, m.druh};
}

} // namespace

// Each *_data slot adds the rows that QFETCH reads in the slot of the same name without the
// suffix. Qt Test runs that slot once per row.
class TestCatalogueRecords : public QObject {
    Q_OBJECT
  private slots:
    // Worked check digits: for 978800005432 the weights 1,3,1,3… give 88, and 10 − 88 mod 10 = 2,
    // so "…-2" is valid and "…-1" is not. For 800005432 the weights 10…2 give 134, and 134 mod 11
    // = 2, so the ISBN-10 check is 11 − 2 = 9.
    void isbnForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("forms"); // as given first, then the other form
        QTest::addColumn<QString>("kept");      // the 13 digits a medium keeps
        // clang-format off
        QTest::newRow("ISBN-13 with hyphens") << "978-80-00-05432-2" << QStringList{"9788000054322", "8000054329"} << "9788000054322";
        QTest::newRow("ISBN-10 and a qualifier") << "80-00-05432-9 (brož.)" << QStringList{"8000054329", "9788000054322"} << "9788000054322";
        // 800005437 weighs to 144, and 144 mod 11 = 1, so the check is 10, written X. The
        // lower-case x in the text comes back upper-case.
        QTest::newRow("ISBN-10 ending in x") << "isbn 800005437x" << QStringList{"800005437X", "9788000054377"} << "9788000054377";
        QTest::newRow("spaces") << "978 80 204 1230 0" << QStringList{"9788020412300", "8020412301"} << "9788020412300";
        // Only 978 numbers have an ISBN-10 counterpart, so a 979 ISBN yields a single form.
        QTest::newRow("979 has no ISBN-10") << "979-10-90636-07-1" << QStringList{"9791090636071"} << "9791090636071";
        QTest::newRow("wrong check digit") << "978-80-00-05432-1" << QStringList{} << "";
        QTest::newRow("too short") << "80-7252" << QStringList{} << "";
        QTest::newRow("no ISBN") << "váz." << QStringList{} << "";
        // clang-format on
    }
    // The slot has the same name as the free function, so the call is qualified with :: to reach
    // it. Both checks start from isbnDigits(text), and an invalid ISBN gives no forms and an empty
    // kept value.
    void isbnForms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, forms);
        QFETCH(QString, kept);
        QCOMPARE(::isbnForms(isbnDigits(text)), forms);
        QCOMPARE(isbn13Of(isbnDigits(text)), kept);
    }

    // The table, field by field: the sources in order, and the catalogue's punctuation left out.
    void mapping_data()
    {
        QTest::addColumn<QString>("leader");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("preferredIsbn");
        QTest::addColumn<QStringList>("medium"); // title, author, publisher, ISBN, price, genre, year, kind
        using L = QStringList;
        // clang-format off
        QTest::newRow("everything from the first sources") << kBook << L{"020    $a978-80-00-05432-2$q(váz.) :$cKč 299,00", "100 1  $aČapek, Karel,$d1890-1938", "245 10 $aDášeňka, čili, Život štěněte /$cKarel Čapek", "264  1 $aPraha :$bAlbatros,$c2019", "655  7 $ačeské pohádky$2czenas", "700 1  $aLada, Josef"} << "" << L{"Dášeňka, čili, Život štěněte", "Karel Čapek", "Albatros", "9788000054322", "299", "české pohádky", "2019", "Kniha"};
        // With no 100, 264 or 655, each field falls to its next source. The first 700 is the
        // author and the second is ignored, 260 gives publisher and year, and 072 $x gives the
        // genre. The trailing full stops of 245 and 260 $c are dropped.
        QTest::newRow("second sources: 700, 260, 072") << kBook << L{"245 00 $aKocour Mikeš.", "260    $aPraha :$bSNDK,$c1958.", "700 1  $aLada, Josef,$eilustrátor", "700 1  $aNěmcová, Božena", "072  7 $a821-93$xLiteratura pro děti a mládež (beletrie)$2Konspekt"} << "" << L{"Kocour Mikeš", "Josef Lada", "SNDK", "", "", "Literatura pro děti a mládež (beletrie)", "1958", "Kniha"};
        // First indicator 0 marks a forename, so "Karel" is not turned round like "Čapek, Karel".
        // The $b numeral and $c title are not added.
        QTest::newRow("a forename is not turned") << kBook << L{"100 0  $aKarel$bIV.,$cčeský král", "245 10 $aVita Caroli"} << "" << L{"Vita Caroli", "Karel", "", "", "", "", "", "Kniha"};
        QTest::newRow("title with its subtitle") << kBook << L{"245 10 $aBabička :$bobrazy venkovského života /$cBožena Němcová"} << "" << L{"Babička : obrazy venkovského života", "", "", "", "", "", "", "Kniha"};
        // Only a final stop of punctuation is stripped: "J. R. R." keeps its stops while "Kocour
        // Mikeš." loses its own.
        QTest::newRow("initials keep their full stop") << kBook << L{"100 1  $aTolkien, J. R. R.", "245 10 $aHobit"} << "" << L{"Hobit", "J. R. R. Tolkien", "", "", "", "", "", "Kniha"};
        QTest::newRow("price: 199,- Kč") << kBook << L{"020    $a8000054329$cKč 199,-", "245 10 $aA"} << "" << L{"A", "", "", "9788000054322", "199", "", "", "Kniha"};
        // Prices are whole koruny after rounding: 1 249,50 becomes 1250, with the space as a
        // thousands separator and the half rounded up.
        QTest::newRow("price: 1 249,50 Kč") << kBook << L{"020    $a8000054329$c1 249,50 Kč", "245 10 $aA"} << "" << L{"A", "", "", "9788000054322", "1250", "", "", "Kniha"};
        // A dot followed by three digits is read as a thousands separator, so 1.299,00 is 1299.
        QTest::newRow("price: Kč 1.299,00") << kBook << L{"020    $a8000054329$cKč 1.299,00", "245 10 $aA"} << "" << L{"A", "", "", "9788000054322", "1299", "", "", "Kniha"};
        QTest::newRow("price: brož. : Kč 89,90") << kBook << L{"020    $a8000054329$cbrož. : Kč 89,90", "245 10 $aA"} << "" << L{"A", "", "", "9788000054322", "90", "", "", "Kniha"};
        // A comma followed by three digits is expected to give no price at all, not 1 or 1299.
        QTest::newRow("price: Kč 1,299 is none") << kBook << L{"020    $a8000054329$cKč 1,299", "245 10 $aA"} << "" << L{"A", "", "", "9788000054322", "", "", "", "Kniha"};
        // This leader differs from kBook and the fields use UNIMARC tags. 010 carries ISBN and
        // price, 200 carries title $a and subtitle $e, 210 carries publisher $c and year $d, and
        // 700 gives surname $b forename.
        QTest::newRow("UNIMARC") << "00000nam0 2200000   450 " << L{"010    $a80-00-05432-9$dKč 1 299,-", "100    $a20190301d2019    m  y0czey0103    ba", "200 1  $aDášeňka$ečili Život štěněte$fKarel Čapek", "210    $aPraha$cAlbatros$d2019", "700  1 $aČapek$bKarel", "701  1 $aLada$bJosef"} << "" << L{"Dášeňka : čili Život štěněte", "Karel Čapek", "Albatros", "9788000054322", "1299", "", "2019", "Kniha"};
        // UNIMARC 100 is coded processing data, not a name. The author comes from 701 when no 700
        // is present.
        QTest::newRow("UNIMARC: coded 100 is no author") << "00000nam0 2200000   450 " << L{"100    $a20190301d2019    m  y0czey0103    ba", "200 1  $aKocour Mikeš", "701  1 $aLada$bJosef"} << "" << L{"Kocour Mikeš", "Josef Lada", "", "", "", "", "", "Kniha"};
        QTest::newRow("price: CZK") << kBook << L{"020    $a8000054329$cCZK 250 (váz.)", "245 10 $aA"} << "" << L{"A", "", "", "9788000054322", "250", "", "", "Kniha"};
        QTest::newRow("price in euros: none") << kBook << L{"020    $a8000054329$cEUR 12,50", "245 10 $aA"} << "" << L{"A", "", "", "9788000054322", "", "", "", "Kniha"};
        // An $a with a wrong check digit is refused, and $z is not used as a source, so the medium
        // has no ISBN.
        QTest::newRow("invalid ISBN: none") << kBook << L{"020    $a978-80-00-05432-1", "020    $z80-00-05432-9", "245 10 $aA"} << "" << L{"A", "", "", "", "", "", "", "Kniha"};
        // The preferred ISBN, given in its ISBN-10 form, selects the second 020. Both its ISBN-13
        // and its own price of 249 are taken, not the first field's 399.
        QTest::newRow("the ISBN asked for, with its price") << kBook << L{"020    $a978-80-00-05432-2$q(váz.)$cKč 399", "020    $a978-80-204-1230-0$q(brož.)$cKč 249", "245 10 $aA"} << "8020412301" << L{"A", "", "", "9788020412300", "249", "", "", "Kniha"};
        // Brackets and the question mark are removed from both publisher and year. The ©2004 of
        // 264 with second indicator 4 is not taken while 264 _1 gives a year.
        QTest::newRow("year: copyright, brackets") << kBook << L{"245 10 $aA", "264  1 $aBrno :$b[Host],$c[2005?]", "264  4 $c©2004"} << "" << L{"A", "", "Host", "", "", "", "2005", "Kniha"};
        QTest::newRow("year: c1999") << kBook << L{"245 10 $aA", "260    $bAventinum,$cc1999."} << "" << L{"A", "", "Aventinum", "", "", "", "1999", "Kniha"};
        // Leader 06 'j' is a musical sound recording, so druh stays empty where a book gives
        // "Kniha".
        QTest::newRow("a sound recording is no book") << "00000njm a2200000 i 4500" << L{"245 00 $aSkřivánci na niti"} << "" << L{"Skřivánci na niti", "", "", "", "", "", "", ""};
        // clang-format on
    }
    // Each row's fields become one MARCXML record through marcXml(), which is then read and mapped
    // the same way a catalogue's answer is.
    void mapping()
    {
        QFETCH(QString, leader);
        QFETCH(QStringList, fields);
        QFETCH(QString, preferredIsbn);
        QFETCH(QStringList, medium);
        QCOMPARE(shown(mediumOf(marcXml(leader, fields), preferredIsbn)), medium);
    }

    // The report's category from the type of record (leader 06), the audience (008/22) and the literary form
    // (008/33); nothing where the record does not say.
    void category_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("category");
        // clang-format off
        QTest::newRow("novel for adults") << "a" << "e" << "f" << "beletrie pro dospělé";
        // A blank audience with fiction ('1') counts as for adults.
        QTest::newRow("fiction, audience blank") << "a" << " " << "1" << "beletrie pro dospělé";
        QTest::newRow("poetry for children") << "a" << "c" << "p" << "beletrie pro děti";
        QTest::newRow("juvenile fiction") << "a" << "j" << "1" << "beletrie pro děti";
        QTest::newRow("non-fiction for adults") << "a" << "g" << "0" << "naučná pro dospělé";
        QTest::newRow("non-fiction preschool") << "a" << "a" << "0" << "naučná pro děti";
        // An unknown ('u') or uncoded ('|') literary form gives no category, even for a book.
        QTest::newRow("form unknown") << "a" << "j" << "u" << "";
        QTest::newRow("form not coded") << "a" << "e" << "|" << "";
        QTest::newRow("spoken word") << "i" << "j" << " " << "zvukové dokumenty";
        QTest::newRow("music") << "j" << " " << " " << "zvukové dokumenty";
        QTest::newRow("video") << "g" << "e" << " " << "obrazové dokumenty";
        // A map (type 'e') has no category whatever its 008 says.
        QTest::newRow("map") << "e" << " " << "0" << "";
        // clang-format on
    }
    // The 008 is 40 characters long. Position 22 starts blank and 33 starts '0', and the row's
    // values overwrite both before the record is built.
    void category()
    {
        QFETCH(QString, type);
        QFETCH(QString, audience);
        QFETCH(QString, form);
        QFETCH(QString, category);
        QString leader = kBook;
        leader[6] = type[0];
        QString fixed = QStringLiteral("191203s2019    xr            000 0 cze  ");
        fixed[22] = audience[0];
        fixed[33] = form[0];
        const CatalogueMedium m = mediumOf(marcXml(leader, {"008 " + fixed, "245 10 $aA"}));
        QCOMPARE(m.kategorie, category);
        // Without 008 a book has no category.
        if (type == "a") QCOMPARE(mediumOf(marcXml(leader, {"245 10 $aA"})).kategorie, QString());
    }

    // The same record in each form another system exports gives the same medium, diacritics included; an ISO 2709
    // record that is UTF-8 though its leader does not say so is read as UTF-8.
    void charsets_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("MARCXML") << "MARCXML";
        QTest::newRow("ISO 2709, UTF-8") << "UTF-8";
        QTest::newRow("ISO 2709, MARC-8") << "MARC-8";
        QTest::newRow("ISO 2709, UTF-8, leader blank") << "UTF-8 unmarked";
    }
    // One MARCXML record is converted to ISO 2709 in the row's encoding. For those forms the raw
    // reader is checked first, and then the mapping of every form must give the same eight fields.
    void charsets()
    {
        QFETCH(QString, form);
        const QByteArray xml =
            marcXml(kBook, {"020    $a978-80-00-05432-2$cKč 1 249,50", "100 1  $aŽluťoučký, Kůň,",
                            "245 10 $aŘíšské úpění ďáblových ódy :$bčeská ňadra /",
                            "264  1 $aČeské Budějovice :$bŠťastný Ďábel,$c2022", "655  7 $aúžasné příběhy"});
        QByteArray bytes = xml;
        MarcCharset expected = MarcCharset::Utf8;
        if (form != "MARCXML") {
            bytes = iso2709(marcCollection({xml}), form == "MARC-8" ? IsoCharset::Marc8 : IsoCharset::Utf8);
            QVERIFY(!bytes.isEmpty());
            // Byte 9 of an ISO 2709 record is leader position 09, the coding scheme. Blanking it
            // makes the reader find UTF-8 from the bytes alone, and the test expects it to do so
            // with no doubt flagged.
            if (form == "UTF-8 unmarked") bytes[9] = ' ';
            if (form == "MARC-8") expected = MarcCharset::Marc8;
            Iso2709Reader reader;
            MarcRecord record;
            QString why;
            const Iso2709Reader::Read read = reader.read(bytes.constData(), bytes.size(), record, why);
            // The single record must account for every byte of the buffer, so nothing is left
            // unread or read past.
            QCOMPARE(read.length, bytes.size());
            QCOMPARE(read.charset, expected);
            QVERIFY(!read.doubtful);
        }
        QCOMPARE(shown(mediumOf(bytes)),
                 (QStringList{"Říšské úpění ďáblových ódy : česká ňadra", "Kůň Žluťoučký", "Šťastný Ďábel",
                              "9788000054322", "1250", "úžasné příběhy", "2022", "Kniha"}));
    }

    // Bytes that are no record are refused with a reason, not read as one.
    void notARecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("a web page") << QByteArray("<html><body>Chyba 500</body></html>") << "v XML není záznam MARC";
        QTest::newRow("broken XML") << QByteArray("<record xmlns=\"http://www.loc.gov/MARC21/slim\"><leader>") << "XML je poškozené";
        QTest::newRow("text") << QByteArray("Toto není záznam.") << "záznam nezačíná návěštím ISO 2709";
        // The leader's first five digits, 00100, claim a 100-byte record, but only its 24 leader
        // bytes are present.
        QTest::newRow("a leader and nothing more") << QByteArray("00100nam a2200000 i 4500") << "soubor končí uprostřed záznamu";
        // clang-format on
    }
    // Only the start of the reason is compared, so details added after it do not break the case.
    void notARecord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        MarcRecord record;
        QString reason;
        QVERIFY(!readMarcRecord(bytes, record, reason));
        QVERIFY2(reason.startsWith(why), qPrintable(reason));
    }

    // No file: the two catalogues of the National Library. A list written is read back as it was, in Windows-1250
    // with CR LF like the other settings files; nastaveni.cfg is not touched.
    void catalogueFile()
    {
        // The settings bytes are taken before any catalogue is written, so the final comparison
        // proves writeCatalogues leaves nastaveni.cfg byte for byte as it was.
        LibraryFixture f;
        f.writeSettings({"14", "1", "F", "7", "", "", "F"});
        const QByteArray settings = bytesOf(kSettingsFile);
        // No catalogue file has been written yet, so readCatalogues falls back to
        // defaultCatalogues(), the two National Library Z39.50 catalogues on port 9991.
        const CatalogueList defaults = readCatalogues();
        QCOMPARE(defaults.catalogues, defaultCatalogues());
        QCOMPARE(defaults.catalogues[0].name, QString("Souborný katalog ČR"));
        QCOMPARE(defaults.catalogues[0].host, QString("aleph.nkp.cz"));
        QCOMPARE(defaults.catalogues[0].port, 9991);
        QCOMPARE(defaults.catalogues[0].database, QString("SKC-UTF"));
        QCOMPARE(defaults.catalogues[1].database, QString("NKC-UTF"));

        const std::vector<Catalogue> mine = {
            {"Knihovna Jiřího Mahena", "kjm.example.cz", 80, "sru/katalog", CatalogueProtocol::Sru,
             RecordSyntax::MarcXml},
            {"Národní bibliografie", "aleph.nkp.cz", 9991, "NKC-UTF", CatalogueProtocol::Z3950, RecordSyntax::Marc21},
        };
        writeCatalogues(mine);
        QCOMPARE(readCatalogues().catalogues, mine);
        // Each line holds six fields separated by semicolons (name, host, port, database,
        // protocol, syntax) and ends in CR LF. The text is encoded in Windows-1250.
        QCOMPARE(bytesOf(kCataloguesFile), toWindows1250("Knihovna Jiřího Mahena;kjm.example.cz;80;sru/katalog;SRU;"
                                                         "MARCXML\r\nNárodní bibliografie;aleph.nkp.cz;9991;NKC-UTF;"
                                                         "Z39.50;MARC21\r\n"));
        QCOMPARE(bytesOf(kSettingsFile), settings);

        // An empty list still writes a file. Reading it gives no catalogues, unlike a missing
        // file, which gives the defaults.
        writeCatalogues({});
        QVERIFY(readCatalogues().catalogues.empty()); // none chosen, not the defaults
    }

    // Lines that are no catalogue are left out and named; the others are kept. A catalogue that cannot be kept is
    // refused with the reason, the file unchanged.
    void catalogueFileProblems()
    {
        LibraryFixture f;
        writeBytes(kCataloguesFile, toWindows1250("Dobrý;k.example.cz;210;Default;Z39.50;MARC21\r\n"
                                                  "Krátký;k.example.cz;210\r\n"
                                                  "Špatný port;k.example.cz;dvě stě;Default;Z39.50;MARC21\r\n"
                                                  "Bez serveru;;210;Default;Z39.50;MARC21\r\n"
                                                  "Divný protokol;k.example.cz;210;Default;HTTP;MARC21\r\n"));
        const CatalogueList list = readCatalogues();
        QCOMPARE(list.catalogues.size(), size_t(1));
        QCOMPARE(list.catalogues[0].name, QString("Dobrý"));
        QCOMPARE(list.problems, (QStringList{"Katalogy.cfg, řádek 2: čekáno šest údajů oddělených středníkem",
                                             "Katalogy.cfg, řádek 3: port \"dvě stě\" není číslo",
                                             "Katalogy.cfg, řádek 4: Server katalogu chybí.",
                                             "Katalogy.cfg, řádek 5: protokol \"HTTP\" není Z39.50 ani SRU"}));

        // Snapshot of the file, so the check after the refused writes shows none of them changed
        // it.
        const QByteArray before = bytesOf(kCataloguesFile);
        // clang-format off
        const std::pair<Catalogue, QString> refused[] = {
            {{"Katalog; druhý", "k.example.cz", 210, "Default"}, "Katalog \"Katalog; druhý\": Název katalogu nesmí obsahovat středník."},
            {{"Katalog", "k.example.cz", 0, "Default"}, "Katalog \"Katalog\": Port katalogu musí být číslo od 1 do 65535."},
            {{"Katalog", "k.example.cz", 210, " "}, "Katalog \"Katalog\": Databáze katalogu chybí."},
            {{"Katalog ☃", "k.example.cz", 210, "Default"}, "Katalog \"Katalog ☃\": Název katalogu: "},
        };
        // clang-format on
        for (const auto& [catalogue, message] : refused) {
            // Each write must throw AppError; reaching QFAIL means a catalogue that cannot be kept
            // was written.
            try {
                writeCatalogues({catalogue});
                QFAIL("a catalogue that cannot be kept was written");
            } catch (const AppError& e) {
                QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            }
        }
        QCOMPARE(bytesOf(kCataloguesFile), before);
    }
};

// Runs the slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "test_catalogue_records.moc"
