// A school's catalogue from another system, imported as MARC: the preview's rows (new, already in the library by
// code, a title already in the stock saved only when asked, skipped with the reason) in every form the file may
// come in, the 8-bit files of older Czech programs and the choice of their character set, UNIMARC, the media
// written after a backup, damaged files and records and files of another kind, records of 100,000 bytes, 50,000
// records with progress, and a kill during the transaction.
#include "data/base/errors.h"
#include "data/catalogue/marc_import.h"
#include "data/db/database.h"
#include "data/library/backups.h"
#include "support/fixture.h"
#include "support/marc_records.h"

#include <QProcess>
#include <QtTest>
#include <cstdio>

namespace {

const QString kBook = QStringLiteral("00000nam a2200000 i 4500");

// The file of the preview case: a record of each kind the preview tells apart.
QList<QByteArray> schoolCatalogue()
{
    return {
        marcXml(kBook, {"020    $a978-80-00-05432-2$cKč 299,00", "100 1  $aČapek, Karel,",
                        "245 10 $aDášeňka, čili, Život štěněte /", "264  1 $aPraha :$bAlbatros,$c2019",
                        "996    $b31000001$cII-1", "996    $b31000002$cII-1"}),
        marcXml(kBook, {"020    $a80-00-05432-9", "100 1  $aNěmcová, Božena"}),
        marcXml(kBook, {"245 10 $aBylo nás pět /", "100 1  $aPoláček, Karel", "996    $b4711"}),
        marcXml(kBook, {"020    $a80-00-05437-X$cKč 150", "245 10 $aMalý princ /", "996    $b31000009"}),
        marcXml(kBook, {"245 10 $aOpakovaný kód", "996    $b0031000001"}),
        marcXml(kBook, {"245 10 $aŽákův kód :$bpříběh", "910    $aBOG001$bZ000001"}),
        marcXml(kBook, {"245 10 $aBez ceny a kódu", "655  7 $apoezie"}),
        marcXml(kBook, {"020    $a978-80-00-05432-2$cKč 299,00", "245 10 $aDášeňka, čili, Život štěněte /",
                        "996    $b31000003"}),
        marcXml(kBook, {"020    $a978-80-204-1230-0$cKč 199", "100 1  $aStevenson, Robert Louis,",
                        "245 10 $aOstrov pokladů /", "996    $b31000010"}),
    };
}

QByteArray fileBytes(const QList<QByteArray>& records, const QString& form)
{
    const QByteArray xml = marcCollection(records);
    if (form == "MARCXML") return xml;
    return iso2709(xml, form == "MARC-8" ? IsoCharset::Marc8 : IsoCharset::Utf8);
}

QStringList previewOf(const MarcFile& file)
{
    QStringList rows;
    for (const MarcImportRow& r : file.rows)
        rows << QStringLiteral("%1 | %2 | %3 | %4")
                    .arg(r.record)
                    .arg(r.medium.nazev, r.recordCode, marcImportActionText(r));
    return rows;
}

int mediaCount()
{
    return LibraryFixture::scalar("SELECT count(*) FROM media").toInt();
}

// The child of the kill case: imports the file in the library folder and stops halfway through its transaction,
// says so on its output and waits there to be killed.
int importAndWait(const QString& folder, const QString& path)
{
    QDir::setCurrent(folder);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    openDatabase();
    MarcFile file = readMarcFile(path);
    planMarcImport(file);
    applyMarcImport(file, [](int64_t done, int64_t total) {
        if (done >= total / 2) {
            std::printf("uprostřed\n");
            std::fflush(stdout);
            std::getchar(); // never answered: the test kills this process here
        }
        return true;
    });
    return 0;
}

} // namespace

class TestMarcImport : public QObject {
    Q_OBJECT
  private slots:
    // Each row as the preview shows it, the same from each form of the file; the import writes the new media with
    // their codes (or the default where a record has none or a pupil has it) after a backup.
    void previewAndImport_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("charsets");
        QTest::newRow("MARCXML") << "MARCXML"
                                 << "MARCXML"
                                 << "UTF-8";
        QTest::newRow("ISO 2709, UTF-8") << "UTF-8"
                                         << "ISO 2709"
                                         << "UTF-8";
        QTest::newRow("ISO 2709, MARC-8") << "MARC-8"
                                          << "ISO 2709"
                                          << "MARC-8";
    }
    void previewAndImport()
    {
        QFETCH(QString, form);
        QFETCH(QString, format);
        QFETCH(QString, charsets);
        LibraryFixture f;
        const int bylo = f.addMedium("Bylo nás pět");
        f.exec("UPDATE media SET Kod = '4711' WHERE ID_Media = ?", {bylo});
        const int princ = f.addMedium("Malý princ");
        f.exec("UPDATE media SET ISBN = '9788000054377' WHERE ID_Media = ?", {princ});
        const int typed = f.addMedium("Ostrov pokladů", "Robert Louis Stevenson"); // typed by hand: no ISBN
        const int pupil = f.addCustomer("3.A", "Malá", "Eva");
        f.exec("UPDATE zakaznici SET Kod = 'Z000001' WHERE ID_Osoby = ?", {pupil});
        writeBytes("katalog.dat", fileBytes(schoolCatalogue(), form));

        MarcFile file = readMarcFile("katalog.dat");
        planMarcImport(file);
        QCOMPARE(file.format, format);
        QCOMPARE(file.charsets, charsets);
        QCOMPARE(file.records, 9);
        QVERIFY(file.damage.isEmpty());
        const QStringList expected = {
            "1 | Dášeňka, čili, Život štěněte | 31000001 | nové médium",
            "1 | Dášeňka, čili, Život štěněte | 31000002 | nové médium",
            "2 |  |  | přeskočeno: záznam nemá název (245 $a)",
            QString("3 | Bylo nás pět | 4711 | už je v evidenci: kód 4711 (médium č. %1)").arg(bylo),
            QString("4 | Malý princ | 31000009 | už ve fondu: 1 výtisk, kód %1").arg(princ),
            "5 | Opakovaný kód | 0031000001 | přeskočeno: kód 0031000001 má už 1. záznam souboru",
            "6 | Žákův kód : příběh | Z000001 | nové médium (kód Z000001 má žák, médium dostane výchozí kód; bez ceny "
            "v Kč, uloží se 0)",
            "7 | Bez ceny a kódu |  | nové médium (bez ceny v Kč, uloží se 0)",
            "8 | Dášeňka, čili, Život štěněte | 31000003 | nové médium",
            QString("9 | Ostrov pokladů | 31000010 | už ve fondu: 1 výtisk se stejným názvem a autorem, kód %1")
                .arg(typed),
        };
        QCOMPARE(previewOf(file), expected);
        MarcImportCounts planned = marcImportCounts(file);
        QCOMPARE(planned.added, 5);
        QCOMPARE(planned.present, 1);
        QCOMPARE(planned.inStock, 2);
        QCOMPARE(planned.skipped, 2);
        // A new copy of "Malý princ" is asked for; "Ostrov pokladů" is not.
        file.rows[4].addCopy = true;
        QCOMPARE(marcImportActionText(file.rows[4]), QString("další výtisk, už ve fondu: 1 výtisk, kód %1").arg(princ));
        planned = marcImportCounts(file);
        QCOMPARE(planned.added, 6);
        QCOMPARE(planned.inStock, 1);

        const int before = mediaCount();
        const MarcImportCounts done = applyMarcImport(file);
        QCOMPARE(done.added, 6);
        QCOMPARE(mediaCount(), before + 6);
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media WHERE Nazev = 'Malý princ'").toInt(), 2);
        QCOMPARE(LibraryFixture::scalar("SELECT Cena || '|' || ISBN FROM media WHERE Kod = '31000009'").toString(),
                 QString("150|9788000054377"));
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media WHERE Nazev = 'Ostrov pokladů'").toInt(), 1);
        QCOMPARE(listBackups(backupFolder()).size(), size_t(1));
        QCOMPARE(listBackups(backupFolder())[0].kind, BackupKind::BeforeImport);
        const auto medium = [](const QString& nazev, const QString& kod) {
            return LibraryFixture::scalar("SELECT Nazev || '|' || Autor || '|' || Druh || '|' || Vydal || '|' || "
                                          "Cena || '|' || coalesce(ISBN, '') || '|' || Stav FROM media WHERE Nazev = ? "
                                          "AND Kod = ?",
                                          {nazev, kod})
                .toString();
        };
        QCOMPARE(medium("Dášeňka, čili, Život štěněte", "31000001"),
                 QString("Dášeňka, čili, Život štěněte|Karel Čapek|Kniha|Albatros|299|9788000054322|Nepůjčeno"));
        QCOMPARE(medium("Dášeňka, čili, Život štěněte", "31000002").section('|', 5, 5), QString("9788000054322"));
        // The year of publication with it, acquired the day of the import, how left unsaid.
        QCOMPARE(LibraryFixture::scalar("SELECT Rok_Vydani || '|' || Ziskano || '|' || coalesce(Nabyti, 'null') FROM"
                                        " media WHERE Kod = '31000001'")
                     .toString(),
                 QString("2019|2026-12-16|null"));
        QCOMPARE(medium("Dášeňka, čili, Život štěněte", "31000003").section('|', 4, 4), QString("299"));
        // Without a code of their own: the default, their number.
        for (const char* nazev : {"Žákův kód : příběh", "Bez ceny a kódu"}) {
            const int id = LibraryFixture::scalar("SELECT ID_Media FROM media WHERE Nazev = ?", {nazev}).toInt();
            QCOMPARE(medium(nazev, QString::number(id)).section('|', 4, 4), QString("0"));
        }

        // The same file again: everything it brings is there already.
        for (MarcImportRow& row : file.rows)
            row.addCopy = false;
        planMarcImport(file);
        QCOMPARE(marcImportCounts(file).added, 0);
    }

    // A file cut in the middle of a record: the records before the cut are read, and where it is cut is said.
    void truncatedFile_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("damage");
        QTest::newRow("ISO 2709") << "UTF-8"
                                  << "Soubor končí uprostřed 3. záznamu (je zkrácený).";
        QTest::newRow("MARCXML") << "MARCXML"
                                 << "Soubor je poškozený za 2. záznamem: XML je poškozené na řádku";
    }
    void truncatedFile()
    {
        QFETCH(QString, form);
        QFETCH(QString, damage);
        LibraryFixture f;
        const QList<QByteArray> records = schoolCatalogue();
        const QByteArray whole = fileBytes(records, form);
        const QByteArray firstTwo = fileBytes(records.mid(0, 2), form);
        const QByteArray firstThree = fileBytes(records.mid(0, 3), form);
        // Cut inside the third record: past the first two, short of the third's end.
        const qsizetype cut = form == "MARCXML" ? whole.indexOf("Bylo nás") : (firstTwo.size() + firstThree.size()) / 2;
        QVERIFY(cut > 0);
        writeBytes("zkraceny.mrc", whole.left(cut));
        MarcFile file = readMarcFile("zkraceny.mrc");
        QVERIFY2(file.damage.startsWith(damage), qPrintable(file.damage));
        QCOMPARE(file.records, 2);
        planMarcImport(file);
        QCOMPARE(marcImportCounts(file).added, 2); // the two copies of the first record
    }

    // A file of another kind, or empty, is refused with a Czech message and nothing read.
    void notAMarcFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString other = "Soubor \"soubor.mrc\" není katalog ve formátu MARC (ISO 2709 ani MARCXML).";
        // clang-format off
        QTest::newRow("empty") << QByteArray() << other;
        QTest::newRow("a class list") << QByteArray("Příjmení;Jméno;Třída\nMalá;Eva;3.A\n") << other;
        QTest::newRow("a PDF") << QByteArray("%PDF-1.7\n%âãÏÓ\n1 0 obj\n") << other;
        QTest::newRow("XML of another kind") << QByteArray("<?xml version=\"1.0\"?><seznam><kniha/></seznam>") << other;
        QTest::newRow("digits, no record") << QByteArray("12345 a tak dále, žádný záznam\x1d") << "Soubor \"soubor.mrc\" nelze číst jako katalog MARC: Soubor končí uprostřed 1. záznamu (je zkrácený).";
        QTest::newRow("a record's start") << QByteArray("00349nam a2200109 i 4500001001300000008004") << "Soubor \"soubor.mrc\" nelze číst jako katalog MARC: Soubor končí uprostřed 1. záznamu (je zkrácený).";
        // clang-format on
    }
    void notAMarcFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        LibraryFixture f;
        writeBytes("soubor.mrc", bytes);
        try {
            readMarcFile("soubor.mrc");
            QFAIL("a file of another kind was read");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // A record of 100,000 bytes (a long table of contents): read from MARCXML; ISO 2709 cannot state such a length,
    // so the record whose length disagrees with its end is skipped with that reason and the next one is read.
    void recordOf100000Bytes()
    {
        LibraryFixture f;
        QStringList fields = {"245 10 $aDlouhý obsah", "100 1  $aDlouhá, Anna"};
        for (int i = 0; i < 30; ++i)
            fields << "505 0  $a" + QString("Kapitola o všem možném; ").repeated(150);
        const QByteArray big = marcXml(kBook, fields);
        const QByteArray small = marcXml(kBook, {"245 10 $aKrátký"});

        const QByteArray xml = marcCollection({big, small});
        QVERIFY(xml.size() > 100000);
        writeBytes("velky.xml", xml);
        MarcFile fromXml = readMarcFile("velky.xml");
        planMarcImport(fromXml);
        QCOMPARE(previewOf(fromXml), (QStringList{"1 | Dlouhý obsah |  | nové médium (bez ceny v Kč, uloží se 0)",
                                                  "2 | Krátký |  | nové médium (bez ceny v Kč, uloží se 0)"}));

        // yaz-marcdump writes the long record as long as ISO 2709 allows; bytes added to its last field (its
        // directory and leader unchanged) make it 100,000 bytes.
        QByteArray iso = iso2709(marcCollection({big, small, small}), IsoCharset::Utf8);
        const qsizetype firstEnd = iso.indexOf('\x1d') + 1;
        QVERIFY(firstEnd > 90000 && firstEnd < 100000);
        iso.insert(firstEnd - 2, QByteArray(100000 - firstEnd, 'x'));
        QCOMPARE(iso.indexOf('\x1d') + 1, 100000);
        writeBytes("velky.mrc", iso);
        MarcFile fromIso = readMarcFile("velky.mrc");
        planMarcImport(fromIso);
        QCOMPARE(previewOf(fromIso),
                 (QStringList{"1 |  |  | přeskočeno: nelze přečíst: délka záznamu v návěští nesouhlasí s jeho "
                              "koncem; záznam začíná na bajtu 0 souboru",
                              "2 | Krátký |  | nové médium (bez ceny v Kč, uloží se 0)",
                              "3 | Krátký |  | nové médium (bez ceny v Kč, uloží se 0)"}));
    }

    // Czech records as older Czech programs export them, in an 8-bit set with the leader's position 9 blank (or
    // claiming UTF-8): the file waits for its set to be chosen, each set offered with how the records in doubt
    // read in it and how many do not read at all, and nothing can be saved before; the set chosen reads the
    // titles, names and prices right, and the import saves them so.
    void eightBitCatalogue_data()
    {
        QTest::addColumn<QString>("iconv");
        QTest::addColumn<QChar>("position9");
        QTest::addColumn<QString>("sets");   // offered, in order, each with its records in doubt that do not read
        QTest::addColumn<QString>("second"); // the second record in doubt as the first set offered reads it
        QTest::addColumn<int>("chosen");     // the right set's place among them
        // clang-format off
        QTest::newRow("Windows-1250") << "CP1250" << QChar(' ') << "Windows-1250 0, ISO 8859-2 2, UTF-8 4, MARC-8 3" << "Šťastný Žabák / Karel Čapek" << 0;
        QTest::newRow("ISO 8859-2") << "ISO-8859-2" << QChar(' ') << "Windows-1250 0, ISO 8859-2 0, UTF-8 4, MARC-8 3" << "©»astný ®abák / Karel Čapek" << 1;
        QTest::newRow("Windows-1250, leader says UTF-8") << "CP1250" << QChar('a') << "Windows-1250 0, ISO 8859-2 2, MARC-8 3, UTF-8 4" << "Šťastný Žabák / Karel Čapek" << 0;
        // clang-format on
    }
    void eightBitCatalogue()
    {
        QFETCH(QString, iconv);
        QFETCH(QChar, position9);
        QFETCH(int, chosen);
        LibraryFixture f;
        QString leader = kBook;
        leader[9] = position9;
        const QList<QPair<QString, QStringList>> records = {
            {leader,
             {"020    $a978-80-00-05432-2$cKč 1.299,00", "100 1  $aNěmcová, Božena,",
              "245 10 $aBabička :$bobrazy venkovského života /", "264  1 $aPraha :$bOdeon,$c1990",
              "996    $b41000001"}},
            {leader, {"020    $c1 299 Kč", "100 1  $aČapek, Karel", "245 10 $aŠťastný Žabák", "996    $b41000002"}},
            {leader,
             {"020    $cKč 99,90", "100 1  $aSaint-Exupéry, Antoine de", "245 10 $aMalý princ", "996    $b41000003"}},
            {leader, {"020    $c250,- Kč", "100 1  $aTolkien, J. R. R.", "245 10 $aHobit", "996    $b41000004"}},
        };
        const QByteArray bytes = iso2709In(records, iconv);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains("\xC4")); // no UTF-8 in it
        writeBytes("stary.iso", bytes);

        MarcFile file = readMarcFile("stary.iso");
        QVERIFY(file.awaitsCharset());
        QCOMPARE(file.charsets, QString("kódování nejisté"));
        QStringList sets;
        for (const MarcCharsetReading& r : file.readings)
            sets << QString("%1 %2").arg(marcCharsetName(r.charset)).arg(r.unreadable);
        QTEST(sets.join(", "), "sets");
        QTEST(file.readings[0].titles.value(1), "second");
        const QStringList right = {"Babička : obrazy venkovského života / Božena Němcová",
                                   "Šťastný Žabák / Karel Čapek", "Malý princ / Antoine de Saint-Exupéry"};
        QCOMPARE(file.readings[static_cast<size_t>(chosen)].titles, right);
        // MARC-8 cannot read them, and neither can UTF-8: their titles are not shown as anything.
        QCOMPARE(file.readings.back().titles.value(0), QString("(nelze přečíst)"));

        // Nothing is saved before the set is chosen.
        planMarcImport(file);
        const int before = mediaCount();
        try {
            applyMarcImport(file);
            QFAIL("a file in doubt was saved");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("Nejdřív vyberte kódování, ve kterém se názvy katalogu čtou správně."));
        }
        QCOMPARE(mediaCount(), before);
        QVERIFY(listBackups(backupFolder()).empty());

        const MarcCharset charset = file.readings[static_cast<size_t>(chosen)].charset;
        file = readMarcFile("stary.iso", {}, charset);
        QVERIFY(!file.awaitsCharset());
        QCOMPARE(file.chosen, std::optional(charset));
        QCOMPARE(file.charsets, marcCharsetName(charset));
        QCOMPARE(file.readings.size(), size_t(4)); // still offered, to choose again
        planMarcImport(file);
        QStringList rows;
        for (const MarcImportRow& r : file.rows)
            rows << r.medium.nazev + " | " + r.medium.autor + " | " + r.medium.cena;
        QCOMPARE(rows, (QStringList{"Babička : obrazy venkovského života | Božena Němcová | 1299",
                                    "Šťastný Žabák | Karel Čapek | 1299", "Malý princ | Antoine de Saint-Exupéry | 100",
                                    "Hobit | J. R. R. Tolkien | 250"}));
        QCOMPARE(applyMarcImport(file).added, 4);
        QCOMPARE(LibraryFixture::scalar("SELECT group_concat(Nazev || '/' || Autor || '/' || Cena, '; ') FROM"
                                        " (SELECT * FROM media WHERE Kod LIKE '4100000_' ORDER BY Kod)")
                     .toString(),
                 QString("Babička : obrazy venkovského života/Božena Němcová/1299; Šťastný Žabák/Karel Čapek/1299; "
                         "Malý princ/Antoine de Saint-Exupéry/100; Hobit/J. R. R. Tolkien/250"));
    }

    // UNIMARC is read by its own fields (200 title, 700 author, 210 publisher, 010 ISBN and price), its 100 field
    // of coded data never taken for an author; a record of it without a title says which field it lacks.
    void unimarcRecords()
    {
        LibraryFixture f;
        const QString unimarc = "00000nam0 2200000   450 ";
        const QByteArray xml = marcCollection(
            {marcXml(unimarc, {"010    $a80-00-05432-9$dKč 249,00", "100    $a20190301d1990    m  y0czey0103    ba",
                               "200 1  $aBabička$eobrazy venkovského života$fBožena Němcová",
                               "210    $aPraha$cOdeon$d1990", "700  1 $aNěmcová$bBožena", "996    $b52000001"}),
             marcXml(unimarc, {"100    $a20190301d1990    m  y0czey0103    ba", "700  1 $aLada$bJosef"})});
        writeBytes("unimarc.mrc", iso2709(xml, IsoCharset::Utf8));
        MarcFile file = readMarcFile("unimarc.mrc");
        QCOMPARE(file.format, QString("ISO 2709, UNIMARC"));
        planMarcImport(file);
        QCOMPARE(previewOf(file), (QStringList{"1 | Babička : obrazy venkovského života | 52000001 | nové médium",
                                               "2 |  |  | přeskočeno: záznam UNIMARC nemá název (200 $a)"}));
        const CatalogueMedium& m = file.rows[0].medium;
        QCOMPARE(QStringList({m.autor, m.vydal, m.rok, m.isbn, m.cena, m.druh}),
                 QStringList({"Božena Němcová", "Odeon", "1990", "9788000054322", "249", "Kniha"}));
    }

    // A record whose directory is damaged is not read as a record without a title: it cannot be read, and the
    // preview says where in the file it begins; the records after it are read.
    void damagedRecord()
    {
        LibraryFixture f;
        QByteArray bytes = fileBytes(schoolCatalogue().mid(0, 3), "UTF-8");
        const qsizetype second = bytes.indexOf('\x1d') + 1;
        bytes.replace(second + 24, 6, "ab!c00"); // the first entry of its directory
        writeBytes("poskozeny.mrc", bytes);
        MarcFile file = readMarcFile("poskozeny.mrc");
        planMarcImport(file);
        const QStringList rows = previewOf(file);
        QCOMPARE(rows.size(), 4);
        QVERIFY2(rows[2].startsWith("2 |  |  | přeskočeno: nelze přečíst: záznam je poškozený: adresář má 2 polí, "
                                    "přečteno 0 ("),
                 qPrintable(rows[2]));
        QVERIFY2(rows[2].endsWith(QString("; záznam začíná na bajtu %1 souboru").arg(second)), qPrintable(rows[2]));
        QVERIFY(rows[3].startsWith("3 | Bylo nás pět | 4711 | nové médium"));
    }

    // 50,000 records: reading reports its progress to the end and can be stopped; the import writes them all with
    // its progress, or, stopped, none.
    void fiftyThousandRecords()
    {
        LibraryFixture f;
        QList<QByteArray> records;
        for (int i = 1; i <= 50000; ++i)
            records << marcXml(kBook, {QString("245 10 $aKniha číslo %1 /").arg(i), "100 1  $aNovák, Jan",
                                       QString("996    $b%1").arg(500000 + i)});
        const QByteArray iso = iso2709(marcCollection(records), IsoCharset::Utf8);
        QVERIFY(!iso.isEmpty());
        writeBytes("velky.mrc", iso);

        QList<int64_t> steps;
        MarcFile file = readMarcFile("velky.mrc", [&](int64_t done, int64_t total) {
            steps << done;
            return total == iso.size();
        });
        QCOMPARE(file.records, 50000);
        QVERIFY(steps.size() > 2);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        QCOMPARE(steps.last(), int64_t(iso.size()));
        try {
            readMarcFile("velky.mrc", [](int64_t done, int64_t) { return done < 2000000; });
            QFAIL("the reading was not stopped");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("Čtení souboru bylo přerušeno."));
        }

        planMarcImport(file);
        const int before = mediaCount();
        try {
            applyMarcImport(file, [](int64_t done, int64_t) { return done < 5000; });
            QFAIL("the import was not stopped");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("Import byl přerušen; databáze zůstala beze změny."));
        }
        QCOMPARE(mediaCount(), before);

        int64_t last = 0;
        applyMarcImport(file, [&](int64_t done, int64_t) {
            last = done;
            return true;
        });
        QCOMPARE(last, int64_t(50000));
        QCOMPARE(mediaCount(), before + 50000);
        QCOMPARE(LibraryFixture::scalar("SELECT Nazev FROM media WHERE Kod = '549999'").toString(),
                 QString("Kniha číslo 49999"));
    }

    // The import killed halfway through its transaction: the library holds all of it or none, and opens.
    void killDuringTheTransaction()
    {
        LibraryFixture f;
        f.addMedium("Dřívější kniha");
        QList<QByteArray> records;
        for (int i = 1; i <= 3000; ++i)
            records << marcXml(kBook, {QString("245 10 $aKniha %1").arg(i)});
        writeBytes("katalog.xml", marcCollection(records));
        closeDatabase();

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--import-and-wait"), f.path(), f.path() + QStringLiteral("/katalog.xml")});
        QVERIFY(child.waitForStarted(10000));
        QByteArray said;
        while (!said.contains("uprostřed") && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        QVERIFY2(said.contains("uprostřed"), said.constData());
        child.kill();
        QVERIFY(child.waitForFinished(10000));

        openDatabase();
        QCOMPARE(mediaCount(), 1);
        QCOMPARE(LibraryFixture::scalar("SELECT Nazev FROM media").toString(), QString("Dřívější kniha"));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--import-and-wait")
        return importAndWait(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestMarcImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_marc_import.moc"
