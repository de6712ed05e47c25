// Labels of the media and library cards: the sheets and their file, the rows each choice takes and their order,
// the layout of a label (no text over its edges, at any sheet's size and a printer's resolution), and the PDF
// read back by a barcode reader, position by position, for every sheet.
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/db/schema.h"
#include "data/library/settings_files.h"
#include "data/school/label_sheets.h"
#include "data/school/labels.h"
#include "support/barcode_reader.h"
#include "support/fixture.h"
#include "ui/label_printing.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Lets LabelSheet travel through QTest data columns, which sheetsAreChecked_data and QFETCH need.
Q_DECLARE_METATYPE(LabelSheet)

namespace {

const QDate kToday(2026, 12, 16);

// Finds a sheet by the start of its name, checking the card sheet first and then the built-in
// ones. With no match the test is marked failed, and the card sheet is still returned so the
// caller gets a valid reference.
const LabelSheet& sheetNamed(const QString& start)
{
    if (cardSheet().name.startsWith(start)) return cardSheet();
    for (const LabelSheet& sheet : builtInSheets())
        if (sheet.name.startsWith(start)) return sheet;
    QTest::qFail(qPrintable("no sheet " + start), __FILE__, __LINE__);
    return cardSheet();
}

// Codes in the order the query returned them, so comparing these lists checks order as well as
// membership.
QStringList codesOf(const std::vector<MediumLabel>& labels)
{
    QStringList codes;
    for (const MediumLabel& l : labels)
        codes << l.code;
    return codes;
}

QStringList codesOf(const std::vector<PupilCard>& cards)
{
    QStringList codes;
    for (const PupilCard& c : cards)
        codes << c.code;
    return codes;
}

// Pupil codes as the cards are expected to carry them: "Z" and the id padded with zeros to six
// digits, so 7 gives "Z000007" and 1996 gives "Z001996".
QStringList pupilCodes(const QList<int>& ids)
{
    QStringList codes;
    for (const int id : ids)
        codes << QStringLiteral("Z%1").arg(id, 6, 10, QLatin1Char('0'));
    return codes;
}

// A printer as the PDF and the preview print on, or a printer of a lower resolution.
std::unique_ptr<QPrinter> printerOf(int resolution, const QString& file)
{
    // A resolution of 0 keeps the HighResolution default, as the PDF and the preview use. Any
    // other value, such as 300, sets that many dots per inch, so coarser rounding to whole dots is
    // tested too.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    if (resolution) printer->setResolution(resolution);
    return printer;
}

// Every Czech letter with a diacritic, small and capital. Text built from it must be drawn with
// glyphs the chosen font has, and is long enough to force shrinking or shortening.
const QString kEveryLetter = QStringLiteral("áčďéěíňóřšťúůýž ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");

} // namespace

class TestLabels : public QObject {
    Q_OBJECT

  private slots:
    void sheetsAreChecked_data()
    {
        QTest::addColumn<LabelSheet>("sheet");
        QTest::addColumn<QString>("problem");
        // A sheet that fits: one millimetre of left margin ends it at 1 + 3 × 70 = 211 mm, so the
        // three labels span the 210 mm width exactly. The 0.5 mm top plus eight rows of 37 mm end
        // at 296.5 mm, inside 297 mm.
        const LabelSheet ok = {"Můj arch", 3, 8, 70, 37, 0.5, 0};
        // Copies the good sheet and applies one change, so each row below breaks exactly one rule
        // and its message can be told apart.
        const auto changed = [&](auto change) {
            LabelSheet s = ok;
            change(s);
            return s;
        };
        // clang-format off
        QTest::newRow("own") << ok << "";
        // With no top margin, rows of 37.125 mm give 8 × 37.125 = 297 mm, so a sheet ending
        // exactly on the paper's edge is accepted.
        QTest::newRow("fills A4 exactly") << changed([](LabelSheet& s) { s.top = 0; s.height = 37.125; }) << "";
        QTest::newRow("too wide") << changed([](LabelSheet& s) { s.left = 1; }) << "Štítky přesahují šířku archu A4 (210 mm): končí na 211 mm.";
        // Seven gaps of 0.1 mm between eight rows give 0.5 + 8 × 37 + 7 × 0.1 = 297.2 mm, reported
        // with a decimal comma.
        QTest::newRow("too tall") << changed([](LabelSheet& s) { s.gapY = 0.1; }) << "Štítky přesahují výšku archu A4 (297 mm): končí na 297,2 mm.";
        QTest::newRow("no name") << changed([](LabelSheet& s) { s.name = " "; }) << "Arch musí mít název.";
        QTest::newRow("semicolon") << changed([](LabelSheet& s) { s.name = "A;B"; }) << "Název archu nesmí obsahovat středník.";
        QTest::newRow("no column") << changed([](LabelSheet& s) { s.columns = 0; }) << "Arch musí mít aspoň jeden sloupec a jeden řádek štítků.";
        QTest::newRow("no width") << changed([](LabelSheet& s) { s.width = 0; }) << "Šířka a výška štítku musí být kladné.";
        QTest::newRow("negative gap") << changed([](LabelSheet& s) { s.gapX = -1; }) << "Okraje a mezery nesmějí být záporné.";
        // clang-format on
        for (const LabelSheet& sheet : builtInSheets())
            QTest::newRow(qPrintable(sheet.name)) << sheet << "";
        QTest::newRow("cards") << cardSheet() << "";
    }
    void sheetsAreChecked()
    {
        QFETCH(LabelSheet, sheet);
        QFETCH(QString, problem);
        // The fixture's locale gives the decimal comma expected in "297,2".
        LibraryFixture f(kToday); // the Czech locale
        QCOMPARE(sheetProblem(sheet), problem);
    }

    void cardsAreCentredOnA4()
    {
        const LabelSheet& cards = cardSheet();
        QCOMPARE(cards.perPage(), 10);
        // Positions 0 and 9 lie at opposite corners, so equal margins left and right, and top and
        // bottom, show the whole block is centred.
        const QRectF first = cards.label(0), last = cards.label(9);
        // 85.6 × 54 mm is the ID-1 card size of ISO/IEC 7810.
        QCOMPARE(first.size(), QSizeF(85.6, 54));
        QVERIFY(qAbs(first.left() - (kSheetWidth - last.right())) < 1e-9);
        QVERIFY(qAbs(first.top() - (kSheetHeight - last.bottom())) < 1e-9);
        QVERIFY(first.left() > 10 && first.top() > 10); // room for the cut marks
    }

    // The settings file beside nastaveni.cfg: written in Windows-1250 and read back the same; what cannot be read
    // gives its default, and a missing file gives them all.
    void settingsKeptBesideTheSettings()
    {
        LibraryFixture f(kToday);
        // With no settings file yet, the sheet name comes back empty.
        QCOMPARE(readLabelSettings().sheet, QString());
        LabelSettings settings;
        settings.library = "Knihovna ZŠ Čtyřlístek, Žďár";
        settings.sheet = "Můj arch";
        settings.symbology = CodeSymbology::Code39;
        settings.offsetX = -1.5;
        settings.offsetY = 0.25;
        settings.ownSheets = {{"Můj arch", 2, 7, 99.1, 38.1, 15.15, 4.65, 2.5, 0}};
        writeLabelSettings(settings);
        // Checks the raw bytes rather than going through the reader: the library name is in
        // Windows-1250 and the line ends with CRLF.
        QVERIFY(bytesOf(kLabelSettingsFile).contains(toWindows1250("Knihovna ZŠ Čtyřlístek, Žďár\r\n")));
        const LabelSettings read = readLabelSettings();
        QCOMPARE(read.library, settings.library);
        QCOMPARE(read.sheet, settings.sheet);
        QCOMPARE(read.symbology, CodeSymbology::Code39);
        QCOMPARE(read.offsetX, -1.5);
        QCOMPARE(read.offsetY, 0.25);
        QCOMPARE(read.ownSheets.size(), size_t(1));
        // Own sheets are compared whole, so each of the nine given values survives the round trip.
        QVERIFY(read.ownSheets[0] == settings.ownSheets[0]);

        // Lines in the order library, sheet, symbology, shift across, shift down, then one own
        // sheet per line. "QR" is no known symbology, "1,5" has a decimal comma, "Rozbitý" has too
        // few fields, and "Široký" needs 3 × 80 = 240 mm of width.
        writeLines(kLabelSettingsFile, {"Knihovna", "x", "QR", "99", "1,5", "Rozbitý;3;8", "Široký;3;8;80;37;0;0;0;0",
                                        "Čárka;2;8;105;37;0,5;0;0;0"});
        const LabelSettings damaged = readLabelSettings();
        // An unknown symbology falls back to Code 128.
        QCOMPARE(damaged.symbology, CodeSymbology::Code128);
        QCOMPARE(damaged.offsetX, 0.0); // beyond the largest shift
        // The decimal comma is accepted: "1,5" reads as 1.5.
        QCOMPARE(damaged.offsetY, 1.5);
        // Of the three sheet lines only "Čárka" is kept; its two 105 mm labels fill 210 mm
        // exactly.
        QCOMPARE(damaged.ownSheets.size(), size_t(1));
        QCOMPARE(damaged.ownSheets[0].name, QString("Čárka"));
        QCOMPARE(damaged.ownSheets[0].top, 0.5);
    }

    void mediaChosen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("since");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QStringList>("codes");
        const int all = int(MediaChoice::Kind::All), since = int(MediaChoice::Kind::AddedSince),
                  range = int(MediaChoice::Kind::CodeRange), chosen = int(MediaChoice::Kind::Chosen);
        // All twelve media except medium 3, which is destroyed. They are listed by numeric value,
        // so "10" follows "9" instead of "1".
        const QStringList stock = {"1", "2", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
        // clang-format off
        QTest::newRow("all but the destroyed, by value") << all << QDate() << "" << "" << QList<int>() << stock;
        // Media 10, 11 and 12 are stamped on or after 1 December. Medium 3 has the same day but is
        // destroyed, and medium 9 is one day early.
        QTest::newRow("added since") << since << QDate(2026, 12, 1) << "" << "" << QList<int>() << QStringList{"10", "11", "12"};
        QTest::newRow("added since today") << since << kToday << "" << "" << QList<int>() << QStringList{"12"};
        // The range compares numbers, not text: "2" to "10" takes 2 through 10 without the
        // destroyed 3, while text order would put "10" before "2".
        QTest::newRow("range") << range << QDate() << "2" << "10" << QList<int>() << QStringList{"2", "4", "5", "6", "7", "8", "9", "10"};
        // An empty bound leaves that side of the range open.
        QTest::newRow("range to") << range << QDate() << "" << "4" << QList<int>() << QStringList{"1", "2", "4"};
        // Spaces around a bound are trimmed before comparing.
        QTest::newRow("range from") << range << QDate() << " 11 " << "" << QList<int>() << QStringList{"11", "12"};
        QTest::newRow("range of one") << range << QDate() << "7" << "7" << QList<int>() << QStringList{"7"};
        // A start above the end matches nothing; the bounds are not swapped.
        QTest::newRow("range upside down") << range << QDate() << "9" << "5" << QList<int>() << QStringList();
        // Bounds that are not numbers give no labels.
        QTest::newRow("range of text") << range << QDate() << "A" << "Z" << QList<int>() << QStringList();
        // Chosen rows include the destroyed medium 3 and come back sorted by code, not in the
        // order they were chosen.
        QTest::newRow("chosen, destroyed too") << chosen << QDate() << "" << "" << QList<int>{12, 3, 5} << QStringList{"3", "5", "12"};
        QTest::newRow("chosen none") << chosen << QDate() << "" << "" << QList<int>() << QStringList();
        // clang-format on
    }
    void mediaChosen()
    {
        QFETCH(int, kind);
        QFETCH(QDate, since);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, codes);
        LibraryFixture f(kToday);
        for (int i = 1; i <= 12; ++i)
            f.addMedium(QStringLiteral("Titul %1").arg(i), "Autor", "Kniha", 100, i == 3 ? "Zničeno" : "Nepůjčeno");
        // Clears every added day first, so media left unstamped never match AddedSince, whatever
        // day their insert recorded.
        LibraryFixture::exec("UPDATE media SET Pridano = NULL");
        LibraryFixture::exec("UPDATE media SET Pridano = '2026-11-30' WHERE ID_Media = 9");
        LibraryFixture::exec("UPDATE media SET Pridano = '2026-12-01' WHERE ID_Media IN (3, 10, 11)");
        LibraryFixture::exec("UPDATE media SET Pridano = '2026-12-16' WHERE ID_Media = 12");
        MediaChoice choice;
        choice.kind = MediaChoice::Kind(kind);
        choice.since = since;
        choice.codeFrom = from;
        choice.codeTo = to;
        choice.chosen.assign(chosen.begin(), chosen.end());
        const std::vector<MediumLabel> labels = mediumLabels(choice);
        QCOMPARE(codesOf(labels), codes);
        // Each label's title must belong to its own medium id, so codes and titles from different
        // rows can't be paired.
        for (const MediumLabel& l : labels)
            QCOMPARE(l.nazev, QStringLiteral("Titul %1").arg(l.idMedia));
    }

    void pupilsChosen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("trida");
        QTest::addColumn<QDate>("since");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QStringList>("codes");
        const int byClass = int(PupilChoice::Kind::Class), all = int(PupilChoice::Kind::All),
                  since = int(PupilChoice::Kind::AddedSince), chosen = int(PupilChoice::Kind::Chosen);
        // clang-format off
        QTest::newRow("class, Czech order") << byClass << "2.A" << QDate() << QList<int>() << pupilCodes({3, 2, 4});
        // An empty class selects the pupils with no class, here only Šimek (id 5).
        QTest::newRow("no class") << byClass << "" << QDate() << QList<int>() << pupilCodes({5});
        // All pupils go class by class. Numbered classes go by number, so 2.A and 2.B come before
        // 10.A, and pupils with no class come last.
        QTest::newRow("all, by class") << all << "" << QDate() << QList<int>() << pupilCodes({3, 2, 4, 6, 1, 5});
        QTest::newRow("added since") << since << "" << QDate(2026, 9, 1) << QList<int>() << pupilCodes({4, 6});
        // Chosen pupils come back in that same class order, not in the order chosen: 2 (2.A), then
        // 1 (10.A), then 5 (no class).
        QTest::newRow("chosen") << chosen << "" << QDate() << QList<int>{5, 1, 2} << pupilCodes({2, 1, 5});
        // clang-format on
    }
    void pupilsChosen()
    {
        QFETCH(int, kind);
        QFETCH(QString, trida);
        QFETCH(QDate, since);
        QFETCH(QList<int>, chosen);
        QFETCH(QStringList, codes);
        LibraryFixture f(kToday);
        // Ids follow insert order, 1 to 6, and the expected codes rely on it.
        f.addCustomer("10.A", "Novák", "Jan");
        f.addCustomer("2.A", "Čermák", "Petr");
        f.addCustomer("2.A", "Cibulka", "Adam");
        f.addCustomer("2.A", "Dvořák", "Ota");
        f.addCustomer("", "Šimek", "Eva");
        f.addCustomer("2.B", "Horák", "Jiří");
        LibraryFixture::exec("UPDATE zakaznici SET Pridano = '2025-09-01'");
        // Only pupils 4 and 6 are stamped on or after the day used by the "added since" row.
        LibraryFixture::exec("UPDATE zakaznici SET Pridano = '2026-09-01' WHERE ID_Osoby IN (4, 6)");
        PupilChoice choice;
        choice.kind = PupilChoice::Kind(kind);
        choice.trida = trida;
        choice.since = since;
        choice.chosen.assign(chosen.begin(), chosen.end());
        const std::vector<PupilCard> cards = pupilCards(choice);
        QCOMPARE(codesOf(cards), codes);
        // For a named class the second card is Čermák, which shows that the name and class on a
        // card come from the same row as its code.
        if (kind == int(PupilChoice::Kind::Class) && !trida.isEmpty()) {
            QCOMPARE(cards[1].prijmeni, QString("Čermák"));
            QCOMPARE(cards[1].jmeno, QString("Petr"));
            QCOMPARE(cards[1].trida, QString("2.A"));
        }
    }

    void classesInTheSchoolsOrder()
    {
        LibraryFixture f(kToday);
        // Ids 1 to 7 follow this order; "2.A" appears twice (ids 4 and 6) but must be listed once.
        for (const char* trida : {"10.A", "2.B", "", "2.A", "Absolventi 2026", "2.A", "9.C"})
            f.addCustomer(trida, "Žák", "Jan");
        // Numbered classes sort by number, so 2 comes before 9 and 9 before 10. A class without a
        // leading number follows them, and the empty class comes last.
        QCOMPARE(pupilClasses(), QStringList({"2.A", "2.B", "9.C", "10.A", "Absolventi 2026", ""}));
        QCOMPARE(pupilsOfClasses({"2.A", "9.C"}), std::vector<int32_t>({4, 6, 7}));
        // The school year turns over on 1 September; 31 August still belongs to the year that
        // began the previous September.
        QCOMPARE(schoolYearText(QDate(2026, 8, 31)), QString("2025/2026"));
        QCOMPARE(schoolYearText(QDate(2026, 9, 1)), QString("2026/2027"));
    }

    // The step that records the day a row is added: rows of before it have none; a row added afterwards by any
    // insert gets the computer's day.
    void addedDayRecorded()
    {
        LibraryFixture f(kToday);
        // Builds a library at the last version before the step, so the two rows inserted next
        // predate it.
        makeLibraryOfVersion(schemaVersionAfter("den přidání žáků a médií") - 1);
        LibraryFixture::exec("INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Dluhy) VALUES ('5.A', 'Starý', 'Jan', 0)");
        LibraryFixture::exec("INSERT INTO media (Nazev, Stav) VALUES ('Stará kniha', 'Nepůjčeno')");
        closeDatabase();
        // Reopening upgrades the library to the current version, running the step over the rows
        // already there.
        openDatabase();
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QVERIFY(LibraryFixture::scalar("SELECT Pridano FROM zakaznici").isNull());
        QVERIFY(LibraryFixture::scalar("SELECT Pridano FROM media").isNull());
        // Reads the day both before and after the inserts, so a run that crosses midnight still
        // matches one of them.
        const QString before = LibraryFixture::scalar("SELECT date('now', 'localtime')").toString();
        const int pupil = f.addCustomer("1.A", "Nový", "Petr");
        const int medium = f.addMedium("Nová kniha");
        const QString after = LibraryFixture::scalar("SELECT date('now', 'localtime')").toString();
        for (const QVariant& day : {LibraryFixture::scalar("SELECT Pridano FROM zakaznici WHERE ID_Osoby = ?", {pupil}),
                                    LibraryFixture::scalar("SELECT Pridano FROM media WHERE ID_Media = ?", {medium})})
            QVERIFY2(day.toString() == before || day.toString() == after, qPrintable(day.toString()));
        PupilChoice pupils;
        pupils.kind = PupilChoice::Kind::AddedSince;
        // The recorded day used as a start date must select the new pupil and medium but not the
        // old, undated rows.
        pupils.since = QDate::fromString(before, Qt::ISODate);
        QCOMPARE(codesOf(pupilCards(pupils)), pupilCodes({pupil}));
        MediaChoice media;
        media.kind = MediaChoice::Kind::AddedSince;
        media.since = pupils.since;
        QCOMPARE(codesOf(mediumLabels(media)), QStringList{QString::number(medium)});
    }

    // Every line of a label or a card inside the label, less its padding, as laid out for the printer: a title and
    // an author of 200 characters shortened with "…", a name with every Czech letter printed as it is (made
    // smaller, or shortened), the bars inside too and their quiet zones within the label; nothing over anything.
    void textStaysInsideItsLabel_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("resolution");
        for (const LabelSheet& sheet : builtInSheets()) {
            // Each built-in sheet is laid out for the PDF's resolution and for 300 dpi, where
            // rounding to whole dots is coarser.
            QTest::newRow(qPrintable(sheet.name + ", PDF")) << sheet.name << 0;
            QTest::newRow(qPrintable(sheet.name + ", 300 dpi")) << sheet.name << 300;
        }
        QTest::newRow("cards, PDF") << cardSheet().name << 0;
        QTest::newRow("cards, 300 dpi") << cardSheet().name << 300;
    }
    void textStaysInsideItsLabel()
    {
        QFETCH(QString, sheet);
        QFETCH(int, resolution);
        QTemporaryDir dir;
        const auto printer = printerOf(resolution, dir.filePath("x.pdf"));
        LabelRun run;
        run.sheet = sheetNamed(sheet);
        run.library = "Školní knihovna Základní školy a Mateřské školy Čtyřlístek v Kostelci nad Černými lesy";
        run.schoolYear = "2026/2027";
        // Only the card sheet has cut marks, and that is what tells cards from media labels here.
        const bool cards = run.sheet.cutMarks;
        const LabelLayouter layouter(run, printer.get());
        // A title and an author of 200 characters each, longer than any label can hold, so both
        // must be shortened.
        const QString title = (kEveryLetter + " Dobrodružství kapitána Korkorána ").repeated(6).left(200);
        const QString author = (QString("Čapek, Karel; ") + kEveryLetter).repeated(10).left(200);
        const QString everyLetter = kEveryLetter + " " + kEveryLetter.toUpper();
        // A short name that must print whole at full size, and a name of every letter that must
        // shrink or be shortened.
        const QList<PupilCard> pupils = {{7, "Z000007", "Čermák", "Jiří", "9.A"},
                                         {8, "Z000008", everyLetter, "Ďáblík Šťěpán", "Absolventi 2026"}};
        QList<PlacedLabel> placed;
        // Only the first and the last position of the page are laid out; they lie at opposite
        // corners of the sheet.
        for (int position : {0, run.sheet.perPage() - 1}) {
            const QRectF frame = layouter.frame(position);
            // Each pupil is laid out in the same frame, so placed holds two cards per position:
            // pupil 7, then pupil 8.
            if (cards)
                for (const PupilCard& p : pupils)
                    placed << layouter.card(p, frame);
            else
                placed << layouter.medium({20000, "20000", title, author}, frame);
        }
        // Dots per millimetre of this printer; at 300 dpi that is about 11.8.
        const double dotsPerMm = printer->logicalDpiX() / 25.4;
        for (const PlacedLabel& label : placed) {
            QVERIFY(label.frame.contains(label.inside));
            for (const PlacedText& text : label.texts) {
                const QString what = text.text + QString(" in %1").arg(QDebug::toString(label.inside));
                // Boxes are in printer dots; a hundredth of a dot of slack absorbs floating-point
                // rounding.
                QVERIFY2(label.inside.adjusted(-0.01, -0.01, 0.01, 0.01).contains(text.box), qPrintable(what));
                const QFontMetricsF metrics(text.font, printer.get());
                // Measured with the printer's own font metrics, each text must fit its box in both
                // width and height.
                QVERIFY2(metrics.horizontalAdvance(text.text) <= text.box.width() + 0.01, qPrintable(what));
                QVERIFY2(metrics.height() <= text.box.height() + 0.01, qPrintable(what));
                for (const QChar c : text.text)
                    QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
                // No text may touch the bars, nor any other text of the same label.
                QVERIFY2(!text.box.intersects(label.barcode.bars), qPrintable(what));
                for (const PlacedText& other : label.texts)
                    if (&other != &text)
                        QVERIFY2(!text.box.intersects(other.box), qPrintable(what + " / " + other.text));
            }
            QVERIFY(label.barcode.module >= 1);
            // Bars must be at least 0.19 mm wide. At 300 dpi, 2 dots make about 0.17 mm and fail,
            // so the module must be 3 dots or more.
            QVERIFY2(label.barcode.module / dotsPerMm >= 0.19, qPrintable(QString::number(label.barcode.module)));
            QVERIFY(label.inside.contains(label.barcode.bars));
            // The quiet zones may reach into the padding but must stay within the frame.
            QVERIFY(label.frame.contains(label.barcode.withQuietZones()));
            // Bars must be at least 8 mm tall, about 94.5 dots at 300 dpi.
            QVERIFY(label.barcode.bars.height() >= 8 * dotsPerMm);
        }
        // A shortened text ends in "…" (U+2026), keeps at least three characters before it, and
        // those characters begin the full text.
        const auto shortened = [](const QString& printed, const QString& whole) {
            return printed.endsWith(QChar(0x2026)) && printed.size() > 3 && whole.startsWith(printed.chopped(1));
        };
        if (cards) {
            // Library, "Průkaz čtenáře", name, class and year, code.
            QCOMPARE(placed[0].texts.size(), size_t(5));
            QCOMPARE(placed[0].texts[2].text, QString("Jiří Čermák"));
            // A short name keeps the full 15-point size.
            QCOMPARE(placed[0].texts[2].font.pointSizeF(), 15.0);
            QCOMPARE(placed[0].texts[3].text, QString("třída 9.A, školní rok 2026/2027"));
            QCOMPARE(placed[0].texts[4].text, QString("Z000007"));
            const QString name = placed[1].texts[2].text, whole = "Ďáblík Šťěpán " + everyLetter;
            // The long name is either printed whole or cut; either way its font drops below 15
            // points.
            QVERIFY2(name == whole || shortened(name, whole), qPrintable(name));
            QVERIFY(placed[1].texts[2].font.pointSizeF() < 15);
        } else {
            // Library, title, author, code.
            QCOMPARE(placed[0].texts.size(), size_t(4));
            // The 200-character title and author are both cut.
            QVERIFY2(shortened(placed[0].texts[1].text, title), qPrintable(placed[0].texts[1].text));
            QVERIFY2(shortened(placed[0].texts[2].text, author), qPrintable(placed[0].texts[2].text));
            QCOMPARE(placed[0].texts[3].text, QString("20000"));
        }
        const QString library = placed[0].texts[0].text;
        // The long library name either fits as it is or is shortened the same way.
        QVERIFY2(library == run.library || shortened(library, run.library), qPrintable(library));
    }

    void codesThatCannotBePrinted()
    {
        LabelRun run;
        run.symbology = CodeSymbology::Code39;
        // For Code 39, "A-12" can be written, "a12" has a lowercase letter, and "Č1" has a letter
        // with a diacritic.
        run.media = {{1, "A-12", "", ""}, {2, "a12", "", ""}, {3, "Č1", "", ""}};
        try {
            // Every code that can't be written is listed in one error, one line each, and nothing
            // is printed.
            checkCodes(run);
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(
                e.message(),
                QString("Kód \"a12\" nelze zapsat v Code 39: ten nese jen číslice, velká písmena bez diakritiky, "
                        "mezeru a znaky - . $ / + %. Zvolte Code 128.\nKód \"Č1\" nelze zapsat v Code 39: ten nese "
                        "jen číslice, velká písmena bez diakritiky, mezeru a znaky - . $ / + %. Zvolte Code "
                        "128.\n\nNic se netisklo."));
        }
        run.symbology = CodeSymbology::Code128;
        // Removes "Č1"; the two codes left must pass under Code 128.
        run.media.erase(run.media.begin() + 2);
        checkCodes(run); // lower case is Code 128's own
        QVERIFY(encodeBarcode(CodeSymbology::Code128, "a12").modules > 0);
    }

    // The PDF as a scanner reads it: the codes read from each page, position by position, are those of the
    // chosen rows in their order, after the positions skipped, and nothing else.
    void barcodesReadBack_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("symbology");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("skip");
        QTest::addColumn<double>("offsetX");
        QTest::addColumn<double>("offsetY");
        const int c128 = int(CodeSymbology::Code128), c39 = int(CodeSymbology::Code39);
        // clang-format off
        QTest::newRow("3 × 8, two pages") << "3 × 8" << c128 << 30 << 0 << 0.0 << 0.0;
        QTest::newRow("3 × 8, skip 5") << "3 × 8" << c128 << 10 << 5 << 0.0 << 0.0;
        QTest::newRow("3 × 8, skip 20 onto a second page") << "3 × 8" << c128 << 7 << 20 << 0.0 << 0.0;
        QTest::newRow("3 × 8, shifted") << "3 × 8" << c128 << 24 << 0 << 2.0 << -1.5;
        QTest::newRow("3 × 7") << "3 × 7" << c128 << 25 << 0 << 0.0 << 0.0;
        QTest::newRow("2 × 8, Code 39, skip 3") << "2 × 8" << c39 << 20 << 3 << 0.0 << 0.0;
        QTest::newRow("4 × 10") << "4 × 10" << c128 << 45 << 0 << 0.0 << 0.0;
        QTest::newRow("4 × 10, Code 39, skip 7") << "4 × 10" << c39 << 12 << 7 << 0.0 << 0.0;
        QTest::newRow("cards") << "Průkazy" << c128 << 13 << 0 << 0.0 << 0.0;
        QTest::newRow("cards, Code 39, skip 4") << "Průkazy" << c39 << 5 << 4 << 0.0 << 0.0;
        // clang-format on
    }
    void barcodesReadBack()
    {
        QFETCH(QString, sheet);
        QFETCH(int, symbology);
        QFETCH(int, count);
        QFETCH(int, skip);
        QFETCH(double, offsetX);
        QFETCH(double, offsetY);
        LibraryFixture f(kToday);
        LabelRun run;
        run.sheet = sheetNamed(sheet);
        run.symbology = CodeSymbology(symbology);
        run.skip = skip;
        run.offsetX = offsetX;
        run.offsetY = offsetY;
        run.library = "Knihovna ZŠ Čtyřlístek";
        run.schoolYear = "2026/2027";
        // Numbers as a school's stock has them, beside the media of other rows and a destroyed one.
        LibraryFixture::exec("DELETE FROM sqlite_sequence WHERE name IN ('media', 'zakaznici')");
        LibraryFixture::exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('media', 19985), ('zakaznici', 1995)");
        for (int i = 0; i < count; ++i) {
            f.addMedium(QStringLiteral("Příběhy žluťoučkého koně, díl %1").arg(i), "Čapek, Karel");
            f.addCustomer(QStringLiteral("%1.A").arg(1 + i % 9), QStringLiteral("Šťastný%1").arg(i, 2, 10, QChar('0')),
                          "Jiří");
        }
        QStringList chosen;
        if (run.sheet.cutMarks) {
            run.kind = LabelRun::Kind::Cards;
            // An empty choice is used; the count check below confirms that it takes every row
            // added.
            run.cards = pupilCards({});
            chosen = codesOf(run.cards);
        } else {
            run.media = mediumLabels({});
            chosen = codesOf(run.media);
        }
        QCOMPARE(chosen.size(), count);
        QVERIFY(chosen.first().size() >= 5);
        const QString file = f.path() + "/stitky.pdf";
        QVERIFY(writeLabelsPdf(run, file));

        // The positions of all the pages, in order: the skipped ones and those after the last row empty.
        QStringList expected = QStringList(skip, QString()) + chosen;
        const int pages = run.pageCount();
        // Pads with blanks to whole pages, so positions after the last row must also read as
        // empty.
        while (expected.size() < pages * run.sheet.perPage())
            expected << QString();
        QCOMPARE(pdfPageCount(file), pages);
        // The reader looks at each position moved by the same shift as the print, so a shifted run
        // must still match.
        const QList<QStringList> read = codesOnPages(file, run.sheet, offsetX, offsetY);
        QCOMPARE(read.size(), pages);
        for (int page = 0; page < pages; ++page)
            QCOMPARE(read[page], expected.mid(page * run.sheet.perPage(), run.sheet.perPage()));
    }

    // The test page: the frame of every position, numbered, where the labels will fall with the printer's shift.
    void testPageDrawsTheFrames_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<double>("offsetX");
        QTest::addColumn<double>("offsetY");
        QTest::newRow("3 × 8") << "3 × 8" << 0.0 << 0.0;
        QTest::newRow("4 × 10, shifted") << "4 × 10" << 1.5 << 2.0;
        QTest::newRow("cards") << "Průkazy" << 0.0 << 0.0;
    }
    void testPageDrawsTheFrames()
    {
        QFETCH(QString, sheet);
        QFETCH(double, offsetX);
        QFETCH(double, offsetY);
        QTemporaryDir dir;
        LabelRun run;
        run.kind = LabelRun::Kind::TestPage;
        run.sheet = sheetNamed(sheet);
        run.offsetX = offsetX;
        run.offsetY = offsetY;
        const QString file = dir.filePath("zkusebni.pdf");
        {
            const auto printer = printerOf(0, file);
            // Full page and zero margins put the origin at the paper's corner, so sheet
            // millimetres map straight onto the rendered image.
            printer->setFullPage(true);
            printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            // Leaving the scope destroys the printer before the file is read.
            QVERIFY(paintLabels(*printer, run));
        }
        QCOMPARE(pdfPageCount(file), 1);
        QProcess render;
        // Renders the page at 100 dpi in grey; pdftoppm names the first page "page-1.png".
        render.start("pdftoppm", {"-r", "100", "-gray", "-png", file, dir.filePath("page")});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page(dir.filePath("page-1.png"));
        QVERIFY(!page.isNull());
        // At 100 dpi one millimetre is about 3.94 dots.
        const double dots = 100 / 25.4;
        // Dark along the middle of each frame's four edges, light just inside them.
        const auto dark = [&](QPointF mm) {
            const QPoint p = (mm * dots).toPoint();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (page.rect().contains(p + QPoint(dx, dy)) && qGray(page.pixel(p + QPoint(dx, dy))) < 128)
                        return true;
            return false;
        };
        for (int position = 0; position < run.sheet.perPage(); ++position) {
            // Frames are drawn where the labels will fall, so the expected positions carry the
            // same shift.
            const QRectF f = run.sheet.label(position).translated(offsetX, offsetY);
            const QString where = QString("position %1").arg(position + 1);
            // Samples the top edge a quarter of the width left of centre and the left edge 3 mm
            // above centre.
            const QPointF top(f.center().x() - f.width() / 4, f.top()), left(f.left(), f.center().y() - 3);
            for (const QPointF edge : {top, left})
                QVERIFY2(dark(edge), qPrintable(where));
            // The point 1.5 mm below the top edge must be light, which shows the frame is a line
            // and not a filled area.
            QVERIFY2(!dark(QPointF(top.x(), f.top() + 1.5)), qPrintable(where));
            // Bottom and right edges are checked only when they lie within the paper, since a
            // shifted frame may run off it.
            if (f.bottom() < kSheetHeight) QVERIFY2(dark(QPointF(top.x(), f.bottom())), qPrintable(where));
            if (f.right() < kSheetWidth) QVERIFY2(dark(QPointF(f.right(), left.y())), qPrintable(where));
        }
        QProcess text;
        text.start("pdftotext", {"-enc", "UTF-8", file, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // Each number from 1 to perPage must stand alone, so a "12" can't count as the "1".
        for (int position = 1; position <= run.sheet.perPage(); ++position)
            QVERIFY2(printed.contains(QRegularExpression(QString("(^|\\s)%1(\\s|$)").arg(position))),
                     qPrintable(printed));
    }
};

QTEST_MAIN(TestLabels)
#include "test_labels.moc"
