// The settings window: filled from the desk, the reminder controls following their switch, saving to
// nastaveni.cfg and into the desk, the factory settings, and the files that cannot be read or written.
#include "data/library/loan_settings.h"
#include "data/library/settings_files.h"
#include "settings/settings_window.h"
#include "support/gui_test.h"
#include "support/review_windows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The nine controls that must be enabled exactly when CheckBox1 is ticked. remindersEnabled checks
// every one of them.
const char* const kReminderControls[] = {"Edit3",  "edEmail", "edSMTP", "ckbSMTP",  "Label5",
                                         "Label6", "Label7",  "Label8", "GroupBox3"};

QString text(QWidget* w, const char* name)
{
    return control<QLineEdit>(w, name)->text();
}
bool ticked(QWidget* w, const char* name)
{
    return control<QCheckBox>(w, name)->isChecked();
}

// Returns true only when each reminder control's enabled state equals on, so a single control out
// of step fails the check in either direction.
bool remindersEnabled(QWidget* w, bool on)
{
    for (const char* name : kReminderControls)
        if (control<QWidget>(w, name)->isEnabled() != on) return false;
    return true;
}

} // namespace

class TestSettingsWindow : public GuiTest {
    Q_OBJECT
  private slots:
    void filledFromTheDeskAndRemindersFollowTheirSwitch()
    {
        // The desk starts over the fixture's default settings: 14 days, 1, reminders off, interval
        // 7, the example address and no SMTP server.
        auto& [lib, desk] = fixture<DeskOver<>>();
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            QCOMPARE(w->windowTitle(), QString("Nastavení"));
            QCOMPARE(control<QLabel>(w, "Label3")->text(), QString("Standartně půjčovat média na:"));
            QCOMPARE(control<QLabel>(w, "Label8")->text(), QString("Emaily odesílat z adesy:"));
            QCOMPARE(text(w, "Edit2"), QString("14"));
            QCOMPARE(text(w, "Edit1"), QString("1"));
            QVERIFY(!ticked(w, "CheckBox1"));
            QCOMPARE(text(w, "Edit3"), QString("7"));
            QCOMPARE(text(w, "edEmail"), QString("knihovna@skola.example"));
            QCOMPARE(text(w, "edSMTP"), QString());
            QVERIFY(!ticked(w, "ckbSMTP"));

            // The reminder controls start disabled because CheckBox1 is unticked, while the
            // lending controls stay enabled regardless.
            QVERIFY(remindersEnabled(w, false));
            for (const char* name : {"CheckBox1", "GroupBox2", "Edit1", "Edit2"})
                QVERIFY2(control<QWidget>(w, name)->isEnabled(), name);
            // Ticking the switch enables all nine controls at once and unticking disables them
            // again, with no save in between.
            control<QCheckBox>(w, "CheckBox1")->click();
            QVERIFY(remindersEnabled(w, true));
            control<QCheckBox>(w, "CheckBox1")->click();
            QVERIFY(remindersEnabled(w, false));

            // Focus order: the buttons, then the lending box, then the reminder box.
            QStringList order;
            // The walk starts at Button1 and follows nextInFocusChain, keeping only widgets that
            // take Tab focus. It stops on returning to Button1, or after 20 names so that a chain
            // that never closes cannot loop forever.
            QWidget* at = control<QWidget>(w, "Button1");
            do {
                if (at->focusPolicy() & Qt::TabFocus) order << at->objectName();
                at = at->nextInFocusChain();
            } while (at != control<QWidget>(w, "Button1") && order.size() < 20);
            // The expected order is the three buttons, the lending fields, then the reminder
            // fields.
            QCOMPARE(order,
                     QStringList({"Button1", "Button2", "Button3", "Edit1", "Edit2", "ckbPujcitPoSkenu",
                                  "edProdlouzeni", "edDrzet", "CheckBox1", "Edit3", "ckbSMTP", "edSMTP", "edEmail",
                                  "edUzivatel", "edHeslo", "cbZabezpeceni", "btnVyzkouset", "btnKatalogy"}));
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void saveWritesTheFileThenTheDesk()
    {
        // The settings file starts with nine lines, two of them beyond the seventh, to show that
        // saving drops them.
        ReadyLibrary lib({.settings = {"14", "1", "F", "7", "knihovna@skola.example", "", "F", "navíc", "ještě"}});
        TFHlavni desk;
        startDesk(desk);
        bool closed = false;
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "Edit2")->setText("21");
            control<QLineEdit>(w, "Edit1")->setText("3");
            // Reminders are ticked first so that ckbSMTP is enabled; a disabled button ignores
            // click(), so ckbSMTP could not be ticked otherwise.
            control<QCheckBox>(w, "CheckBox1")->click();
            // Clearing Edit3 makes the interval line empty in the saved file.
            control<QLineEdit>(w, "Edit3")->clear();
            control<QLineEdit>(w, "edEmail")->setText("půjčovna@škola.cz");
            control<QLineEdit>(w, "edSMTP")->setText("smtp.škola.cz");
            control<QCheckBox>(w, "ckbSMTP")->click();
            control<QCheckBox>(w, "CheckBox1")->click(); // reminders off again: ckbSMTP disabled but ticked
            QVERIFY(!control<QWidget>(w, "ckbSMTP")->isEnabled());
            // Button2 saves and closes the window, which is why closed is read from its
            // visibility.
            control<QPushButton>(w, "Button2")->click();
            closed = !w->isVisible();
        }));
        QVERIFY(closed);
        // Seven lines in Windows-1250 with CR LF; the lines after the seventh are gone.
        QCOMPARE(bytesOf("nastaveni.cfg"),
                 QByteArray("21\r\n3\r\nF\r\n\r\np\xf9j\xe8ovna@\x9akola.cz\r\nsmtp.\x9akola.cz\r\nT\r\n"));
        // The desk's settings take the same values as the file, so later actions use them without
        // a restart.
        QCOMPARE(desk.settings.DobaVypujcky, QString("21"));
        QCOMPARE(desk.settings.DenniPrirustekDluhu, QString("3"));
        QCOMPARE(desk.settings.PosilatUpominky, false);
        QCOMPARE(desk.settings.IntervalUpominek, QString());
        QCOMPARE(desk.settings.EmailOdesilatele, QString("půjčovna@škola.cz"));
        QCOMPARE(desk.settings.SmtpServer, QString("smtp.škola.cz"));
        QCOMPARE(desk.settings.PouzivatSpecifickySmtp, true);

        // Read back as at the next start, and shown by the next opening.
        const Settings next = readSettingsFile(kSettingsFile);
        QCOMPARE(next.EmailOdesilatele, QString("půjčovna@škola.cz"));
        QCOMPARE(next.PouzivatSpecifickySmtp, true);
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            QCOMPARE(text(w, "Edit2"), QString("21"));
            QCOMPARE(text(w, "edSMTP"), QString("smtp.škola.cz"));
            QVERIFY(ticked(w, "ckbSMTP"));
            QVERIFY(remindersEnabled(w, false));
            control<QCheckBox>(w, "CheckBox1")->click();
            control<QPushButton>(w, "Button2")->click();
        }));
        QCOMPARE(bytesOf("nastaveni.cfg"),
                 QByteArray("21\r\n3\r\nT\r\n\r\np\xf9j\xe8ovna@\x9akola.cz\r\nsmtp.\x9akola.cz\r\nT\r\n"));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    // The most renewals and the days a reserved copy is held: shown from Prodlouzeni.cfg (its defaults while it is
    // missing), saved into it in Windows-1250 with CR LF, and used by the desk's next renewal at once.
    void renewalAndHoldSettingsSavedAndUsed()
    {
        ReadyLibrary lib;
        // Writes the usual factory settings, so that the window's Button3 has a file to load
        // later.
        writeLines(kFactorySettingsFile, usualSettings());
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        const int ostrov = lib.addLoan(pupil, lib.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno"),
                                       QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            QCOMPARE(control<QLabel>(w, "lblProdlouzeni")->text(), QString("Nejvýše p&rodloužit výpůjčku:"));
            QCOMPARE(control<QLabel>(w, "lblDrzet")->text(), QString("Rezervovaný výtisk &držet:"));
            // With no loan settings file yet, the form shows the defaults: 2 renewals and 7 days.
            QCOMPARE(text(w, "edProdlouzeni"), QString("2"));
            QCOMPARE(text(w, "edDrzet"), QString("7"));
            control<QLineEdit>(w, "edProdlouzeni")->setText("1");
            // " 10 " is saved as "10", so this field is trimmed before it is stored, unlike the
            // values of nastaveni.cfg.
            control<QLineEdit>(w, "edDrzet")->setText(" 10 ");
            control<QPushButton>(w, "Button2")->click();
        }));
        // The loan settings file holds two CR LF lines, the renewals first and then the hold days.
        QCOMPARE(bytesOf(kLoanSettingsFile), QByteArray("1\r\n10\r\n"));
        QCOMPARE(readLoanSettings().maxRenewals, 1);
        QCOMPARE(readLoanSettings().holdDays, 10);
        // The desk's copy is updated on save, so the next renewal uses the new limit at once.
        QCOMPARE(desk.loanSettings.holdDays, 10);
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            QCOMPARE(text(w, "edProdlouzeni"), QString("1"));
            QCOMPARE(text(w, "edDrzet"), QString("10"));
            // The factory settings put back the defaults, in the form only.
            control<QPushButton>(w, "Button3")->click();
            QCOMPARE(text(w, "edProdlouzeni"), QString("2"));
            QCOMPARE(text(w, "edDrzet"), QString("7"));
        }));
        QCOMPARE(bytesOf(kLoanSettingsFile), QByteArray("1\r\n10\r\n"));

        // One renewal is allowed now, the second refused.
        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(1);
        QVERIFY(desk.Query1.locate("ID_Osoby", pupil));
        QVERIFY(desk.Query3.locate("ID_Vypujcky", ostrov));
        press(&desk, "btnProdlouzit");
        // With the new limit of 1, the first renewal succeeds and the label counts it as the
        // first.
        QCOMPARE(labelText(&desk, "lblSken"), QString("Prodlouženo: \"Ostrov\" do 30.12.2026 (1. prodloužení)"));
        boxes().answer(true);
        // The second press is refused with an error box naming the count already used.
        press(&desk, "btnProdlouzit");
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(msg::Kind::Error, "Výpůjčku média \"Ostrov\" nelze prodloužit: byla prodloužena už 1× a víc "
                                           "prodloužení nastavení nedovoluje."));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void badRenewalOrHoldSettingIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // Both fields share one rule, a whole number from 0 to 365, and the message is prefixed
        // with the field's label.
        const QString renewals = "Nejvýše prodloužit výpůjčku: Hodnota musí být celé číslo od 0 do 365.";
        const QString hold = "Rezervovaný výtisk držet: Hodnota musí být celé číslo od 0 do 365.";
        // clang-format off
        QTest::newRow("renewals empty") << "edProdlouzeni" << "" << renewals;
        QTest::newRow("renewals negative") << "edProdlouzeni" << "-1" << renewals;
        QTest::newRow("renewals a word") << "edProdlouzeni" << "dvě" << renewals;
        // "1,5" is refused, so a decimal comma does not make a fraction acceptable.
        QTest::newRow("renewals a fraction") << "edProdlouzeni" << "1,5" << renewals;
        QTest::newRow("hold over a year") << "edDrzet" << "366" << hold;
        // 4294967303 is 2^32 + 7. If it were cut to 32 bits it would become a valid 7, so this row
        // checks that the full number is range-checked.
        QTest::newRow("hold 32 bits") << "edDrzet" << "4294967303" << hold;
        // clang-format on
    }

    void badRenewalOrHoldSettingIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        auto& [lib, desk] = fixture<DeskOver<>>();
        // Known loan settings (3 and 5), so that the byte snapshots can prove nothing was
        // rewritten.
        writeLoanSettings({.maxRenewals = 3, .holdDays = 5});
        const QByteArray before = bytesOf(kLoanSettingsFile);
        const QByteArray settingsBefore = bytesOf(kSettingsFile);
        bool stayed = false;
        QString focus;
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            // Edit2 is changed as well, so a partial save would show up in nastaveni.cfg or in the
            // desk.
            control<QLineEdit>(w, "Edit2")->setText("21");
            // control takes a C string, so the field name from the row is converted first.
            control<QLineEdit>(w, field.toLatin1().constData())->setText(typed);
            boxes().answer(true);
            control<QPushButton>(w, "Button2")->click();
            stayed = w->isVisible();
            // Visibility and focus are read while the window is still open, after the refusal.
            focus = w->focusWidget() ? w->focusWidget()->objectName() : QString();
        }));
        QVERIFY(stayed);
        QCOMPARE(boxLines(boxes().take()), boxLine(msg::Kind::Error, refusal));
        // The focus goes to the field that was refused, ready for a correction.
        QCOMPARE(focus, field);
        // Nothing is written: neither file, nor the desk's settings.
        QCOMPARE(bytesOf(kLoanSettingsFile), before);
        QCOMPARE(bytesOf(kSettingsFile), settingsBefore);
        QCOMPARE(desk.settings.DobaVypujcky, QString("14"));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void newLoanPeriodResetsTheLendingDateAtOnce()
    {
        ReadyLibrary lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        lib.addMedium("Ostrov");
        TFHlavni desk;
        startDesk(desk);
        auto* due = control<QDateEdit>(&desk, "DTP1");
        // The lending date starts from the old 14-day period.
        QCOMPARE(due->date(), QDate(2026, 12, 30));
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "Edit2")->setText("21");
            control<QPushButton>(w, "Button2")->click();
        }));
        // The lending date is moved away from the one the period gives, to show that it is reset
        // afterwards.
        due->setDate(QDate(2026, 12, 15));
        boxes().answer(true);
        control<QPushButton>(&desk, "Button8")->click();
        QCOMPARE(boxes().take().value(0).kind, msg::Kind::Error);
        // The date is now 6.1.2027, seven days later than 30.12.2026, matching the switch from 14
        // to 21 days.
        QCOMPARE(due->date(), QDate(2027, 1, 6));
        // No history row was written, so the attempt behind the error box stored nothing.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM historie").toInt(), 0);
    }

    void newDailyIncrementCountsInTheNextReturnAtOnce()
    {
        ReadyLibrary lib;
        const int pupil = lib.addCustomer("1.A", "Novák", "Jan");
        const int medium = lib.addMedium("Ostrov");
        // The loan was due on 14.12.2026, two days before the fixed today.
        lib.addLoan(pupil, medium, QDate(2026, 12, 1), QDate(2026, 12, 14), "Nevráceno"); // two days late
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "Edit1")->setText("5");
            control<QPushButton>(w, "Button2")->click();
        }));
        QCOMPARE(desk.settings.DenniPrirustekDluhu, QString("5"));
        bool returned = false;
        // The handler answers the return dialog with OK and records that the dialog was TFVratit.
        whenModal([&](QWidget* dialog) {
            returned = dialog->objectName() == "TFVratit";
            control<QPushButton>(dialog, "Button1")->click(); // "&OK" with the condition "OK"
        });
        control<QPushButton>(&desk, "btnVrat")->click();
        QVERIFY(returned);
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM historie").toString(), QString("Opožděně"));
        // The fine is 10, which is 2 late days × the new increment of 5. The old increment of 1
        // would give 2.
        QCOMPARE(LibraryFixture::scalar("SELECT Pokuta FROM historie").toInt(), 10);
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    // A daily increment below 0 or above 10000 Kč is refused on saving, naming the field; the file and the
    // desk keep the old one. Any other text is saved as typed.
    void incrementOutOfRangeIsNotSaved_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("negative") << "-5" << true;
        QTest::newRow("over the limit") << "10001" << true;
        // 2147483647 fits in a 32-bit int but is far over 10000, so it is refused by range and not
        // by parsing.
        QTest::newRow("32 bits") << "2147483647" << true;
        // Eleven digits overflow a 32-bit int, and the number is still refused rather than wrapped
        // into range.
        QTest::newRow("eleven digits") << "99999999999" << true;
        QTest::newRow("the limit") << "10000" << false;
        QTest::newRow("nothing") << "0" << false;
        // Text that is not a number is not checked at all and is saved as typed.
        QTest::newRow("not a number") << "dva" << false;
        // clang-format on
    }

    void incrementOutOfRangeIsNotSaved()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        auto& [lib, desk] = fixture<DeskOver<>>();
        const QByteArray before = bytesOf("nastaveni.cfg");
        bool stayed = false;
        QString focus;
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "Edit1")->setText(typed);
            control<QLineEdit>(w, "Edit2")->setText("21");
            // A box answer is queued only for rows that expect the refusal box.
            if (refused) boxes().answer(true);
            control<QPushButton>(w, "Button2")->click();
            stayed = w->isVisible();
            focus = w->focusWidget() ? w->focusWidget()->objectName() : QString();
        }));
        // The window stays open exactly when the value is refused.
        QCOMPARE(stayed, refused);
        if (refused) {
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, msg::Kind::Error);
            QCOMPARE(shown[0].text, QString("K dluhu denně přičítat: Částka musí být od 0 do 10000 Kč!"));
            QCOMPARE(focus, QString("Edit1"));
            QCOMPARE(bytesOf("nastaveni.cfg"), before);
            // Both fields keep their old values, "1" and "14", though Edit2 was typed as 21, so a
            // refusal stops the whole save.
            QCOMPARE(desk.settings.DenniPrirustekDluhu, QString("1"));
            QCOMPARE(desk.settings.DobaVypujcky, QString("14"));
        } else {
            QCOMPARE(desk.settings.DenniPrirustekDluhu, typed);
            // An accepted value round-trips through the file exactly as typed, "dva" included.
            QCOMPARE(readSettingsFile(kSettingsFile).DenniPrirustekDluhu, typed);
        }
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void factorySettingsFillOnlyTheForm_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("factory");
        QTest::addColumn<bool>("remindersOn");
        // clang-format off
        QTest::newRow("full factory file switches reminders on") << usualSettings() << QStringList({"30", "2", "T", "3", "pujcovna@skola.example", "smtp.example", "T"}) << true;
        // A three-line factory file with F turns reminders off from a current state of on. Its
        // missing fields read as empty and false.
        QTest::newRow("short factory file switches reminders off") << QStringList({"14", "1", "T", "7", "knihovna@skola.example", "smtp.skola.example", "T"}) << QStringList({"30", "2", "F"}) << false;
        // clang-format on
    }

    void factorySettingsFillOnlyTheForm()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, factory);
        QFETCH(bool, remindersOn);
        ReadyLibrary lib({.settings = current});
        writeLines(kFactorySettingsFile, factory);
        const QByteArray before = bytesOf("nastaveni.cfg");
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            // Before Button3, the reminder controls are in the opposite state to what the factory
            // file will give.
            QCOMPARE(remindersEnabled(w, !remindersOn), true);
            control<QPushButton>(w, "Button3")->click();
            // The expected values come from the same reader, so a short factory file must fill the
            // form with empty text and unticked boxes.
            const Settings v = readSettingsFile(kFactorySettingsFile);
            QCOMPARE(text(w, "Edit2"), QString("30"));
            QCOMPARE(text(w, "Edit1"), QString("2"));
            QCOMPARE(ticked(w, "CheckBox1"), remindersOn);
            QCOMPARE(text(w, "Edit3"), v.IntervalUpominek);
            QCOMPARE(text(w, "edEmail"), v.EmailOdesilatele);
            QCOMPARE(text(w, "edSMTP"), v.SmtpServer);
            QCOMPARE(ticked(w, "ckbSMTP"), v.PouzivatSpecifickySmtp);
            QVERIFY(remindersEnabled(w, remindersOn)); // at once
            // Button1 closes without saving, so the file and the desk must keep the current
            // values.
            control<QPushButton>(w, "Button1")->click();
        }));
        QCOMPARE(bytesOf("nastaveni.cfg"), before);
        QCOMPARE(desk.settings.DobaVypujcky, current.value(0));
        QCOMPARE(desk.settings.PosilatUpominky, current.value(2) == "T");
        QCOMPARE(desk.settings.SmtpServer, current.value(5));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void missingFactoryFileLeavesTheForm()
    {
        auto& [lib, desk] = fixture<DeskOver<>>();
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "Edit2")->setText("30");
            boxes().answer(true);
            // With no factory file, Button3 shows one error naming PuvodniNastaveni.cfg and leaves
            // the form as typed.
            control<QPushButton>(w, "Button3")->click();
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, msg::Kind::Error);
            QVERIFY2(shown[0].text.contains("PuvodniNastaveni.cfg"), qPrintable(shown[0].text));
            QCOMPARE(text(w, "Edit2"), QString("30"));
            QCOMPARE(text(w, "edEmail"), QString("knihovna@skola.example"));
            QVERIFY(w->isVisible());
        }));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    void unwritableSettingsFileKeepsWindowAndDesk()
    {
        auto& [lib, desk] = fixture<DeskOver<>>();
        QCOMPARE(desk.settings.DobaVypujcky, QString("14"));
        // A folder stands where the file should be written.
        QVERIFY(QFile::remove("nastaveni.cfg"));
        QVERIFY(QDir().mkdir("nastaveni.cfg"));
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "Edit2")->setText("30");
            control<QCheckBox>(w, "CheckBox1")->click();
            boxes().answer(true);
            control<QPushButton>(w, "Button2")->click();
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, msg::Kind::Error);
            QVERIFY2(shown[0].text.contains("\"nastaveni.cfg\" nelze zapsat. Na místě souboru je složka."),
                     qPrintable(shown[0].text));
            QVERIFY(w->isVisible());
            // After the error, the window stays modal and active with the typed value, so the user
            // can try again.
            QCOMPARE(QApplication::activeModalWidget(), w);
            QCOMPARE(text(w, "Edit2"), QString("30"));
        }));
        // The desk keeps its old settings and the folder is untouched, so a failed write changes
        // nothing.
        QCOMPARE(desk.settings.DobaVypujcky, QString("14"));
        QCOMPARE(desk.settings.PosilatUpominky, false);
        QVERIFY(QFileInfo("nastaveni.cfg").isDir());
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    // A value the file cannot hold (a character Windows-1250 lacks) is refused on "&Uložit", named, with the
    // focus in its box; nothing is written, the window stays open for a correction.
    void valueTheFileCannotHoldIsRefused()
    {
        auto& [lib, desk] = fixture<DeskOver<>>();
        const QByteArray before = bytesOf("nastaveni.cfg");
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QCheckBox>(w, "CheckBox1")->click();
            control<QLineEdit>(w, "Edit2")->setText("21");
            control<QLineEdit>(w, "edSMTP")->setText("smtp.øresund.dk");
            boxes().answer(true);
            control<QPushButton>(w, "Button2")->click();
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, msg::Kind::Error);
            // The message starts with the field's label and names the character, its code point
            // and the file encoding.
            QCOMPARE(shown[0].text, QString("Adresa obecného SMTP serveru: Znak „ø“ (U+00F8) nelze uložit: soubory "
                                            "nastavení jsou v kódování Windows-1250."));
            QVERIFY(w->isVisible());
            // The focus is put in edSMTP, the box holding the value that was refused.
            QCOMPARE(w->focusWidget(), control<QWidget>(w, "edSMTP"));
        }));
        // Nothing is written to the file, and the desk keeps both its loan period and its empty
        // SMTP server.
        QCOMPARE(bytesOf("nastaveni.cfg"), before);
        QCOMPARE(desk.settings.DobaVypujcky, QString("14"));
        QCOMPARE(desk.settings.SmtpServer, QString());
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
