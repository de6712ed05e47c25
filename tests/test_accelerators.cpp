// Keyboard work: every accelerator of every window, pressed as Alt and its letter on the window, clicks its
// button in some state of the window; a letter that two buttons of the desk share goes to the one on the
// current tab page.
#include "admin/admin_window.h"
#include "data/library/admin_settings.h"
#include "data/library/settings_files.h"
#include "data/school/revision.h"
#include "reviews/notices_window.h"
#include "reviews/statistics_window.h"
#include "support/gui_test.h"
#include "support/marc_records.h"
#include "support/review_windows.h"
#include "ui/data_views.h"
#include "ui/file_dialog.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// The desk's help, opened by the desktop, is caught here instead.
class HelpCatcher : public QObject {
    Q_OBJECT
  public:
    // The last URL handed to the "file" URL handler; it is cleared before each row, and pressAlt
    // reports "nápověda" whenever it is not empty.
    QUrl opened;
  public slots:
    // The slot is found by its name, "open", which initTestCase passes to
    // QDesktopServices::setUrlHandler, so renaming it disconnects the handler.
    void open(const QUrl& url) { opened = url; }
};

// What a press of Alt and a letter did: the button it clicked and what the user saw then.
struct Press {
    // The objectName of the last button whose clicked signal fired; it stays empty when no button
    // reacted.
    QString button;
    // Either a window title, the texts of the boxes, "nápověda", "zavřeno", "fokus", or the
    // changed edits; an empty string means that nothing visible changed.
    QString reaction;
};

// The title of a window, with the tab it shows when it has tabs.
QString titleOf(QWidget* window)
{
    // Only the first QTabWidget that findChild returns is used, and remove('&') drops the
    // accelerator mark. So a window titled "Parametry" whose tab reads "&Zákazníci" gives
    // "Parametry: Zákazníci", which is the form the data rows expect.
    QString title = window->windowTitle();
    if (auto* tabs = window->findChild<QTabWidget*>())
        title += QStringLiteral(": ") + tabs->tabText(tabs->currentIndex()).remove(QLatin1Char('&'));
    return title;
}

// Each QLineEdit is recorded as "name: text", so a before and after comparison of whole strings
// catches a changed text. The new value then appears in the result, as in "Edit2: 21".
QStringList editTexts(QWidget* window)
{
    QStringList out;
    for (auto* edit : window->findChildren<QLineEdit*>())
        out << edit->objectName() + QStringLiteral(": ") + edit->text();
    return out;
}

// Presses Alt and the letter on the window, once it is the active window. A label's letter reacts with "fokus" in
// the field it names (the field for the button). A button's reaction is the window that opened
// (closed again at once), else the boxes shown (answered Cancel), else "zavřeno" when the window closed, else the edits
// it changed.
Press pressAlt(QWidget* window, QChar letter, MessageBoxes& boxes, HelpCatcher& help)
{
    // Every button of the window writes into this press; when several buttons fire, the last click
    // wins.
    Press press;
    // The connections hang on this local context object, so they die when pressAlt returns.
    // Without that, a later row would write through a dangling reference to this press.
    QObject context;
    // Only the buttons that exist now are watched, so a button created by the press itself is
    // never reported.
    for (auto* button : window->findChildren<QAbstractButton*>())
        QObject::connect(button, &QAbstractButton::clicked, &context,
                         [&press, button] { press.button = button->objectName(); });
    QString opened;
    // A modal dialog opened by the click runs its own event loop inside keyClick. The timer still
    // fires in that loop, so the dialog is noted and closed, and keyClick can return.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The pressed window may itself be modal, and so may the windows it was opened from, such
        // as the administration window. These are skipped so that only a dialog opened by the key
        // counts.
        QWidget* modal = QApplication::activeModalWidget();
        // The window itself, or one it was opened from, is not what the key opened.
        for (QWidget* w = window; w; w = w->parentWidget())
            if (modal == w) return;
        if (!modal) return;
        opened = titleOf(modal);
        modal->close();
    });
    // The timer polls every 10 ms.
    watcher.start(10);
    // The edits are taken before the key, so only the edits that the press changed are reported.
    const QStringList editsBefore = editTexts(window);
    // One Cancel is queued in case the press shows a box. Answering it lets a blocking box return,
    // so keyClick does not hang.
    boxes.answer(false);
    // A window that never becomes active within qWaitFor's default timeout gives an empty button.
    // The QCOMPARE on the button then fails and shows "not active" as the reason.
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })) return {{}, "not active"};
    QWidget* focusBefore = QApplication::focusWidget();
    // For the Latin letters and for 'Á' and 'Ý', the Unicode value equals the Qt::Key code, so the
    // cast produces the key that carries the accelerator.
    QTest::keyClick(window, Qt::Key(letter.unicode()), Qt::AltModifier);
    // A label's letter moves the focus into the field it names, at once.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && field != focusBefore) {
        // A label's letter shows no box, so the queued Cancel is dropped here. Otherwise it would
        // answer a box in a later row.
        boxes.ignoreRest();
        return {field->objectName(), QStringLiteral("fokus")};
    }
    // The clicked signal can arrive after keyClick returns, so this waits for up to two seconds.
    if (!QTest::qWaitFor([&] { return !press.button.isEmpty(); }, 2000)) return {{}, "no button clicked"};
    QStringList seen;
    for (const auto& shown : boxes.take())
        seen << shown.text;
    boxes.ignoreRest(); // the Cancel queued in case a box came is not needed when none did
    // The reactions are checked in a fixed order: an opened window, then help, then boxes, then a
    // closed window, then changed edits. A press that opens a dialog is reported by the dialog's
    // title even if a box was also shown.
    if (!opened.isEmpty())
        press.reaction = opened;
    else if (!help.opened.isEmpty())
        press.reaction = QStringLiteral("nápověda");
    else if (!seen.isEmpty())
        press.reaction = seen.join(QLatin1Char('\n'));
    else if (!window->isVisible())
        press.reaction = QStringLiteral("zavřeno");
    else {
        // An entry of the later snapshot that is missing from the earlier one is an edit whose
        // text changed. The changed entries are joined with ", ", and the result is empty when
        // nothing changed, as the "desk L" row expects.
        QStringList changed;
        const QStringList editsAfter = editTexts(window);
        for (const QString& edit : editsAfter)
            if (!editsBefore.contains(edit)) changed << edit;
        press.reaction = changed.join(QStringLiteral(", "));
    }
    return press;
}

} // namespace

// Each data row opens a fresh library and desk, brings one window into a given state, presses Alt
// and a letter on it, and compares the button that was clicked and the reaction with the row.
// HelpCatcher stands in for the desktop's file opener for the whole run, and fillLibrary must run
// before enterDesk, because the "dlužník" state locates the dvorak id that fillLibrary sets.
class TestAccelerators : public GuiTest {
    Q_OBJECT

    HelpCatcher help;

    // Novák owes nothing and has "Ostrov" out; Dvořák owes 25 after paying 100; "Babička" can be lent.
    int novak = 0, dvorak = 0;
    // The ids are stored in the novak and dvorak fields, because enterDesk and the history row
    // locate Dvořák by id. A fresh library per row renumbers them.
    void fillLibrary(LibraryFixture& lib)
    {
        // The "settings P" row expects Edit2 and Edit1 to show 21 and 2 after the press, and these
        // are the first two lines written here.
        writeLines(kFactorySettingsFile, {"21", "2", "F", "7", "knihovna@skola.example", "", "F"});
        novak = lib.addCustomer("1.A", "Novák", "Jan");
        // Dvořák's debt of 25 is the figure that the pay rows expect in "25 Kč".
        dvorak = lib.addCustomer("2.B", "Dvořák", "Ota", 25, 100);
        lib.addLoan(novak, lib.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno"), QDate(2026, 12, 1),
                    QDate(2026, 12, 20), "Vypůjčeno");
        // Babička has no loan, so "desk E" expects the box saying that it can be lent at once
        // instead of reserved.
        lib.addMedium("Babička");
    }

    // The desk's state: its tab page, and "dlužník" for the customer who owes.
    void enterDesk(TFHlavni& desk, const QString& state)
    {
        // Locating Dvořák makes him the customer in the desk's view. This gives the pay button a
        // debt, and it changes which button the "desk P, no lending" row expects.
        if (state.contains(QStringLiteral("dlužník"))) QVERIFY(desk.Query1.locate("ID_Osoby", dvorak));
        // A state beginning "Půjčit" shows page 0 and any other state shows page 1; for example
        // "Vrátit, dlužník" gives page 1. Shared letters such as D and P are resolved by this
        // page.
        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(state.startsWith(QStringLiteral("Půjčit")) ? 0 : 1);
    }

    // The administration window's state: its tab page, a backup folder other than the default, a backup chosen
    // in the list, a class list read in.
    void enterAdmin(TFSprava* admin, const QString& state, MessageBoxes& boxes)
    {
        auto* tabs = control<QTabWidget>(admin, "Stranky");
        // The state is matched by prefix against each tab text with its '&' removed, so "Zálohy,
        // vybraná záloha" selects "Zálohy". When no tab matches, the current page stays.
        for (int i = 0; i < tabs->count(); ++i)
            if (state.startsWith(tabs->tabText(i).remove(QLatin1Char('&')))) tabs->setCurrentIndex(i);
        // The folder must exist before the dialog's answer names it. The "admin V" row then
        // expects the default button to put back the folder under the library path.
        if (state.endsWith(QStringLiteral("jiná složka"))) {
            QDir().mkpath(QStringLiteral("jinde"));
            fileDialog::setNextFileName(QDir::current().filePath(QStringLiteral("jinde")));
            control<QPushButton>(admin, "btnSlozka")->click();
        }
        if (state.endsWith(QStringLiteral("vybraná záloha"))) {
            // A backup is made first so that the list has a row to select. Its confirmation box is
            // taken here so that pressAlt does not report it.
            control<QPushButton>(admin, "btnZalohovat")->click();
            boxes.take(); // "Záloha je uložena …"
            control<QTableWidget>(admin, "tblZalohy")->selectRow(0);
        }
        if (state.endsWith(QStringLiteral("načtený seznam"))) {
            QFile list(QStringLiteral("1A.csv"));
            QVERIFY(list.open(QIODevice::WriteOnly));
            // A CSV with a header and one pupil, separated by semicolons with CRLF line ends. It
            // is read in through btnSoubor so that btnImportovat has a list to import.
            list.write("Příjmení;Jméno;Třída;Datum narození\r\nKrál;Jan;1.A;2.9.2019\r\n");
            list.close();
            fileDialog::setNextFileName(QDir::current().filePath(QStringLiteral("1A.csv")));
            control<QPushButton>(admin, "btnSoubor")->click();
        }
        if (state.endsWith(QStringLiteral("načtený katalog"))) {
            writeBytes(QStringLiteral("katalog.xml"),
                       marcCollection({marcXml(QStringLiteral("00000nam a2200000 i 4500"), {"245 10 $aHobit"})}));
            fileDialog::setNextFileName(QDir::current().filePath(QStringLiteral("katalog.xml")));
            control<QPushButton>(admin, "btnKatalog")->click();
        }
        // Any boxes left over from building the state are discarded, so the press's reaction
        // contains only the boxes it caused.
        boxes.take();
    }

  private slots:
    // File URLs go to HelpCatcher::open instead of the desktop, so the help button opens nothing
    // outside the test.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &help, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // A reaction ending in '…' is matched by prefix, and "%library" in a reaction stands for the
    // current directory.
    void acceleratorsClickTheirButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("reaction");
        // Used by both "history U" and "debtors U", which pay the same 25 Kč debt through
        // different windows.
        const QString kPay = QStringLiteral("Opravdu chcete uhradit dluh 25 Kč?");
        // clang-format off
        QTest::newRow("desk A") << "TFHlavni" << "Vrátit" << QChar('A') << "Button2" << "Parametry: Zákazníci";
        QTest::newRow("desk H") << "TFHlavni" << "Vrátit" << QChar('H') << "Button6" << "Historie";
        // D and P exist on both desk pages, and the pairs of rows that follow check that the
        // current page decides which button is clicked.
        QTest::newRow("desk D on Půjčit") << "TFHlavni" << "Půjčit" << QChar('D') << "Button3" << "Dlužníci";
        QTest::newRow("desk D on Vrátit") << "TFHlavni" << "Vrátit" << QChar('D') << "Button14" << "Parametry: Média";
        QTest::newRow("desk T") << "TFHlavni" << "Vrátit" << QChar('T') << "btnNastav" << "Nastavení";
        QTest::newRow("desk N") << "TFHlavni" << "Vrátit" << QChar('N') << "Button4" << "nápověda";
        QTest::newRow("desk K") << "TFHlavni" << "Vrátit" << QChar('K') << "Button1" << "zavřeno";
        QTest::newRow("desk P on Půjčit") << "TFHlavni" << "Půjčit" << QChar('P') << "Button8" << "Opravdu chcete medium půjčit?";
        QTest::newRow("desk P on Vrátit") << "TFHlavni" << "Vrátit" << QChar('P') << "Button12" << "Parametry: Zákazníci";
        // With the debtor selected on the Půjčit page, P is expected to reach Button12 rather than
        // Button8.
        QTest::newRow("desk P, no lending") << "TFHlavni" << "Půjčit, dlužník" << QChar('P') << "Button12" << "Parametry: Zákazníci";
        QTest::newRow("desk U") << "TFHlavni" << "Vrátit, dlužník" << QChar('U') << "Button7" << "Opravdu uhradil dluh 25 Kč?";
        QTest::newRow("desk R") << "TFHlavni" << "Vrátit" << QChar('R') << "Button11" << "Dlužníci";
        QTest::newRow("desk O") << "TFHlavni" << "Půjčit" << QChar('O') << "Button13" << "Parametry: Média";
        QTest::newRow("desk V") << "TFHlavni" << "Vrátit" << QChar('V') << "btnVrat" << "Vrátit";
        QTest::newRow("desk S") << "TFHlavni" << "Vrátit" << QChar('S') << "btnSprava" << "Správa knihovny: Zálohy";
        QTest::newRow("desk L") << "TFHlavni" << "Vrátit" << QChar('L') << "btnProdlouzit" << "";
        QTest::newRow("desk E") << "TFHlavni" << "Půjčit" << QChar('E') << "btnRezervovat" << "Titul \"Babička\" nelze rezervovat pro Jan Novák (1.A): výtisk je k dispozici, lze ho rovnou půjčit.";
        QTest::newRow("desk Z") << "TFHlavni" << "Vrátit" << QChar('Z') << "btnRezervace" << "Rezervace";
        QTest::newRow("reservations V") << "TFRezervace" << "" << QChar('V') << "btnZavrit" << "zavřeno";
        QTest::newRow("return P") << "TFVratit" << "" << QChar('P') << "btnProdlouzit" << "zavřeno";
        QTest::newRow("records U customers") << "TFParametry" << "Zákazníci" << QChar('U') << "Button1" << "Opravdu chcete provedené změny u zákazníka \"Novák Jan\" uložit?";
        QTest::newRow("records V customers") << "TFParametry" << "Zákazníci" << QChar('V') << "Button2" << "Zákazník má vypůjčena média";
        QTest::newRow("records P customers") << "TFParametry" << "Zákazníci" << QChar('P') << "Button7" << "Opravdu chcete vložit tohoto zákazníka do databáze?";
        QTest::newRow("records Z customers") << "TFParametry" << "Zákazníci" << QChar('Z') << "Button3" << "zavřeno";
        QTest::newRow("records U media") << "TFParametry" << "Média" << QChar('U') << "Button5" << "Opravdu chcete provedené změny v položce \"Ostrov\" uložit?";
        QTest::newRow("records V media") << "TFParametry" << "Média" << QChar('V') << "btnVyradit" << "Médium je vypůjčené: vyřadit ho lze až po jeho vrácení.";
        QTest::newRow("records S media") << "TFParametry" << "Média" << QChar('S') << "Button6" << "Medium je momentálně zapůjčeno";
        QTest::newRow("records P media") << "TFParametry" << "Média" << QChar('P') << "Button8" << "Opravdu chcete vložit médium \"Ostrov\" do databáze?";
        QTest::newRow("records Z media") << "TFParametry" << "Média" << QChar('Z') << "Button10" << "zavřeno";
        QTest::newRow("records I media") << "TFParametry" << "Média" << QChar('I') << "btnPodleIsbn" << "Napište nebo naskenujte ISBN do pole ISBN.";
        QTest::newRow("history U") << "TFHistorie" << "dlužník" << QChar('U') << "Button2" << kPay;
        QTest::newRow("history Z") << "TFHistorie" << "" << QChar('Z') << "Button1" << "zavřeno";
        QTest::newRow("debtors U") << "TFDluznici" << "" << QChar('U') << "Button7" << kPay;
        QTest::newRow("debtors Z") << "TFDluznici" << "" << QChar('Z') << "Button8" << "zavřeno";
        QTest::newRow("settings P") << "TFNastaveni" << "" << QChar('P') << "Button3" << "Edit2: 21, Edit1: 2";
        QTest::newRow("settings U") << "TFNastaveni" << "" << QChar('U') << "Button2" << "zavřeno";
        QTest::newRow("settings Z") << "TFNastaveni" << "" << QChar('Z') << "Button1" << "zavřeno";
        QTest::newRow("settings K") << "TFNastaveni" << "" << QChar('K') << "btnKatalogy" << "Katalogy pro vyhledání podle ISBN";
        // A label's letter reports the field that gains the focus in the button column, with
        // "fokus" as the reaction.
        QTest::newRow("settings R") << "TFNastaveni" << "" << QChar('R') << "edProdlouzeni" << "fokus";
        QTest::newRow("settings D") << "TFNastaveni" << "" << QChar('D') << "edDrzet" << "fokus";
        QTest::newRow("settings V") << "TFNastaveni" << "upomínky" << QChar('V') << "btnVyzkouset" << "Zkušební zprávu se nepodařilo odeslat: SMTP server není nastaven.";
        QTest::newRow("admin Z") << "TFSprava" << "Zálohy" << QChar('Z') << "btnZalohovat" << "Záloha je uložena v souboru…";
        QTest::newRow("admin M") << "TFSprava" << "Zálohy" << QChar('M') << "btnSlozka" << "Složka záloh";
        QTest::newRow("admin V") << "TFSprava" << "Zálohy, jiná složka" << QChar('V') << "btnVychoziSlozka" << "edSlozka: %library/zalohy";
        QTest::newRow("admin O") << "TFSprava" << "Zálohy, vybraná záloha" << QChar('O') << "btnObnovit" << "Obnovit knihovnu ze zálohy z…";
        // A check box changes no edit and opens nothing, so its reaction is empty.
        QTest::newRow("admin D") << "TFSprava" << "Nový školní rok" << QChar('D') << "cbVyradit" << "";
        QTest::newRow("admin N") << "TFSprava" << "Nový školní rok" << QChar('N') << "btnNovyRok" << "Provést nový školní rok?…";
        QTest::newRow("admin I") << "TFSprava" << "Import žáků" << QChar('I') << "btnSoubor" << "Třídní seznam";
        QTest::newRow("admin T") << "TFSprava" << "Import žáků, načtený seznam" << QChar('T') << "btnImportovat" << "Importovat žáky ze souboru \"1A.csv\"?…";
        QTest::newRow("admin A") << "TFSprava" << "Zálohy" << QChar('A') << "btnZavrit" << "zavřeno";
        QTest::newRow("admin U") << "TFSprava" << "Nový školní rok" << QChar('U') << "btnUpominky" << "Tisk upomínek";
        QTest::newRow("admin S") << "TFSprava" << "Import žáků" << QChar('S') << "btnStatistiky" << "Statistiky: Výpůjčky po měsících";
        QTest::newRow("admin C") << "TFSprava" << "Import katalogu" << QChar('C') << "btnKatalog" << "Katalog v záznamech MARC";
        QTest::newRow("admin E") << "TFSprava" << "Import katalogu, načtený katalog" << QChar('E') << "btnImportovatKatalog" << "Uložit do evidence média z katalogu \"katalog.xml\"?…";
        QTest::newRow("admin F") << "TFSprava" << "Zálohy" << QChar('F') << "btnSeznamy" << "Přírůstkový a úbytkový seznam";
        QTest::newRow("admin Y") << "TFSprava" << "Zálohy" << QChar('Y') << "btnStitky" << "Štítky a průkazy: Štítky médií";
        // Non-ASCII accelerators are given as QChar(u'…') and reach keyClick through their Unicode
        // value.
        QTest::newRow("admin Ý") << "TFSprava" << "Zálohy" << QChar(u'Ý') << "btnVykaz" << "Výroční výkaz";
        QTest::newRow("annual report K") << "TFVykaz" << "" << QChar('K') << "btnKopirovat" << "";
        QTest::newRow("annual report C") << "TFVykaz" << "" << QChar('C') << "btnCsv" << "Uložit výkaz jako CSV";
        QTest::newRow("annual report N") << "TFVykaz" << "" << QChar('N') << "btnNahled" << "Výroční výkaz";
        QTest::newRow("annual report D") << "TFVykaz" << "" << QChar('D') << "btnPdf" << "Uložit výkaz jako PDF";
        QTest::newRow("annual report Z") << "TFVykaz" << "" << QChar('Z') << "btnZavrit" << "zavřeno";
        QTest::newRow("admin H") << "TFSprava" << "Import katalogu" << QChar('H') << "btnRevize" << "Revize fondu";
        QTest::newRow("revision Z") << "TFRevize" << "" << QChar('Z') << "btnZahajit" << "Zahájit revizi fondu ke dni 16.12.2026?…";
        QTest::newRow("revision U") << "TFRevize" << "otevřená" << QChar('U') << "btnUzavrit" << "Uzavřít revizi zahájenou 16.12.2026?…";
        QTest::newRow("revision N") << "TFRevize" << "uzavřená" << QChar('N') << "btnNahled" << "Zápis o revizi";
        QTest::newRow("revision P") << "TFRevize" << "uzavřená" << QChar('P') << "btnPdf" << "Uložit zápis o revizi jako PDF";
        QTest::newRow("revision V") << "TFRevize" << "uzavřená" << QChar('V') << "btnVyradit" << "Vyřadit chybějící média (1) z fondu…";
        QTest::newRow("revision A") << "TFRevize" << "" << QChar('A') << "btnZavrit" << "zavřeno";
        QTest::newRow("records R customers") << "TFParametry" << "Zákazníci" << QChar('R') << "btnPrukazy" << "Štítky a průkazy: Průkazy žáků";
        QTest::newRow("records T media") << "TFParametry" << "Média" << QChar('T') << "btnStitky" << "Štítky a průkazy: Štítky médií";
        QTest::newRow("labels N") << "TFStitky" << "" << QChar('N') << "btnNahled" << "Štítky médií";
        QTest::newRow("labels F") << "TFStitky" << "" << QChar('F') << "btnPdf" << "Uložit štítky jako PDF";
        QTest::newRow("labels Z") << "TFStitky" << "" << QChar('Z') << "btnZkusebni" << "Zkušební stránka";
        QTest::newRow("labels U") << "TFStitky" << "" << QChar('U') << "btnUlozitArch" << "Arch musí mít název.";
        QTest::newRow("labels A") << "TFStitky" << "" << QChar('A') << "btnZavrit" << "zavřeno";
        // The state ends in "na žáka", so rbZak is clicked before the press, and V then has a
        // button to switch back to.
        QTest::newRow("notices V") << "TFUpominky" << "po termínu, na žáka" << QChar('V') << "rbVypujcka" << "";
        QTest::newRow("notices Á") << "TFUpominky" << "po termínu" << QChar(u'Á') << "rbZak" << "";
        QTest::newRow("notices N") << "TFUpominky" << "po termínu" << QChar('N') << "btnNahled" << "Upomínky";
        QTest::newRow("notices P") << "TFUpominky" << "po termínu" << QChar('P') << "btnPdf" << "Uložit upomínky jako PDF";
        QTest::newRow("notices Z") << "TFUpominky" << "" << QChar('Z') << "btnZavrit" << "zavřeno";
        QTest::newRow("statistics R") << "TFStatistiky" << "" << QChar('R') << "btnSkolniRok" << "";
        QTest::newRow("statistics C") << "TFStatistiky" << "" << QChar('C') << "btnCsv" << "Uložit tabulku jako CSV";
        QTest::newRow("statistics Z") << "TFStatistiky" << "" << QChar('Z') << "btnZavrit" << "zavřeno";
        QTest::newRow("return O") << "TFVratit" << "" << QChar('O') << "Button1" << "zavřeno";
        QTest::newRow("return C") << "TFVratit" << "" << QChar('C') << "Button2" << "zavřeno";
        // clang-format on
    }

    void acceleratorsClickTheirButtons()
    {
        QFETCH(QString, window);
        QFETCH(QString, state);
        QFETCH(QChar, letter);
        QFETCH(QString, button);
        QFETCH(QString, reaction);
        // Each row gets its own library and desk, so the states built by earlier rows cannot leak
        // into it.
        ReadyLibrary lib;
        fillLibrary(lib);
        // Cleared so that a help URL caught in an earlier row does not become this row's reaction.
        help.opened.clear();
        TFHlavni desk;
        startDesk(desk);

        Press press;
        if (window == QLatin1String("TFHlavni")) {
            enterDesk(desk, state);
            press = pressAlt(&desk, letter, boxes(), help);
        } else {
            // Each window is opened by its button on the desk, as the operator opens it.
            const QMap<QString, const char*> openers = {{"TFParametry", "Button2"},     {"TFHistorie", "Button6"},
                                                        {"TFDluznici", "Button3"},      {"TFNastaveni", "btnNastav"},
                                                        {"TFVratit", "btnVrat"},        {"TFSprava", "btnSprava"},
                                                        {"TFRezervace", "btnRezervace"}};
            // The printed notices, the statistics, the labels, the revision and the annual report are opened
            // from the administration window.
            const QMap<QString, const char*> fromAdmin = {{"TFUpominky", "btnUpominky"},
                                                          {"TFStatistiky", "btnStatistiky"},
                                                          {"TFStitky", "btnStitky"},
                                                          {"TFRevize", "btnRevize"},
                                                          {"TFVykaz", "btnVykaz"}};
            // A revision open, or one closed, for the revision window's buttons.
            if (window == QLatin1String("TFRevize") && !state.isEmpty()) {
                // The revision must exist before its window opens. "otevřená" leaves it open, and
                // "uzavřená" closes it as well.
                const Revision revision = startRevision();
                if (state == QStringLiteral("uzavřená")) closeRevision(revision.id);
            }
            // An overdue loan of Dvořák's gives the notices window something to show and print.
            if (state.startsWith(QStringLiteral("po termínu")))
                lib.addLoan(dvorak, lib.addMedium("Hobit", "Autor", "Kniha", 100, "Vypůjčeno"), QDate(2026, 11, 1),
                            QDate(2026, 12, 1), "Nevráceno");
            // Opens the administration window and, inside it, the target window. Both results are
            // verified, so a window that never opened fails the row instead of leaving the press
            // empty.
            if (fromAdmin.contains(window)) {
                const bool opened = inWindow<QDialog>(control<QPushButton>(&desk, "btnSprava"), [&](QDialog* admin) {
                    const bool inner =
                        inWindow<QDialog>(control<QPushButton>(admin, fromAdmin.value(window)), [&](QDialog* w) {
                            // Guards against a map entry that opens the wrong window, which would
                            // otherwise test someone else's letters.
                            QCOMPARE(w->metaObject()->className(), window.toLatin1());
                            if (state.endsWith(QStringLiteral("na žáka")))
                                control<QAbstractButton>(w, "rbZak")->click();
                            press = pressAlt(w, letter, boxes(), help);
                        });
                    QVERIFY(inner);
                });
                QVERIFY(opened);
            }
            // The || skips the desk opener for windows already handled through the administration
            // window.
            const bool opened = fromAdmin.contains(window) ||
                                inWindow<QDialog>(control<QPushButton>(&desk, openers.value(window)), [&](QDialog* w) {
                                    QCOMPARE(w->metaObject()->className(), window.toLatin1());
                                    if (state == QStringLiteral("Média"))
                                        control<QTabWidget>(w, "Parametry")->setCurrentIndex(1);
                                    if (state == QStringLiteral("upomínky"))
                                        control<QAbstractButton>(w, "CheckBox1")->click();
                                    // Only the administration window has states built by
                                    // enterAdmin; the other windows are set up by the checks
                                    // above.
                                    if (auto* admin = qobject_cast<TFSprava*>(w)) enterAdmin(admin, state, boxes());
                                    // The history window's own grid is moved to Dvořák, so its pay
                                    // button has his debt.
                                    if (state == QStringLiteral("dlužník"))
                                        QVERIFY(control<DBGrid>(w, "DBGrid1")->query()->locate("ID_Osoby", dvorak));
                                    press = pressAlt(w, letter, boxes(), help);
                                });
            QVERIFY(opened);
        }
        QCOMPARE(press.button, button);
        // Paths are known only at run time, so the placeholder is filled with the working
        // directory.
        reaction.replace(QStringLiteral("%library"), QDir::currentPath());
        // chopped(1) removes the '…'. So "Záloha je uložena v souboru…" accepts whatever file name
        // follows, and the actual text is printed on failure.
        if (reaction.endsWith(QChar(u'…'))) // a text that names a file or a time: its beginning is what counts
            QVERIFY2(press.reaction.startsWith(reaction.chopped(1)), qPrintable(press.reaction));
        else
            QCOMPARE(press.reaction, reaction);
    }
};

// QTEST_MAIN supplies the QApplication that the widgets and the key presses need.
QTEST_MAIN(TestAccelerators)
#include "test_accelerators.moc"
