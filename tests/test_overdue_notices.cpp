// "Tisk upomínek": the slips of the loans overdue today, their texts, grouping and order read from what is
// printed before it is printed, the preview, and a PDF read back with poppler's tools.
#include "data/base/errors.h"
#include "reviews/notices_window.h"
#include "support/desk.h"
#include "support/gui_test.h"
#include "ui/file_dialog.h"
#include "ui/printing.h"

#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>

namespace {

// Every fixture, window and expected text uses this date, so the overdue counts stay fixed: a loan
// lent on 25 Nov is due on 9 Dec and is 7 days overdue here.
const QDate kToday(2026, 12, 16);

// A loan of a new medium of this title.
void lend(LibraryFixture& f, int pupil, const QString& title, const QDate& lent, const QString& stav = "Nevráceno",
          const QDate& returned = QDate())
{
    // The medium is "Nepůjčeno" when the loan has a return date and "Vypůjčeno" when it does not,
    // so its state matches the loan.
    const int medium = f.addMedium(title, "Autor", "Kniha", 100, returned.isValid() ? "Nepůjčeno" : "Vypůjčeno");
    // The due date is always the lending day plus 14 days. Only a returned loan gets 3 as the last
    // argument; an unreturned one gets a null QVariant.
    f.addLoan(pupil, medium, lent, lent.addDays(14), stav, returned, returned.isValid() ? QVariant(3) : QVariant());
}

// Pupils of three classes and none, with the loans due before today, today and returned late.
void fillLibrary(LibraryFixture& f)
{
    // The last argument is the pupil's debt, which is printed as "Dluh celkem". Horák's 30 shows
    // up as "Dluh celkem: 30 Kč" in slipInTheRemindersWording.
    const int horak = f.addCustomer("2.A", "Horák", "Petr", 30);
    lend(f, horak, "Babička", QDate(2026, 11, 25)); // due 9 Dec: 7 days overdue
    lend(f, horak, "Ostrov", QDate(2026, 11, 20));  // due 4 Dec: 12 days
    // This loan's state is "Vypůjčeno", not the default "Nevráceno". It is due on 15 Dec and is
    // still expected among the overdue loans.
    lend(f, f.addCustomer("2.A", "Chalupa", "Jan", 5), "Hrad", QDate(2026, 12, 1), "Vypůjčeno"); // due yesterday
    // "10.A" must come after "2.A", which checks that classes are sorted in natural order and not
    // as strings.
    lend(f, f.addCustomer("10.A", "Cibulka", "Adam", 10), "Léto", QDate(2026, 11, 26));
    // A pupil with an empty class is expected last, as "bez třídy". With 2.A and 10.A this makes
    // the three classes counted in the summary.
    lend(f, f.addCustomer("", "Šimek", "Eva", 15), "Cesta", QDate(2026, 11, 17));
    lend(f, f.addCustomer("2.A", "Čermák", "Jiří", 20), "Píseň", QDate(2026, 11, 21));
    const int cerny = f.addCustomer("2.B", "Černý", "Ota", 3);
    // Due on the 16th, which is today, so this loan is not overdue and must not appear.
    lend(f, cerny, "Zima", QDate(2026, 12, 2), "Vypůjčeno");                       // due today
    // A loan returned late is not expected on any slip.
    lend(f, cerny, "Poklad", QDate(2026, 11, 1), "Opožděně", QDate(2026, 11, 20)); // returned late
}

// The slips as they are printed, each its paragraphs' texts.
QList<QStringList> slips(TFUpominky& w)
{
    QList<QStringList> out;
    // Each slip becomes the plain texts of its paragraphs in printed order. The first paragraph is
    // the heading "Upomínka – …".
    for (const Slip& slip : w.slips()) {
        QStringList paragraphs;
        for (const SlipParagraph& p : slip)
            paragraphs << p.text;
        out << paragraphs;
    }
    return out;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A timeout after 20 s or a nonzero exit returns an error text instead of output. That text
    // then fails the caller's comparisons and the test does not stop.
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) {
        tool.kill();
        return program + QStringLiteral(" failed: ") + tool.errorString();
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

int pdfPages(const QString& file)
{
    // pdfinfo prints a "Pages: N" line. MultilineOption lets ^ and $ match that one line, and with
    // no match the empty capture turns into 0.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    return pages.match(runTool("pdfinfo", {file})).captured(1).toInt();
}

} // namespace

class TestOverdueNotices : public GuiTest {
    Q_OBJECT
  private slots:
    void slipsGroupedByClassAndSortedBySurname_data()
    {
        QTest::addColumn<bool>("perPupil");
        QTest::addColumn<QStringList>("slips");
        // Classes in natural order, the pupils without a class last; Č after C, Ch after H; a pupil's loans by
        // due date. Nothing due today, nothing returned.
        // clang-format off
        QTest::newRow("per loan") << false << QStringList{
            "Čermák Jiří, třída 2.A: Píseň", "Horák Petr, třída 2.A: Ostrov", "Horák Petr, třída 2.A: Babička",
            "Chalupa Jan, třída 2.A: Hrad", "Cibulka Adam, třída 10.A: Léto", "Šimek Eva, bez třídy: Cesta"};
        // Per pupil, Horák's two loans share one slip, listed by due date: Ostrov (4 Dec) comes
        // before Babička (9 Dec).
        QTest::newRow("per pupil") << true << QStringList{
            "Čermák Jiří, třída 2.A: Píseň", "Horák Petr, třída 2.A: Ostrov, Babička",
            "Chalupa Jan, třída 2.A: Hrad", "Cibulka Adam, třída 10.A: Léto", "Šimek Eva, bez třídy: Cesta"};
        // clang-format on
    }

    void slipsGroupedByClassAndSortedBySurname()
    {
        QFETCH(bool, perPupil);
        QFETCH(QStringList, slips);
        LibraryFixture f(kToday);
        fillLibrary(f);
        TFUpominky w(kToday, nullptr);
        // Checking rbZak gives one slip per pupil; leaving it unchecked gives one slip per loan.
        control<QRadioButton>(&w, "rbZak")->setChecked(perPupil);

        QStringList shown;
        // The title is taken from the unaccented reminder wording, between "lhuta media " and ",
        // zapujceneho".
        static const QRegularExpression title(QStringLiteral("lhuta media (.*), zapujceneho"));
        for (const QStringList& slip : ::slips(w)) {
            QStringList titles;
            for (const QString& line : slip)
                if (const auto m = title.match(line); m.hasMatch()) titles << m.captured(1);
            // The heading prefix is cut off, leaving "surname name, class", and the slip's titles
            // are joined after it.
            shown << slip.front().mid(QStringLiteral("Upomínka – ").size()) + ": " + titles.join(", ");
        }
        QCOMPARE(shown, slips);
        // The list of the window: one row per loan, in the same order.
        QCOMPARE(control<QTableWidget>(&w, "tblUpominky")->rowCount(), 6);
        // The closing count follows the mode: 6 slips per loan, 5 per pupil. Six loans of five
        // pupils fall in three classes.
        QCOMPARE(control<QLabel>(&w, "lblSouhrn")->text(),
                 QString("Výpůjčky po termínu ke dni 16.12.2026: 6 (žáků: 5, tříd: 3), upomínek k tisku: %1.")
                     .arg(slips.size()));
    }

    void slipInTheRemindersWording()
    {
        LibraryFixture f(kToday);
        fillLibrary(f);
        TFUpominky w(kToday, nullptr);
        control<QRadioButton>(&w, "rbZak")->setChecked(true);
        // Per pupil, Čermák's slip comes first and Horák's second. value() returns an empty list
        // if that slip is missing, so the comparison fails and nothing crashes.
        const QStringList horak = slips(w).value(1);
        QCOMPARE(horak,
                 QStringList({"Upomínka – Horák Petr, třída 2.A",
                              "Dobry den! Dnem 04.12.2026 vam vyprsela vypujcni lhuta media Ostrov, zapujceneho dne "
                              "20.11.2026.  Jiz vam zacal vzrustat dluh za prodleni navraceni media. Prosime vratte "
                              "medium co nejdrive. Knihovna Lendora Dní po termínu: 12.",
                              "Dobry den! Dnem 09.12.2026 vam vyprsela vypujcni lhuta media Babička, zapujceneho dne "
                              "25.11.2026.  Jiz vam zacal vzrustat dluh za prodleni navraceni media. Prosime vratte "
                              "medium co nejdrive. Knihovna Lendora Dní po termínu: 7.",
                              "Dluh celkem: 30 Kč (ke dni 16.12.2026)"}));
        QStringList row;
        for (int c = 0; c < control<QTableWidget>(&w, "tblUpominky")->columnCount(); ++c)
            row << control<QTableWidget>(&w, "tblUpominky")->item(1, c)->text();
        // Row 1 is Horák's first loan. The days overdue come out as 12 (16 Dec minus 4 Dec), and
        // the last column is his whole debt of 30.
        QCOMPARE(row, QStringList({"2.A", "Horák Petr", "Ostrov", "20.11.2026", "04.12.2026", "12", "30"}));
    }

    void nothingOverdueNothingToPrint()
    {
        LibraryFixture f(kToday);
        // The only loan is due today, so nothing is overdue.
        lend(f, f.addCustomer("2.B", "Černý", "Ota"), "Zima", QDate(2026, 12, 2), "Vypůjčeno");
        TFUpominky w(kToday, nullptr);
        QCOMPARE(control<QLabel>(&w, "lblSouhrn")->text(),
                 QString("Ke dni 16.12.2026 není žádná výpůjčka po termínu."));
        QCOMPARE(control<QTableWidget>(&w, "tblUpominky")->rowCount(), 0);
        // With no rows, neither the preview nor the PDF can be started.
        QVERIFY(!control<QPushButton>(&w, "btnNahled")->isEnabled());
        QVERIFY(!control<QPushButton>(&w, "btnPdf")->isEnabled());
    }

    // Forty slips on a few pages: the preview and the PDF have the same pages, each page holds
    // whole slips only, and every pupil is found in the PDF's text.
    void pdfOfSeveralPagesWithWholeSlips()
    {
        LibraryFixture f(kToday);
        QStringList names;
        for (int i = 0; i < 40; ++i) {
            // Two-digit padding stops one name from matching inside another in the contains()
            // check: "Žák1 Jan" would be found inside "Žák10 Jan".
            const QString surname = QStringLiteral("Žák%1").arg(i, 2, 10, QLatin1Char('0'));
            names << surname + " Jan";
            // Classes cycle through 1.A to 9.A. The lending days run from 1 to 28 Nov, so the
            // latest loan is due on 12 Dec and all 40 are overdue.
            lend(f, f.addCustomer(QStringLiteral("%1.A").arg(1 + i % 9), surname, "Jan", 10 + i),
                 QStringLiteral("Tajemství starého mlýna %1").arg(i), QDate(2026, 11, 1 + i % 28));
        }
        TFUpominky w(kToday, nullptr);
        int previewPages = 0;
        // The handler reads the page count from the preview dialog and closes it, so the click
        // returns.
        whenModal([&](QWidget* modal) {
            if (auto* preview = modal->findChild<QPrintPreviewWidget*>()) previewPages = preview->pageCount();
            modal->close();
        });
        control<QPushButton>(&w, "btnNahled")->click();
        QVERIFY2(previewPages > 1 && previewPages < 10, qPrintable(QString::number(previewPages)));

        const QString file = f.path() + "/upominky.pdf";
        // The confirmation is answered yes and the file name is supplied in advance, so no dialog
        // waits for input.
        boxes().answer(true);
        fileDialog::setNextFileName(file);
        control<QPushButton>(w, "btnPdf")->click();
        // value(0) gives an empty entry if no box was recorded, so the comparison fails instead of
        // reading out of range.
        QCOMPARE(boxes().take().value(0).text, QString("Upomínky jsou uloženy v souboru \"%1\".").arg(file));
        const int pages = pdfPages(file);
        QCOMPARE(pages, previewPages);
        // simplified() joins the line breaks pdftotext inserts, so a heading split across lines
        // still matches.
        const QString text = runTool("pdftotext", {"-enc", "UTF-8", file, "-"}).simplified();
        for (const QString& name : names)
            QVERIFY2(text.contains("Upomínka – " + name), qPrintable(name));
        for (int page = 1; page <= pages; ++page) {
            const QString onPage = runTool(
                "pdftotext", {"-enc", "UTF-8", "-f", QString::number(page), "-l", QString::number(page), file, "-"});
            const int begun = static_cast<int>(onPage.count(QStringLiteral("Upomínka – ")));
            // Each page must hold more than one slip, so that the check on the next line shows
            // slips packed together and not one per page.
            QVERIFY2(begun > 1, qPrintable(onPage));
            // "Dluh celkem:" ends every slip, so the same number of headings and totals on a page
            // means no slip is split across pages.
            QCOMPARE(onPage.count(QStringLiteral("Dluh celkem:")), begun);
        }
    }

    // One pupil's slip longer than a page goes on over the next: every loan of it is printed, none twice.
    void slipLongerThanAPage()
    {
        LibraryFixture f(kToday);
        const int pupil = f.addCustomer("3.C", "Dlouhý", "Adam", 300);
        // Thirty loans all lent on 1 Nov, all overdue, enough to run one slip past a page.
        for (int i = 0; i < 30; ++i)
            lend(f, pupil, QStringLiteral("Svazek %1").arg(i, 2, 10, QLatin1Char('0')), QDate(2026, 11, 1));
        TFUpominky w(kToday, nullptr);
        control<QRadioButton>(&w, "rbZak")->setChecked(true);
        // Per pupil, all thirty loans form a single slip.
        QCOMPARE(slips(w).size(), 1);

        const QString file = f.path() + "/dlouhy.pdf";
        boxes().answer(true);
        fileDialog::setNextFileName(file);
        control<QPushButton>(w, "btnPdf")->click();
        QCOMPARE(boxes().take().value(0).text, QString("Upomínky jsou uloženy v souboru \"%1\".").arg(file));
        QVERIFY2(pdfPages(file) >= 2, qPrintable(QString::number(pdfPages(file))));
        const QString text = runTool("pdftotext", {"-enc", "UTF-8", file, "-"}).simplified();
        for (int i = 0; i < 30; ++i) {
            // The "media " prefix and the trailing comma make each title match only its own
            // paragraph, so "Svazek 01," is not counted in "Svazek 010,".
            const QString title = QStringLiteral("media Svazek %1,").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY2(text.count(title) == 1, qPrintable(title));
        }
        // A single total shows the slip ends once, even though its loans cover two or more pages.
        QCOMPARE(text.count("Dluh celkem: 300 Kč"), 1);
    }

    void pdfToAFileThatCannotBeWritten()
    {
        LibraryFixture f(kToday);
        fillLibrary(f);
        TFUpominky w(kToday, nullptr);
        // The file goes into a subdirectory of the fixture's path that the test never creates.
        const QString file = f.path() + "/chybi/upominky.pdf";
        boxes().answer(true);
        fileDialog::setNextFileName(file);
        control<QPushButton>(w, "btnPdf")->click();
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        // Exactly one error box is shown and no file is left behind.
        QVERIFY(!QFileInfo::exists(file));
    }
};

QTEST_MAIN(TestOverdueNotices)
#include "test_overdue_notices.moc"
