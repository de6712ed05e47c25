// The stock: what a medium records of its acquisition and category (the schema step from the shape before it,
// the records window), discarding with a legal reason (the rules, the records window, a medium destroyed at a
// return), and the accession and withdrawal registers read back from their PDF pages.
#include "data/base/dates.h"
#include "data/base/stock_words.h"
#include "data/db/database.h"
#include "data/db/schema.h"
#include "data/library/backups.h"
#include "data/school/stock.h"
#include "desk/return_dialog.h"
#include "records/discard_window.h"
#include "records/records_window.h"
#include "reviews/registers_window.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "ui/file_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

namespace {

using Kind = msg::Kind;

// Returns the first column of the first row of `sql` run on the test library, with `params` bound
// by position in order.
QVariant value(const QString& sql, const QVariantList& params = {})
{
    return LibraryFixture::scalar(sql, params);
}

// Runs pdftotext on a single page (from and to are both `page`), keeping the layout and writing to
// standard output ("-"). Waits at most 20 s; on a timeout or a non-zero exit it returns a text
// starting "pdftotext failed:", which no row pattern matches and which QVERIFY2 then prints.
QString pdfText(const QString& file, int page)
{
    QProcess tool;
    tool.start("pdftotext",
               {"-enc", "UTF-8", "-layout", "-f", QString::number(page), "-l", QString::number(page), file, "-"});
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return "pdftotext failed: " + tool.errorString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Reads the page count from the "Pages:" line of pdfinfo's output. If the tool fails or prints no
// such line, the capture is empty and toInt gives 0, so the caller's check for at least three
// pages fails.
int pdfPages(const QString& file)
{
    QProcess tool;
    tool.start("pdfinfo", {file});
    tool.waitForFinished(20000);
    static const QRegularExpression pages("Pages:\\s+(\\d+)");
    return pages.match(QString::fromUtf8(tool.readAllStandardOutput())).captured(1).toInt();
}

// "1 234,50" as printed, as a number.
double amountOf(QString text)
{
    // Drops the no-break and narrow no-break spaces a printed amount may use as thousands
    // separators, plus any plain spaces, then turns the decimal comma into a point: "1 234,50"
    // becomes "1234.50" and then 1234.5.
    text.remove(QChar(0xA0)).remove(QChar(0x202F)).remove(' ').replace(',', '.');
    return text.toDouble();
}

// The records window over the desk, on the media tab with the medium chosen; `steps` run in it.
void inRecords(TFHlavni& desk, int idMedia, const std::function<void(TFParametry&)>& steps)
{
    // The desk's Button2 opens the records window. Tab 1 is the media tab, and Query2.locate moves
    // to the medium before `steps` run, so the controls read in `steps` show that medium.
    const bool opened = inWindow<TFParametry>(control<QPushButton>(&desk, "Button2"), [&](TFParametry* r) {
        control<QTabWidget>(r, "Parametry")->setCurrentIndex(1);
        r->Query2.locate("ID_Media", idMedia);
        steps(*r);
    });
    // A QVERIFY here ends only this helper on failure; the calling test still runs on, with its
    // own checks inside `steps` skipped.
    QVERIFY(opened);
}

} // namespace

// GUI tests of the stock. Each slot builds its own library, through ReadyLibrary, LibraryFixture
// or the DeskOver fixture.
class TestStock : public GuiTest {
    Q_OBJECT

  private slots:
    // A library of the shape before the step: its media get the new columns empty, shown as "neuvedeno".
    void stepFromTheShapeBefore()
    {
        ReadyLibrary lib;
        // Builds the library at the schema version just before the "fond knihovny" step and
        // inserts a medium in that older shape. Closing and reopening then runs the step on it.
        makeLibraryOfVersion(schemaVersionAfter("fond knihovny") - 1);
        lib.exec("INSERT INTO media (Nazev, Autor, Cena, Stav) VALUES ('Staré médium', 'Autor', 50, 'Nepůjčeno')");
        closeDatabase();
        openLibrary();
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        // Each new column is coalesced to 'x', so "xxxx" holds only when all four are NULL after
        // the step.
        QCOMPARE(value("SELECT coalesce(Ziskano, 'x') || coalesce(Nabyti, 'x') || coalesce(Rok_Vydani, 'x') ||"
                       " coalesce(Kategorie, 'x') FROM media")
                     .toString(),
                 QString("xxxx"));
        // The step creates the ubytky table, and it is empty: no medium counts as discarded.
        QCOMPARE(value("SELECT count(*) FROM ubytky").toInt(), 0);

        TFHlavni desk;
        startDesk(desk);
        inRecords(desk, 1, [](TFParametry& r) {
            QCOMPARE(control<QLineEdit>(&r, "edZiskano")->text(), QString());
            QCOMPARE(control<QLineEdit>(&r, "edZiskano")->placeholderText(), QString("neuvedeno"));
            QCOMPARE(control<QComboBox>(&r, "cbNabyti")->currentText(), QString("neuvedeno"));
            QCOMPARE(control<QLineEdit>(&r, "edRok")->text(), QString());
            QCOMPARE(control<QComboBox>(&r, "cbKategorie")->currentText(), QString());
        });
    }

    // The records window writes the day, the way, the year and the category; a wrong day or year is refused
    // with nothing written; a medium added without a day is acquired today.
    void recordsWindowEditsTheStock()
    {
        auto& [lib, desk] = fixture<DeskOver<>>();
        const int id = lib.addMedium("Ostrov pokladů", "Stevenson", "Kniha", 199);
        const QStringList before = libraryRows();
        inRecords(desk, id, [&](TFParametry& r) {
            // The year contains a letter O instead of a zero, so the year check refuses it before
            // anything is saved.
            type(&r, "edRok", "20O9");
            press(&r, "Button5");
            QCOMPARE(
                boxLines(boxes().take()),
                boxLine(Kind::Error, "Rok vydání: napište rok čtyřmi číslicemi (1400 až 2027), nebo nechte prázdné."));
            type(&r, "edRok", "2009");
            // The 31st of February does not exist; the day is refused even though the year is now
            // valid.
            type(&r, "edZiskano", "31.2.2026");
            press(&r, "Button5");
            QCOMPARE(
                boxLines(boxes().take()),
                boxLine(Kind::Error, "Získáno: napište den, měsíc a celý rok, např. 16.12.2026, nebo nechte prázdné."));
            // Neither refusal wrote anything: the library's rows are unchanged.
            QCOMPARE(libraryRows(), before);

            type(&r, "edZiskano", "3. 9. 2026");
            control<QComboBox>(&r, "cbNabyti")->setCurrentText("dar");
            control<QComboBox>(&r, "cbKategorie")->setCurrentText("beletrie pro děti");
            // Queues a yes for the confirmation the save shows; take() then removes the boxes
            // shown, so the cleanup finds none left unseen.
            boxes().answer(true);
            press(&r, "Button5");
            boxes().take();
            QCOMPARE(value("SELECT Ziskano || '|' || Nabyti || '|' || Rok_Vydani || '|' || Kategorie FROM media"
                           " WHERE ID_Media = ?",
                           {id})
                         .toString(),
                     QString("2026-09-03|dar|2009|beletrie pro děti"));
            QCOMPARE(control<QLineEdit>(&r, "edZiskano")->text(), QString("03.09.2026"));
            QCOMPARE(control<QComboBox>(&r, "cbKategorie")->currentText(), QString("beletrie pro děti"));

            // A new medium added through Button8 with the day left empty gets the test's today as
            // its acquisition day, the same day the discard dialog defaults to later in this file.
            type(&r, "edNazev", "Nové médium");
            type(&r, "edKodMedia", "");
            type(&r, "edZiskano", "");
            control<QComboBox>(&r, "cbNabyti")->setCurrentText("nákup");
            boxes().answer(true);
            press(&r, "Button8");
            boxes().take();
        });
        QCOMPARE(value("SELECT Ziskano || '|' || Nabyti FROM media WHERE Nazev = 'Nové médium'").toString(),
                 QString("2026-12-16|nákup"));
    }

    // The rules of discarding: each legal reason, the note that "jiný důvod" needs, the day, and the media that
    // cannot be discarded. A refusal writes nothing.
    void discardingRules_data()
    {
        // Each row gives the medium's state, the discard input and the expected refusal text; an
        // empty refusal means the discard must succeed.
        QTest::addColumn<QString>("status"); // of the medium
        QTest::addColumn<bool>("openLoan");  // a loan of it still out
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("refusal"); // empty: discarded
        // clang-format off
        QTest::newRow("opotřebení") << "Nepůjčeno" << false << "opotřebení" << "" << 0 << "";
        QTest::newRow("poškození") << "Nepůjčeno" << false << "poškození" << "" << 3 << "";
        QTest::newRow("ztráta") << "Nepůjčeno" << false << "ztráta" << "" << 0 << "";
        QTest::newRow("duplicita") << "Nepůjčeno" << false << "duplicita" << "" << 0 << "";
        QTest::newRow("neaktuálnost obsahu") << "Nepůjčeno" << false << "neaktuálnost obsahu" << "" << 400 << "";
        QTest::newRow("jiný důvod with a note") << "Nepůjčeno" << false << "jiný důvod" << " převod do jiné knihovny " << 0 << "";
        // A note of spaces only counts as empty, so "jiný důvod" is refused.
        QTest::newRow("jiný důvod without a note") << "Nepůjčeno" << false << "jiný důvod" << "  " << 0 << "U jiného důvodu vyřazení napište do poznámky, o jaký důvod jde.";
        QTest::newRow("a reason the law does not give") << "Nepůjčeno" << false << "nelíbí se mi" << "" << 0 << "Důvod vyřazení musí být jeden z důvodů, které dovoluje zákon.";
        // A daysAgo of -1 makes the day tomorrow, which is later than today.
        QTest::newRow("a day still to come") << "Nepůjčeno" << false << "ztráta" << "" << -1 << "Datum vyřazení nesmí být pozdější než dnešní den.";
        QTest::newRow("destroyed at a return") << "Zničeno" << false << "poškození" << "" << 0 << "";
        QTest::newRow("lent") << "Vypůjčeno" << true << "ztráta" << "" << 0 << "Médium je vypůjčené: vyřadit ho lze až po jeho vrácení.";
        // The refusal follows the open loan in historie, not the medium's Stav, which still reads
        // "Nepůjčeno" here.
        QTest::newRow("open loan, status not yet lent") << "Nepůjčeno" << true << "ztráta" << "" << 0 << "Médium je vypůjčené: vyřadit ho lze až po jeho vrácení.";
        QTest::newRow("discarded already") << "Vyřazeno" << false << "ztráta" << "" << 0 << "Médium už je vyřazené.";
        // clang-format on
    }
    void discardingRules()
    {
        QFETCH(QString, status);
        QFETCH(bool, openLoan);
        QFETCH(QString, reason);
        QFETCH(QString, note);
        QFETCH(int, daysAgo);
        QFETCH(QString, refusal);
        LibraryFixture lib;
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        const int id = lib.addMedium("Babička", "Němcová", "Kniha", 120, status);
        lib.addLoan(pupil, id, QDate(2026, 9, 1), QDate(2026, 9, 15), "OK", QDate(2026, 9, 10));
        if (openLoan) lib.addLoan(pupil, id, QDate(2026, 12, 10), QDate(2026, 12, 24), "Vypůjčeno");
        const QStringList before = libraryRows();
        const QDate day = today().addDays(-daysAgo);

        // discardMedium returns no value on success and the refusal message otherwise.
        const std::optional<QString> refused =
            discardMedium({.idMedia = id, .date = day, .reason = reason, .note = note});

        // value_or turns success into an empty text, so one comparison covers both kinds of rows.
        QCOMPARE(refused.value_or(QString()), refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(libraryRows(), before);
            QCOMPARE(value("SELECT count(*) FROM ubytky").toInt(), 0);
            return;
        }
        QCOMPARE(value("SELECT Stav FROM media WHERE ID_Media = ?", {id}).toString(), QString("Vyřazeno"));
        QCOMPARE(value("SELECT count(*) FROM historie WHERE ID_Media = ?", {id}).toInt(), 1); // its loans kept
        // Only this medium is discarded in the test, so the register for that single day has one
        // line, numbered 1.
        const std::vector<WithdrawalLine> lines = withdrawalRegister(day, day);
        QCOMPARE(lines.size(), size_t(1));
        QCOMPARE(lines[0].number, qint64(1));
        // The trimmed note follows the reason after a colon. For example, " převod do jiné
        // knihovny " gives "jiný důvod: převod do jiné knihovny"; with no note the line shows the
        // reason alone.
        QCOMPARE(lines[0].reason, note.trimmed().isEmpty() ? reason : reason + ": " + note.trimmed());
        QCOMPARE(lines[0].title, QString("Babička"));
        QCOMPARE(lines[0].price, 120.0);
    }

    // "Vyřadit" in the records window: the legal reasons offered, a refusal keeps the window open, the medium
    // shown as "Vyřazeno"; a lent medium is refused before the window opens; "Smazat" keeps a discarded one.
    void discardInTheRecordsWindow()
    {
        auto& [lib, desk] = fixture<DeskOver<>>();
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        const int kept = lib.addMedium("Babička", "Němcová");
        const int lent = lib.addMedium("Hobit", "Tolkien", "Kniha", 100, "Vypůjčeno");
        lib.addLoan(pupil, lent, QDate(2026, 12, 10), QDate(2026, 12, 24), "Vypůjčeno");

        inRecords(desk, kept, [&](TFParametry& r) {
            // btnVyradit in the records window opens the discard dialog TFVyradit. `opened` says
            // whether it appeared.
            const bool opened = inWindow<TFVyradit>(control<QPushButton>(&r, "btnVyradit"), [&](TFVyradit* d) {
                auto* reasons = control<QComboBox>(d, "cbDuvod");
                QStringList offered;
                for (int i = 0; i < reasons->count(); ++i)
                    offered << reasons->itemText(i);
                QCOMPARE(offered, QStringList({"opotřebení", "poškození", "ztráta", "duplicita", "neaktuálnost obsahu",
                                               "jiný důvod"}));
                // The dialog's day defaults to today.
                QCOMPARE(control<QLineEdit>(d, "edDatum")->text(), QString("16.12.2026"));
                reasons->setCurrentText("jiný důvod");
                // Choosing "jiný důvod" relabels the note field, prompting for the reason.
                QCOMPARE(labelText(d, "lbPoznamka"), QString("Jaký důvod"));
                type(d, "edDatum", "14.12.2026");
                press(d, "btnVyradit");
                QCOMPARE(boxLines(boxes().take()),
                         boxLine(Kind::Error, "U jiného důvodu vyřazení napište do poznámky, o jaký důvod jde."));
                // After a refusal the dialog stays open, with the input kept for correction.
                QVERIFY(d->isVisible());
                type(d, "edPoznamka", "dar jiné škole");
                press(d, "btnVyradit");
                QVERIFY(!d->isVisible());
            });
            QVERIFY(opened);
            QCOMPARE(labelText(&r, "dbtStav"), QString("Vyřazeno"));
            // Button6 tries to delete the medium. A discarded medium is refused, because it must
            // stay in the withdrawal list.
            press(&r, "Button6");
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(Kind::Error, "Vyřazené médium zůstává v úbytkovém seznamu, smazat ho nelze."));

            // For the lent medium no dialog is expected: the refusal box appears before the window
            // would open, so press() is used instead of inWindow.
            r.Query2.locate("ID_Media", lent);
            press(&r, "btnVyradit");
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(Kind::Error, "Médium je vypůjčené: vyřadit ho lze až po jeho vrácení."));
        });
        // The discard is stored with the day typed (the 14th), not the default, and with the note
        // as written.
        QCOMPARE(value("SELECT Vyrazeno || '|' || Duvod || '|' || Poznamka FROM ubytky WHERE ID_Media = ?", {kept})
                     .toString(),
                 QString("2026-12-14|jiný důvod|dar jiné škole"));
        QCOMPARE(value("SELECT Stav FROM media WHERE ID_Media = ?", {lent}).toString(), QString("Vypůjčeno"));
    }

    // A medium destroyed at a return is offered for discarding with "poškození"; left unticked it stays
    // "Zničeno".
    void destroyedAtAReturn_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("discarded with the return") << true;
        QTest::newRow("only destroyed") << false;
    }
    void destroyedAtAReturn()
    {
        QFETCH(bool, discard);
        ReadyLibrary lib;
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        const int id = lib.addMedium("Hobit", "Tolkien", "Kniha", 100, "Vypůjčeno");
        const int loan = lib.addLoan(pupil, id, QDate(2026, 12, 10), QDate(2026, 12, 24), "Vypůjčeno");
        // The return dialog is given two Query objects it works through. Each test row builds
        // fresh ones, so no state carries over between rows.
        Query upravy, upravy2;
        TFVratit dialog({.idVypujcky = loan, .title = "Hobit", .returned = today(), .increment = "1"},
                        {.idVypujcky = loan, .title = "Hobit", .loanPeriod = "14"}, upravy, upravy2);
        auto* offer = control<QCheckBox>(&dialog, "chbVyradit");
        // The offer to discard stays disabled until the return state is set to "Zničeno".
        QVERIFY(!offer->isEnabled());
        control<QComboBox>(&dialog, "ComboBox1")->setCurrentText("Zničeno");
        QVERIFY(offer->isEnabled());
        QVERIFY(!offer->isChecked());
        offer->setChecked(discard);
        // Button1 confirms the return. The loan is marked destroyed in both cases, and only a
        // ticked offer also discards the medium with "poškození".
        press(&dialog, "Button1");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(value("SELECT Stav FROM historie WHERE ID_Vypujcky = ?", {loan}).toString(), QString("Zničeno"));
        QCOMPARE(value("SELECT Stav FROM media WHERE ID_Media = ?", {id}).toString(),
                 QString(discard ? "Vyřazeno" : "Zničeno"));
        // group_concat over no rows yields NULL, which toString turns into the empty text expected
        // when nothing is discarded.
        QCOMPARE(value("SELECT group_concat(Vyrazeno || '|' || Duvod) FROM ubytky").toString(),
                 QString(discard ? "2026-12-16|poškození" : ""));
    }

    // The accession register of a period over several pages: each page's sum is the sum of the prices printed
    // on it, the sums carried over and the total match the database; media outside the period or without a day
    // are left out and counted. The withdrawal register lists the discarded media by their numbers.
    void registersOnPaper()
    {
        LibraryFixture lib;
        // One transaction around the 132 inserts and updates.
        lib.exec("BEGIN");
        for (int i = 1; i <= 130; ++i) {
            // Titles run "Titul 001" to "Titul 130". Prices are "10+i" plus ".5", so i = 7 costs
            // 17.5 and i = 3 costs 13.5.
            const int id = lib.addMedium(QString("Titul %1").arg(i, 3, 10, QChar('0')), "Autor", "Kniha",
                                         QString("%1.5").arg(10 + i));
            lib.exec("UPDATE media SET Kod = ?, Ziskano = ?, Nabyti = ? WHERE ID_Media = ?",
                     {QString("P%1").arg(i, 3, 10, QChar('0')), isoDate(QDate(2026, 1, 1).addDays(i)),
                      i % 3 ? "nákup" : QVariant(), id});
        }
        // Acquired the year before, so it falls outside the period and is left out of the 130.
        const int older = lib.addMedium("Loňský titul");
        lib.exec("UPDATE media SET Ziskano = '2025-12-31' WHERE ID_Media = ?", {older});
        // A medium with no acquisition day belongs to no period and is counted separately in the
        // summary.
        lib.addMedium("Titul bez data");
        lib.exec("COMMIT");
        // Discards P007 as "ztráta" and P003 as "jiný důvod" with the note "dar"; `!discardMedium`
        // asserts that neither is refused.
        for (const auto& [code, reason, note] :
             {std::tuple{"P007", "ztráta", ""}, std::tuple{"P003", "jiný důvod", "dar"}}) {
            const int id = value("SELECT ID_Media FROM media WHERE Kod = ?", {code}).toInt();
            QVERIFY(!discardMedium({.idMedia = id, .date = QDate(2026, 12, 1), .reason = reason, .note = note}));
        }

        TFSeznamy window(today(), nullptr);
        // The count stays 130: discarded media remain in the accession register, the older medium
        // is excluded and the undated one is only counted.
        QCOMPARE(
            labelText(&window, "lblSouhrn"),
            QString("Médií v seznamu: 130, cena celkem %1 Kč.\nMédií bez data získání (nejsou v žádném období): 1."
                    " Datum doplníte v Evidenci na kartě Média.")
                .arg(registerAmount(value("SELECT sum(Cena) FROM media WHERE Ziskano >= '2026-01-01'").toDouble())));

        const QString file = QDir::current().filePath("prirustky.pdf");
        // Sets the file the next file dialog returns, so saving needs no user choice.
        fileDialog::setNextFileName(file);
        boxes().answer(true);
        press(&window, "btnPdf");
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Information, QString("Přírůstkový seznam je uložen v souboru \"%1\".").arg(file)));
        const int pages = pdfPages(file);
        // 130 rows must spread over at least three pages for the carried sums to be tested.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        double carried = 0;
        int listed = 0;
        // A register row holds: code, day, way (only "nákup" or "neuvedeno"), author, title,
        // publisher, an optional four-digit year and a price whose thousands may be split by any
        // of the three kinds of space.
        static const QRegularExpression line(
            "^\\s*(P\\d{3})\\s+(\\d\\d\\.\\d\\d\\.2026)\\s+(nákup|neuvedeno)\\s+Autor\\s+(Titul \\d{3})\\s+Albatros"
            "\\s+(\\d{4})?\\s*([\\d\\s\\x{00A0}\\x{202F}]+,\\d\\d)\\s*$");
        static const QRegularExpression sum("Součet strany: ([\\d\\s\\x{00A0}\\x{202F}]+,\\d\\d) Kč");
        static const QRegularExpression total("Celkem: ([\\d\\s\\x{00A0}\\x{202F}]+,\\d\\d) Kč");
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(file, page);
            // Every page prints "Strana n z N" with N the page count from pdfinfo.
            QVERIFY2(text.contains(QString("Strana %1 z %2").arg(page).arg(pages)), qPrintable(text));
            double pageSum = 0;
            for (const QString& row : text.split('\n')) {
                const QRegularExpressionMatch m = line.match(row);
                if (!m.hasMatch()) continue;
                ++listed;
                const QString code = m.captured(1);
                QCOMPARE(m.captured(4), "Titul " + code.mid(1));
                const double price = amountOf(m.captured(6));
                QCOMPARE(price, value("SELECT Cena FROM media WHERE Kod = ?", {code}).toDouble());
                QCOMPARE(m.captured(3), QString(code.mid(1).toInt() % 3 ? "nákup" : "neuvedeno"));
                pageSum += price;
            }
            QVERIFY2(sum.match(text).hasMatch(), qPrintable(text));
            // Each page's printed sum must equal the prices parsed from that page's rows.
            QCOMPARE(amountOf(sum.match(text).captured(1)), pageSum);
            carried += pageSum;
            // "Celkem" on each page is the running total of all pages so far. On the last page it
            // is the whole register.
            QCOMPARE(amountOf(total.match(text).captured(1)), carried);
        }
        QCOMPARE(listed, 130);
        // The summed prices equal the database sum of media acquired from the start of the year up
        // to today, which confirms that no row was lost between pages.
        QCOMPARE(carried,
                 value("SELECT sum(Cena) FROM media WHERE Ziskano BETWEEN '2026-01-01' AND '2026-12-16'").toDouble());

        control<QRadioButton>(&window, "rbUbytky")->setChecked(true);
        // The two discarded media cost 17.5 + 13.5 = 31.00.
        QCOMPARE(labelText(&window, "lblSouhrn"), QString("Médií v seznamu: 2, cena celkem 31,00 Kč."));
        const QString withdrawals = QDir::current().filePath("ubytky.pdf");
        fileDialog::setNextFileName(withdrawals);
        boxes().answer(true);
        press(&window, "btnPdf");
        boxes().take();
        const QStringList rows = pdfText(withdrawals, 1).split('\n');
        QStringList printed;
        for (const QString& row : rows)
            if (row.contains("Titul")) printed << row.simplified();
        QCOMPARE(printed, QStringList({"1 01.12.2026 ztráta P007 Autor Titul 007 17,50",
                                       "2 01.12.2026 jiný důvod: dar P003 Autor Titul 003 13,50"}));
    }
};

// Creates the application object and runs the TestStock slots.
QTEST_MAIN(TestStock)
#include "test_stock.moc"
