// The stock revision: a revision over three days with the window and the database closed between scans, loans
// and returns going on during it, codes that were not expected, the record's counts and list read back from its
// PDF, the missing media discarded as lost; the schema step from the shape before it.
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/db/schema.h"
#include "data/lending/circulation.h"
#include "data/library/backups.h"
#include "data/school/revision.h"
#include "data/school/stock.h"
#include "reviews/revision_window.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "ui/file_dialog.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

namespace {

using Kind = msg::Kind;

QVariant value(const QString& sql, const QVariantList& params = {})
{
    return LibraryFixture::scalar(sql, params);
}

QString pdfText(const QString& file)
{
    QProcess tool;
    tool.start("pdftotext", {"-enc", "UTF-8", "-layout", file, "-"});
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return "pdftotext failed: " + tool.errorString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Scans a code into the window as a scanner does: the text, then Enter.
void scan(TFRevize& window, const QString& code)
{
    auto* edit = control<QLineEdit>(&window, "edKod");
    edit->setText(code);
    QTest::keyClick(edit, Qt::Key_Return);
}

QList<QStringList> rowsOf(TFRevize& window, const char* table)
{
    auto* t = control<QTableWidget>(&window, table);
    QList<QStringList> rows;
    for (int r = 0; r < t->rowCount(); ++r)
        rows << rowOf(t, r);
    return rows;
}

// The library closed and opened again, as after the program was killed.
void reopen()
{
    closeDatabase();
    openLibrary();
}

} // namespace

class TestRevision : public GuiTest {
    Q_OBJECT

    int pupil = 0;
    int medium(LibraryFixture& lib, const QString& code, const QString& title, const QString& kind, int price,
               const QString& status = "Nepůjčeno")
    {
        const int id = lib.addMedium(title, "Autor", kind, price, status);
        lib.exec("UPDATE media SET Kod = ? WHERE ID_Media = ?", {code, id});
        return id;
    }
    int lent(LibraryFixture& lib, int id)
    {
        return lib.addLoan(pupil, id, QDate(2026, 12, 1), QDate(2026, 12, 29), "Vypůjčeno");
    }
    void returnIt(int loan)
    {
        Query upravit, upravy, upravy2;
        const std::optional<QString> refused =
            returnLoan(upravit, upravy, upravy2,
                       {.idVypujcky = loan, .title = {}, .returned = today(), .increment = "1"}, "OK", "0");
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
    }

  private slots:
    void revisionOverThreeDays()
    {
        ReadyLibrary lib;
        pupil = lib.addCustomer("1.A", "Novák", "Jan");
        medium(lib, "A001", "Kniha jedna", "Kniha", 100);
        const int a2 = medium(lib, "A002", "Kniha dvě", "Kniha", 120);
        const int a3 = medium(lib, "A003", "Kniha tři", "Kniha", 135);
        medium(lib, "C001", "Cédéčko", "CD", 250);
        const int d1 = medium(lib, "D001", "Film", "DVD", 300);
        const int lentDuring = medium(lib, "E001", "Půjčená během revize", "Kniha", 90);
        const int back = medium(lib, "L001", "Vrácená během revize", "Kniha", 80, "Vypůjčeno");
        const int backLoan = lent(lib, back);
        const int out = medium(lib, "L002", "Stále venku", "Kniha", 70, "Vypůjčeno");
        lent(lib, out);
        medium(lib, "Z001", "Zničená", "Kniha", 60, "Zničeno");
        medium(lib, "V001", "Vyřazená", "Kniha", 50, "Vyřazeno");

        // Day 1: the revision begins; a code typed in lower case with its leading zeros, the same medium again,
        // an unknown code and a pupil's card.
        {
            TFRevize window(nullptr);
            QVERIFY(!control<QLineEdit>(&window, "edKod")->isEnabled());
            boxes().answer(true);
            press(&window, "btnZahajit");
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(Kind::Confirmation, "Zahájit revizi fondu ke dni 16.12.2026? Seznam médií, která mají být"
                                                 " na policích, se teď zmrazí."));
            QVERIFY(control<QLineEdit>(&window, "edKod")->isEnabled());
            QVERIFY(!control<QPushButton>(&window, "btnZahajit")->isEnabled());
            scan(window, "a001");
            QCOMPARE(labelText(&window, "lblSken"), QString("Nalezeno: \"Kniha jedna\" (A001)"));
            scan(window, "A001");
            QCOMPARE(labelText(&window, "lblSken"), QString("Už započteno: \"Kniha jedna\" (A001)"));
            scan(window, "XYZ-999");
            scan(window, value("SELECT Kod FROM zakaznici").toString());
            QCOMPARE(rowsOf(window, "twDruhy"), (QList<QStringList>{{"CD", "1", "0", "1"},
                                                                    {"DVD", "1", "0", "1"},
                                                                    {"Kniha", "4", "1", "3"},
                                                                    {"Celkem", "6", "1", "5"}}));
        } // the window closed without a word
        reopen();

        // Day 2: a medium lent at the beginning comes back, an expected one goes out; more scans, one of them a
        // scanner on the Czech layout ("č" for 4).
        setToday(QDate(2026, 12, 17));
        returnIt(backLoan);
        Query upravy;
        const std::optional<QString> refused = lendMedium(upravy, {.idOsoby = pupil,
                                                                   .customerName = "Novák Jan",
                                                                   .idMedia = lentDuring,
                                                                   .title = "Půjčená během revize",
                                                                   .due = QDate(2026, 12, 31)});
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
        {
            TFRevize window(nullptr);
            QVERIFY(labelText(&window, "lblRevize").startsWith("Revize zahájená 16.12.2026 je otevřená."));
            QVERIFY(!control<QPushButton>(&window, "btnZahajit")->isEnabled());
            scan(window, "C001");
            scan(window, "Z001");
            scan(window, "V001");
            scan(window, "L002");
            scan(window, "xyz-999"); // the unknown code again: listed once
            QCOMPARE(labelText(&window, "lblSken"), QString("Už je v seznamu mimo (neznámý kód): xyz-999"));
            QCOMPARE(rowsOf(window, "twDruhy").last(), QStringList({"Celkem", "6", "3", "3"}));
        }
        reopen();

        // Day 3: the medium lent yesterday comes back unscanned; the one returned yesterday is scanned on the shelf.
        setToday(QDate(2026, 12, 18));
        returnIt(
            value("SELECT ID_Vypujcky FROM historie WHERE ID_Media = ? AND Stav = 'Vypůjčeno'", {lentDuring}).toInt());
        TFRevize window(nullptr);
        scan(window, "L001");
        QCOMPARE(labelText(&window, "lblSken"),
                 QString("Vráceno během revize, v pořádku: \"Vrácená během revize\" (L001)"));
        scan(window, "   ");
        QCOMPARE(value("SELECT count(*) FROM revize_skeny").toInt(), 10); // every scan kept, the empty one not
        QCOMPARE(
            rowsOf(window, "twDruhy"),
            (QList<QStringList>{
                {"CD", "1", "1", "0"}, {"DVD", "1", "0", "1"}, {"Kniha", "4", "2", "2"}, {"Celkem", "6", "3", "3"}}));
        const QString card = value("SELECT Kod FROM zakaznici").toString();
        QCOMPARE(rowsOf(window, "twMimo"),
                 (QList<QStringList>{{"XYZ-999", "", "neznámý kód", "16.12.2026"},
                                     {card, "Novák Jan (1.A)", "průkaz žáka", "16.12.2026"},
                                     {"Z001", "Zničená", "vedené jako zničené", "17.12.2026"},
                                     {"V001", "Vyřazená", "vyřazené z fondu", "17.12.2026"},
                                     {"L002", "Stále venku", "vedené jako vypůjčené", "17.12.2026"}}));
        QVERIFY(labelText(&window, "lblVypujcene")
                    .contains("Vypůjčeno při zahájení revize: 2, z toho vráceno během revize: 1"));

        // Closing: the record's preview, then the offer to discard the missing ones as lost.
        boxes().answer(true); // close
        boxes().answer(true); // discard
        const ModalWatch preview([](QWidget* w) { w->close(); },
                                 [] { return QApplication::activeModalWidget()->windowTitle() == "Zápis o revizi"; });
        // (the watch looks only while a modal window is open)
        press(&window, "btnUzavrit");
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Confirmation,
                         "Uzavřít revizi zahájenou 16.12.2026? Nalezeno 3 z 6 očekávaných médií, chybí 3."
                         " Do uzavřené revize už nelze skenovat.") +
                     "\n" +
                     boxLine(Kind::Confirmation,
                             "Vyřadit chybějící média (3) z fondu s důvodem ztráta ke dni 18.12.2026?"
                             " Přejdou do úbytkového seznamu.") +
                     "\n" + boxLine(Kind::Information, "Vyřazeno médií: 3 (důvod ztráta)."));
        QVERIFY(window.mediaChanged());
        QCOMPARE(value("SELECT Zahajeno || '|' || Uzavreno FROM revize").toString(), QString("2026-12-16|2026-12-18"));
        QCOMPARE(value("SELECT group_concat(ID_Media || ' ' || Vyrazeno || ' ' || Duvod, ', ') FROM"
                       " (SELECT * FROM ubytky ORDER BY ID_Media)")
                     .toString(),
                 QString("%1 2026-12-18 ztráta, %2 2026-12-18 ztráta, %3 2026-12-18 ztráta").arg(a2).arg(a3).arg(d1));
        QVERIFY(!control<QLineEdit>(&window, "edKod")->isEnabled());
        QVERIFY(control<QPushButton>(&window, "btnZahajit")->isEnabled());

        // The record read back from its PDF: the counts against SQL, the missing media with their prices and total.
        const QString file = QDir::current().filePath("zapis.pdf");
        fileDialog::setNextFileName(file);
        boxes().answer(true);
        press(&window, "btnPdf");
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(Kind::Information, QString("Zápis o revizi je uložen v souboru \"%1\".").arg(file)));
        const QString text = pdfText(file);
        QVERIFY2(text.contains("Revize zahájena: 16.12.2026"), qPrintable(text));
        QVERIFY2(text.contains("Revize uzavřena: 18.12.2026"), qPrintable(text));
        static const QRegularExpression total("Celkem\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)");
        const QRegularExpressionMatch counts = total.match(text);
        QVERIFY2(counts.hasMatch(), qPrintable(text));
        const int expected = value("SELECT count(*) FROM revize_media WHERE Vypujceno = 0").toInt();
        const int lost = value("SELECT count(*) FROM ubytky WHERE Duvod = 'ztráta'").toInt();
        QCOMPARE(counts.captured(1).toInt(), expected);
        QCOMPARE(counts.captured(2).toInt(), expected - lost);
        QCOMPARE(counts.captured(3).toInt(), lost);
        QStringList missing;
        for (const QString& line : text.split('\n'))
            if (line.contains(QRegularExpression("^\\s*[AD]00\\d\\s"))) missing << line.simplified();
        QCOMPARE(missing, QStringList({"D001 Autor Film DVD 300,00", "A002 Autor Kniha dvě Kniha 120,00",
                                       "A003 Autor Kniha tři Kniha 135,00"}));
        QCOMPARE(value("SELECT sum(Cena) FROM ubytky JOIN media USING (ID_Media)").toDouble(), 555.0);
        QVERIFY2(text.contains("Chybějících médií: 3, cena celkem 555,00 Kč."), qPrintable(text));
        QVERIFY2(text.contains("Kódů naskenovaných mimo seznam: 5."), qPrintable(text));

        // A closed revision is kept; the next one begins with a new list, and only one is open at a time.
        const Revision next = startRevision();
        QCOMPARE(startRevision().id, next.id);
        QCOMPARE(closedRevisions().size(), size_t(1));
        QCOMPARE(value("SELECT count(*) FROM revize_media WHERE ID_Revize = ? AND Vypujceno = 0", {next.id}).toInt(),
                 4);
        QVERIFY_THROWS_EXCEPTION(std::exception, lib.exec("INSERT INTO revize (Zahajeno) VALUES ('2026-12-18')"));
    }

    // Discarding several media is all or none: one refused, none discarded.
    void discardingSeveralIsAllOrNone()
    {
        LibraryFixture lib;
        const int kept = lib.addMedium("Babička");
        const int lentOne = lib.addMedium("Hobit", "Tolkien", "Kniha", 100, "Vypůjčeno");
        const QStringList before = libraryRows();
        QCOMPARE(discardMedia({{.idMedia = kept, .date = today(), .reason = "ztráta", .note = {}},
                               {.idMedia = lentOne, .date = today(), .reason = "ztráta", .note = {}}})
                     .value_or(QString()),
                 QString("Médium je vypůjčené: vyřadit ho lze až po jeho vrácení."));
        QCOMPARE(libraryRows(), before);
        QCOMPARE(value("SELECT count(*) FROM ubytky").toInt(), 0);
    }

    // A library of the shape before the step gets the revision's tables empty, and a revision can begin in it.
    void stepFromTheShapeBefore()
    {
        ReadyLibrary lib;
        makeLibraryOfVersion(schemaVersionAfter("revize fondu") - 1);
        lib.exec("INSERT INTO media (Nazev, Autor, Cena, Stav) VALUES ('Staré médium', 'Autor', 50, 'Nepůjčeno')");
        reopen();
        QCOMPARE(libraryVersion(), currentSchemaVersion());
        QVERIFY(!openRevision());
        const Revision r = startRevision();
        QCOMPARE(revisionState(r).total.expected, qint64(1));
        QCOMPARE(scanInRevision(r, "1").outcome, RevisionScan::Outcome::Found);
    }
};

QTEST_MAIN(TestRevision)
#include "test_revision.moc"
