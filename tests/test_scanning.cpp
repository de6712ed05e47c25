// Lending and returning by scanner: codes typed as real key events at a scanner's speed (or a hand's) into
// whatever control of the desk has the focus, and Enter. The keys' times come from a clock the test steps, so
// that nothing depends on how fast the machine is.
#include "data/base/dates.h"
#include "data/library/scan_settings.h"
#include "desk/return_dialog.h"
#include "desk/scan_keys.h"
#include "support/desk.h"
#include "support/gui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

namespace {

constexpr qint64 kScanner = 3; // ms between the keys of a scanner
constexpr qint64 kHand = 200;  // ms between the keys of a hand

QVariant value(const QString& sql, const QVariantList& params = {})
{
    return LibraryFixture::scalar(sql, params);
}

QString rows(const QString& sql)
{
    QSqlQuery q(sql);
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << values.join('|');
    }
    return out.join('\n');
}

// The library apart from the loans made today and the media they lent.
QString untouched(const QString& lentMedia)
{
    const QString lent = lentMedia.isEmpty() ? QString("0") : lentMedia;
    return rows("SELECT * FROM zakaznici ORDER BY 1") +
           rows("SELECT * FROM media WHERE ID_Media NOT IN (" + lent + ") ORDER BY 1") +
           rows("SELECT * FROM historie WHERE Datum_Pujc <> '2026-12-16' ORDER BY 1");
}

// The loans made today, "medium:pupil" in order.
QString lentToday()
{
    return value("SELECT group_concat(ID_Media || ':' || ID_Osoby, ',') FROM (SELECT * FROM historie"
                 " WHERE Datum_Pujc = '2026-12-16' ORDER BY ID_Vypujcky)")
        .toString();
}

} // namespace

class TestScanning : public GuiTest {
    Q_OBJECT

    std::unique_ptr<LibraryFixture> lib;
    std::unique_ptr<TFHlavni> w;
    qint64 clock = 1000;
    qint64 step = kScanner;
    // The pupils and media by their keys (their default codes: "Z000001", "1", ...).
    enum { novak = 1, svobodova, dluznik };
    enum { ostrov = 1, babicka, znicena, pozde, vyrazena, princ, hobit = 9, hobitPujceny, nuly };

    QWidget* c(const char* name) { return control<QWidget>(w.get(), name); }
    QString line() { return labelText(w.get(), "lblSken"); }
    bool lineIsFault() { return control<QLabel>(w.get(), "lblSken")->styleSheet().contains("#d00000"); }
    QString searchTexts()
    {
        return QStringList{edit(w.get(), "Edit1")->text(), edit(w.get(), "Edit3")->text(),
                           edit(w.get(), "Edit4")->text()}
            .join('|');
    }

    // Types the text into the control that has the focus, a key every `msPerKey` by the keys' clock, and Enter.
    void typeIn(const QString& text, qint64 msPerKey)
    {
        QCoreApplication::processEvents(); // the desk active again after a dialog
        step = msPerKey;
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        for (const QChar ch : text) {
            const Qt::Key key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, target, key, QString(ch),
                                ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Return, QString("\r"), Qt::NoModifier);
    }
    void scan(const QString& code) { typeIn(code, kScanner); }

    // The desk on a tab (0 "Půjčit", 1 "Vrátit") with the pupil current and the focus in the control.
    void deskAt(int tab, int pupil, const QString& focus)
    {
        control<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(tab);
        QVERIFY(w->Query1.locate("ID_Osoby", pupil));
        QWidget* target = control<QWidget>(w.get(), qPrintable(focus));
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // Enter in the return dialog as soon as it is open; `look` sees the desk and the dialog first.
    void enterInReturnDialog(const std::function<void(TFVratit&)>& look = {})
    {
        whenModal([look](QWidget* modal) {
            auto* dialog = qobject_cast<TFVratit*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            if (look) look(*dialog);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
    }

  private slots:
    void init()
    {
        GuiTest::init();
        lib = std::make_unique<LibraryFixture>();
        lib->writeSettings(usualSettings());
        lib->writeLastRun(QDate(2026, 12, 16)); // no day left to charge at the start
        lib->exec("BEGIN");                     // one write to the disk for all the rows
        QCOMPARE(lib->addCustomer("1.A", "Novák", "Jan"), int(novak));
        lib->addCustomer("2.B", "Svobodová", "Eva");
        lib->addCustomer("3.C", "Dlužník", "Petr", 30);
        lib->addMedium("Ostrov pokladů");
        lib->addMedium("Babička", "Němcová", "Kniha", 120, "Vypůjčeno");
        lib->addLoan(svobodova, babicka, QDate(2026, 12, 6), QDate(2026, 12, 20), "Vypůjčeno");
        lib->addMedium("Zničená kniha", "Neznámý", "Kniha", 80, "Zničeno");
        lib->addMedium("Pozdní kniha", "Autor", "Kniha", 90, "Vypůjčeno");
        lib->addLoan(svobodova, pozde, QDate(2026, 11, 26), QDate(2026, 12, 10), "Nevráceno");
        lib->addMedium("Vyřazená kniha");
        lib->exec("DELETE FROM media WHERE ID_Media = ?", {int(vyrazena)});
        for (int i = 0; i < 3; ++i)
            lib->exec("UPDATE media SET ISBN = '9788001000014' WHERE ID_Media = ?", {lib->addMedium("Malý princ")});
        lib->exec("UPDATE media SET ISBN = '9788072031238' WHERE ID_Media = ?", {lib->addMedium("Hobit")});
        lib->exec("UPDATE media SET ISBN = '9788072031238' WHERE ID_Media = ?",
                  {lib->addMedium("Hobit", "Tolkien", "Kniha", 100, "Vypůjčeno")});
        lib->addLoan(svobodova, hobitPujceny, QDate(2026, 12, 6), QDate(2026, 12, 20), "Vypůjčeno");
        QCOMPARE(lib->addMedium("Kniha s nulami"), int(nuly));
        lib->exec("UPDATE media SET Kod = '000457' WHERE ID_Media = ?", {int(nuly)});
        lib->addMedium("Odepsaná kniha", "Autor", "Kniha", 70, "Vyřazeno"); // kód 12
        lib->exec("COMMIT");
        setKeyTimeForTests([this](const QKeyEvent&) { return clock += step; });
        w = std::make_unique<TFHlavni>();
        startDesk(*w);
    }
    void cleanup()
    {
        w.reset();
        setKeyTimeForTests({});
        lib.reset();
        GuiTest::cleanup();
    }

    void scans_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("pupil");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("typed"); // each ended by Enter
        QTest::addColumn<qint64>("msPerKey");
        QTest::addColumn<QString>("shown");    // the scan's line
        QTest::addColumn<bool>("fault");       // in red, with a beep
        QTest::addColumn<int>("pupilAfter");   // the current customer
        QTest::addColumn<QString>("searches"); // the desk's three search boxes
        QTest::addColumn<QString>("lent");     // the loans made, "medium:pupil"
        const QString idle = "Naskenujte průkaz žáka nebo kód média.";
        const QString ostrovLent = "Půjčeno: Médium \"Ostrov pokladů\" (kód 1) – Novák Jan do 30.12.2026";
        const QString unknown = "Kód %1 nepatří žádnému žákovi ani médiu";
        // clang-format off
        QTest::newRow("card on Půjčit, into the customer search") << 0 << 1 << "Edit1" << QStringList{"Z000002"} << kScanner << "Žák Svobodová Eva (2.B), průkaz Z000002" << false << 2 << "Z000002||" << "";
        QTest::newRow("card on Půjčit, into the media search") << 0 << 1 << "Edit3" << QStringList{"Z000002"} << kScanner << "Žák Svobodová Eva (2.B), průkaz Z000002" << false << 2 << "Z000002||" << "";
        QTest::newRow("card on Vrátit, into the loan search") << 1 << 2 << "Edit4" << QStringList{"Z000001"} << kScanner << "Žák Novák Jan (1.A), průkaz Z000001" << false << 1 << "Z000001||" << "";
        QTest::newRow("card of the pupil shown, into the customer search") << 0 << 2 << "Edit1" << QStringList{"Z000002"} << kScanner << "Žák Svobodová Eva (2.B), průkaz Z000002" << false << 2 << "Z000002||" << "";
        QTest::newRow("card on Vrátit, on the loans grid") << 1 << 2 << "DBGrid4" << QStringList{"Z000001"} << kScanner << "Žák Novák Jan (1.A), průkaz Z000001" << false << 1 << "Z000001||" << "";
        QTest::newRow("card of a debtor, on a button") << 0 << 1 << "Button13" << QStringList{"Z000003"} << kScanner << "Žák Dlužník Petr (3.C), průkaz Z000003: má nesplacené dluhy 30 Kč" << false << 3 << "Z000003||" << "";
        QTest::newRow("medium lent by code") << 0 << 1 << "Edit1" << QStringList{"1"} << kScanner << ostrovLent << false << 1 << "||" << "1:1";
        QTest::newRow("medium lent by code, on the media grid") << 0 << 1 << "DBGrid3" << QStringList{"1"} << kScanner << ostrovLent << false << 1 << "||" << "1:1";
        QTest::newRow("card, then a code typed by hand into the same box") << 0 << 1 << "Edit1" << QStringList{"Z000002", "1"} << kHand << "Půjčeno: Médium \"Ostrov pokladů\" (kód 1) – Svobodová Eva do 30.12.2026" << false << 2 << "Z000002||" << "1:2";
        QTest::newRow("code typed by hand into the media search") << 0 << 1 << "Edit3" << QStringList{"1"} << kHand << ostrovLent << false << 1 << "||" << "1:1";
        QTest::newRow("destroyed medium") << 0 << 1 << "Edit3" << QStringList{"3"} << kScanner << "Médium \"Zničená kniha\" (kód 3) je zničené, půjčit ho nelze." << true << 1 << "||" << "";
        QTest::newRow("discarded medium") << 0 << 1 << "Edit1" << QStringList{"12"} << kScanner << "Médium \"Odepsaná kniha\" (kód 12) je vyřazené z fondu, půjčit ho nelze." << true << 1 << "||" << "";
        QTest::newRow("removed medium") << 0 << 1 << "Edit1" << QStringList{"5"} << kScanner << "Médium \"Vyřazená kniha\" (kód 5) bylo vyřazeno z evidence." << true << 1 << "||" << "";
        QTest::newRow("pupil with a debt, then a medium") << 0 << 1 << "Edit1" << QStringList{"Z000003", "1"} << kScanner << "Zákazník \"Dlužník Petr\" má nesplacené dluhy (30 Kč)." << true << 3 << "Z000003||" << "";
        QTest::newRow("ISBN with one available copy") << 0 << 1 << "Edit1" << QStringList{"9788072031238"} << kScanner << "Půjčeno: Médium \"Hobit\" (kód 9) – Novák Jan do 30.12.2026" << false << 1 << "||" << "9:1";
        QTest::newRow("ISBN with three available copies") << 0 << 1 << "Edit1" << QStringList{"9788001000014"} << kScanner << "K dispozici: 3 výtisky titulu \"Malý princ\" (ISBN 9788001000014). Vyberte jeden a půjčte ho (Alt+P)." << false << 1 << "|9788001000014|" << "";
        QTest::newRow("unknown code") << 0 << 1 << "Edit1" << QStringList{"12345"} << kScanner << unknown.arg("12345") << true << 1 << "||" << "";
        QTest::newRow("unknown code on Vrátit, on the grid") << 1 << 2 << "DBGrid4" << QStringList{"X-99"} << kScanner << unknown.arg("X-99") << true << 2 << "||" << "";
        QTest::newRow("Czech-layout digits") << 0 << 1 << "Edit1" << QStringList{"+"} << kScanner << ostrovLent << false << 1 << "||" << "1:1";
        QTest::newRow("Czech-layout card, Y for Z") << 1 << 1 << "Edit1" << QStringList{"Yéééééě"} << kScanner << "Žák Svobodová Eva (2.B), průkaz Z000002" << false << 2 << "Z000002||" << "";
        QTest::newRow("code without its leading zeros") << 0 << 1 << "Edit1" << QStringList{"457"} << kScanner << "Půjčeno: Médium \"Kniha s nulami\" (kód 000457) – Novák Jan do 30.12.2026" << false << 1 << "||" << "11:1";
        QTest::newRow("medium not lent, on Vrátit") << 1 << 2 << "Edit1" << QStringList{"1"} << kScanner << "Médium \"Ostrov pokladů\" (kód 1) není vypůjčené." << true << 2 << "||" << "";
        QTest::newRow("search text with Enter, no code") << 0 << 1 << "Edit3" << QStringList{"Ostrov"} << kHand << idle << false << 1 << "|Ostrov|" << "";
        QTest::newRow("customer search with Enter, no code") << 1 << 1 << "Edit1" << QStringList{"Svob"} << kHand << idle << false << 2 << "Svob||" << "";
        // clang-format on
    }
    void scans()
    {
        QFETCH(int, tab);
        QFETCH(int, pupil);
        QFETCH(QString, focus);
        QFETCH(QStringList, typed);
        QFETCH(qint64, msPerKey);
        QFETCH(QString, shown);
        QFETCH(bool, fault);
        QFETCH(int, pupilAfter);
        QFETCH(QString, searches);
        QFETCH(QString, lent);
        deskAt(tab, pupil, focus);
        QString lentMedia;
        for (const QString& loan : lent.split(',', Qt::SkipEmptyParts))
            lentMedia += (lentMedia.isEmpty() ? "" : ",") + loan.section(':', 0, 0);
        const QString before = untouched(lentMedia);

        for (const QString& text : typed)
            typeIn(text, msPerKey);

        QCOMPARE(line(), shown);
        QCOMPARE(lineIsFault(), fault);
        QCOMPARE(w->Query1.integer("ID_Osoby"), pupilAfter);
        QCOMPARE(searchTexts(), searches);
        // The red band of a debt, as when the pupil is found by name.
        QCOMPARE(!c("Label5")->isHidden(), pupilAfter == dluznik);
        QCOMPARE(lentToday(), lent);
        for (const QString& medium : lentMedia.split(',', Qt::SkipEmptyParts)) {
            QCOMPARE(value("SELECT Stav FROM media WHERE ID_Media = ?", {medium}).toString(), QString("Vypůjčeno"));
            QCOMPARE(value("SELECT Ma_Vratit FROM historie WHERE ID_Media = ? AND Datum_Pujc = '2026-12-16'", {medium})
                         .toString(),
                     QString("2026-12-30"));
        }
        QCOMPARE(untouched(lentMedia), before);
        if (searches == "|9788001000014|") {
            // The available copies listed for the choice.
            QCOMPARE(w->Query2.recordCount(), 3);
            QCOMPARE(w->Query2.text("Nazev"), QString("Malý princ"));
            QVERIFY(control<QCheckBox>(w.get(), "CheckBox2")->isChecked());
            QCOMPARE(QApplication::focusWidget(), c("DBGrid3"));
        } else if (c(qPrintable(focus))->isVisible() && c(qPrintable(focus))->isEnabled()) {
            // Ready for the next scan where it was typed (a control that the new pupil's state leaves usable).
            QCOMPARE(QApplication::focusWidget(), c(qPrintable(focus)));
        }
    }

    void lendWithTheImmediateLendOff()
    {
        // The desk reads the setting when it starts.
        w.reset();
        writeScanSettings({.lendOnScan = false});
        w = std::make_unique<TFHlavni>();
        startDesk(*w);
        deskAt(0, novak, "Edit1");
        scan("1");
        QCOMPARE(lentToday(), QString());
        QCOMPARE(w->Query2.integer("ID_Media"), int(ostrov));
        QCOMPARE(line(), QString("Vybráno: Médium \"Ostrov pokladů\" (kód 1). Enter nebo Alt+P ho půjčí."));
        QCOMPARE(QApplication::focusWidget(), c("Button8"));
        // Enter lends it, as "&Půjčit" does.
        boxes().answer(true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete medium půjčit?"));
        QCOMPARE(lentToday(), QString("1:1"));
    }

    void mediumLentToAnotherPupil()
    {
        deskAt(0, novak, "Edit1");
        const QString before = untouched(QString());
        const QString lentTo = "Médium \"Babička\" (kód 2) má vypůjčené Svobodová Eva (2.B) do 20.12.2026.";
        boxes().answer(false);
        scan("2");
        QCOMPARE(boxes().take().value(0).text, lentTo + "\n\nChcete ho nejdříve vrátit?");
        QCOMPARE(line(), lentTo);
        QVERIFY(lineIsFault());
        QCOMPARE(untouched(QString()), before);

        // Returned first: taken back from her, then lent to him.
        boxes().answer(true);
        enterInReturnDialog();
        scan("2");
        boxes().take();
        QCOMPARE(value("SELECT Stav || ' ' || Datum_Vrac FROM historie WHERE ID_Osoby = 2 AND ID_Media = 2").toString(),
                 QString("OK 2026-12-16"));
        QCOMPARE(lentToday(), QString("2:1"));
        QCOMPARE(w->Query1.integer("ID_Osoby"), int(novak));
        QCOMPARE(line(), QString("Půjčeno: Médium \"Babička\" (kód 2) – Novák Jan do 30.12.2026"));
    }

    void returnByCodeOfAnotherPupilsLoan()
    {
        deskAt(1, novak, "Edit1");
        bool looked = false;
        enterInReturnDialog([&](TFVratit& dialog) {
            // The tab is on her loans, the loan current, today's date, the condition "OK".
            looked = true;
            QCOMPARE(w->Query1.integer("ID_Osoby"), int(svobodova));
            QCOMPARE(edit(w.get(), "Edit1")->text(), QString("Z000002"));
            QCOMPARE(w->Query3.integer("ID_Media"), int(babicka));
            QCOMPARE(control<QDateEdit>(w.get(), "DTP2")->date(), QDate(2026, 12, 16));
            QCOMPARE(control<QComboBox>(&dialog, "ComboBox1")->currentText(), QString("OK"));
        });
        scan("2");
        QVERIFY(looked);
        QCOMPARE(value("SELECT Stav || ' ' || Datum_Vrac FROM historie WHERE ID_Media = 2").toString(),
                 QString("OK 2026-12-16"));
        QCOMPARE(value("SELECT Stav FROM media WHERE ID_Media = 2").toString(), QString("Nepůjčeno"));
        QCOMPARE(line(), QString("Vráceno: Médium \"Babička\" (kód 2) – Svobodová Eva (2.B), OK"));
        QCOMPARE(w->Query1.integer("ID_Osoby"), int(svobodova));
        // The next code typed by hand replaces the card's code in the search box, as after any scan.
        typeIn("1", kHand);
        QCOMPARE(line(), QString("Médium \"Ostrov pokladů\" (kód 1) není vypůjčené."));
    }

    // The loan of a pupil no longer in the library: said in red, nothing returned, and the desk back on the
    // pupil it showed before the scan.
    void returnByCodeOfARemovedPupilsLoan()
    {
        lib->exec("DELETE FROM zakaznici WHERE ID_Osoby = ?", {int(svobodova)});
        w->refreshLists();
        deskAt(1, novak, "Edit1");
        scan("2");
        QCOMPARE(line(), QString("Médium \"Babička\" (kód 2) má vypůjčené zákazník, který už v databázi není."));
        QVERIFY(lineIsFault());
        QCOMPARE(value("SELECT Stav FROM historie WHERE ID_Media = 2").toString(), QString("Vypůjčeno"));
        QCOMPARE(w->Query1.integer("ID_Osoby"), int(novak));
        QCOMPARE(searchTexts(), QString("||"));
    }

    void lateReturnByCode()
    {
        deskAt(1, svobodova, "DBGrid4");
        enterInReturnDialog();
        scan("4");
        QCOMPARE(value("SELECT Stav || ' ' || Pokuta FROM historie WHERE ID_Media = 4").toString(),
                 QString("Opožděně 6"));
        QCOMPARE(debtOf(svobodova), 0); // the late days are charged by the starts, not again here
        QCOMPARE(line(),
                 QString("Vráceno: Médium \"Pozdní kniha\" (kód 4) – Svobodová Eva (2.B), Opožděně, pokuta 6 Kč"));
    }

    // A pupil's ten books: lent by ten scans, returned by ten scans and Enters, no mouse and no names typed.
    void tenBooksByScans()
    {
        QStringList codes;
        for (int i = 0; i < 10; ++i)
            codes << QString::number(lib->addMedium(QString("Svazek %1").arg(i + 1)));
        w->refreshLists();
        deskAt(0, svobodova, "Edit1");
        scan("Z000001");
        for (const QString& code : codes)
            scan(code);
        QCOMPARE(value("SELECT count(*) FROM historie WHERE ID_Osoby = 1 AND Stav = 'Vypůjčeno'").toInt(), 10);
        QCOMPARE(w->Query3.recordCount(), 10);

        control<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(1);
        for (const QString& code : codes) {
            enterInReturnDialog();
            scan(code);
        }
        QCOMPARE(value("SELECT count(*) FROM historie WHERE ID_Osoby = 1 AND Stav = 'OK'").toInt(), 10);
        QCOMPARE(value("SELECT count(*) FROM media WHERE Nazev LIKE 'Svazek%' AND Stav = 'Nepůjčeno'").toInt(), 10);
        QCOMPARE(edit(w.get(), "Edit1")->text(), QString("Z000001"));
    }
};

QTEST_MAIN(TestScanning)
#include "test_scanning.moc"
