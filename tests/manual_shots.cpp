// Pictures of the real windows for the user manual: a demo library is generated, the desk is started on it
// and each window is opened by its button, as the operator would, and photographed.
//
//   lendora_manual_shots OUT_FOLDER        (scripts/manual_screenshots.sh builds and runs it)
#include "admin/admin_window.h"
#include "admin/labels_window.h"
#include "data/base/dates.h"
#include "data/db/database.h"
#include "desk/main_window.h"
#include "desk/return_dialog.h"
#include "desk/scan_keys.h"
#include "records/isbn_lookup_window.h"
#include "records/records_window.h"
#include "reviews/debtors_window.h"
#include "reviews/history_window.h"
#include "settings/catalogues_window.h"
#include "settings/settings_window.h"
#include "support/catalogue_server.h"
#include "support/marc_records.h"
#include "support/review_windows.h"
#include "ui/file_dialog.h"
#include "ui/label_printing.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Absolute path of the folder the pictures go to; main sets it before the first picture, and shoot
// and the page renderer inside the labels step both read it.
QString outFolder;
// Set by any picture that could not be saved, any window that did not open and any catalogue
// look-up that did not finish; the run still goes on to the other pictures and only the exit code
// reports it.
bool failed = false;

// Saves the widget as NAME.png in the output folder and prints the path, even when saving failed.
void shoot(QWidget* window, const char* name)
{
    // qWait processes events while it waits, so layouts and repaints queued by the typing and
    // clicks before it appear in the picture.
    QTest::qWait(50);
    const QString path = QDir(outFolder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!window->grab().save(path)) failed = true;
    std::printf("%s\n", qPrintable(path));
}

// W is the class of the window the button opens; prepare, if given, runs on the open window before
// it is photographed.
template <class W>
void shootWindow(TFHlavni& desk, const char* button, const char* name, const std::function<void(W*)>& prepare = {})
{
    // inWindow presses the button and runs the callback while the window is open; the window's
    // state is gone after that, so each picture below opens its window again.
    const bool opened = inWindow<W>(control<QPushButton>(&desk, button), [&](W* w) {
        if (prepare) prepare(w);
        shoot(w, name);
    });
    if (!opened) {
        std::fprintf(stderr, "%s: the window did not open\n", name);
        failed = true;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // QApplication has already removed the Qt options it knows from argv, so an option such as
    // "-platform offscreen" can precede the folder and argc still counts 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: lendora_manual_shots OUT_FOLDER\n");
        return 2;
    }
    // Made absolute because the current folder changes to the temporary library below; a relative
    // path would then point inside it.
    outFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outFolder);

    // The library and every file written into it during the run are removed with this folder when
    // main returns.
    QTemporaryDir library;
    const QString generator =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lendora_generate"));
    // A fixed seed generates the same library on every run, so the pictures show the same pupils
    // and media each time; a failing generator ends the run before any picture.
    if (QProcess::execute(generator, {QStringLiteral("--seed"), QStringLiteral("1"), library.path()}) != 0) return 1;
    // From here on the current folder is the library's; the PDFs of the labels step are written
    // there too.
    QDir::setCurrent(library.path());
    initProgramLocale();
    openDatabase();
    MessageBoxes boxes; // the desk's questions are described in the manual, not photographed
    TFHlavni desk;
    startDesk(desk);
    QTest::qWait(200);

    // A pupil who has media at home and owes money: the desk with his loans.
    const QString surname =
        LibraryFixture::scalar(
            QStringLiteral("SELECT Prijmeni FROM zakaznici WHERE Dluhy > 0 AND ID_Osoby IN"
                           " (SELECT ID_Osoby FROM historie WHERE Datum_Vrac IS NULL) ORDER BY ID_Osoby"))
            .toString();
    // Only the first four letters of the surname are typed into the search.
    type(&desk, "Edit1", surname.left(4));
    shoot(&desk, "desk");
    // A pupil without debts on the tab "Půjčit", a title being looked up.
    const QString freeSurname =
        LibraryFixture::scalar(QStringLiteral("SELECT Prijmeni FROM zakaznici WHERE Dluhy = 0 ORDER BY ID_Osoby"))
            .toString();
    type(&desk, "Edit1", freeSurname);
    // Tab 0 is "Půjčit", where the partial title "ost" is typed next.
    control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(0);
    type(&desk, "Edit3", QStringLiteral("ost"));
    shoot(&desk, "lending");

    // Scanned on the tab "Půjčit": the card of a pupil without debts, then a medium's label.
    type(&desk, "Edit3", QString());
    // The search is emptied so the scanned codes below are the only text in it.
    type(&desk, "Edit1", QString());
    // Key times come from this counter instead of the clock: each key event is stamped 3 after the
    // one before (3, 6, 9, …), so both scans arrive at the same fixed pace on every run.
    qint64 keyClock = 0;
    setKeyTimeForTests([&keyClock](const QKeyEvent&) { return keyClock += 3; });
    // Each character goes as a key click whose key code is the upper-case letter (Qt's letter keys
    // are upper-case codes) and whose text is the character itself; Return ends the code.
    const auto scan = [&desk](const QString& code) {
        QWidget* search = control<QLineEdit>(&desk, "Edit1");
        search->setFocus();
        for (const QChar c : code)
            QTest::sendKeyEvent(QTest::Click, search, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier, 0);
        QTest::keyClick(search, Qt::Key_Return);
    };
    // The card of the first pupil without debts by ID, then the label of the first medium whose
    // state is 'Nepůjčeno'.
    scan(LibraryFixture::scalar(QStringLiteral("SELECT Kod FROM zakaznici WHERE Dluhy = 0 ORDER BY ID_Osoby"))
             .toString());
    scan(LibraryFixture::scalar(QStringLiteral("SELECT Kod FROM media WHERE Stav = 'Nepůjčeno' ORDER BY ID_Media"))
             .toString());
    // The counter is detached before anything else is typed.
    setKeyTimeForTests({});
    shoot(&desk, "scanning");

    type(&desk, "Edit1", surname.left(4));
    // Tab 1 is shown before the return window opens from it.
    control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(1);
    shootWindow<TFVratit>(desk, "btnVrat", "return");
    shootWindow<TFParametry>(desk, "Button2", "records_customers");
    // The records window is opened a second time, and its tab 1 is shown for the media picture.
    shootWindow<TFParametry>(desk, "Button2", "records_media",
                             [](TFParametry* w) { control<QTabWidget>(w, "Parametry")->setCurrentIndex(1); });
    shootWindow<TFHistorie>(desk, "Button6", "history");
    shootWindow<TFDluznici>(desk, "Button3", "debtors");
    // Reminders switched on, through a school's server with a login.
    shootWindow<TFNastaveni>(desk, "btnNastav", "settings", [](TFNastaveni* w) {
        // click() emits clicked, which setChecked does not, so the desk's own handler runs and the
        // reminder controls become usable as the operator would see them.
        auto* reminders = control<QCheckBox>(w, "CheckBox1");
        // Clicked only when off, since a second click would switch reminders off again.
        if (!reminders->isChecked()) reminders->click();
        type(w, "edSMTP", QStringLiteral("smtp.skola.cz:587"));
        // The login's user name is whatever the library's e-mail field already holds.
        type(w, "edUzivatel", control<QLineEdit>(w, "edEmail")->text());
        type(w, "edHeslo", QStringLiteral("heslo-knihovny"));
    });

    // The administration: a backup made by hand, the next school year's preview, a class list read in.
    shootWindow<TFSprava>(desk, "btnSprava", "admin_zalohy",
                          [](TFSprava* w) { control<QPushButton>(w, "btnZalohovat")->click(); });
    shootWindow<TFSprava>(desk, "btnSprava", "admin_novy_rok",
                          [](TFSprava* w) { control<QTabWidget>(w, "Stranky")->setCurrentIndex(1); });
    shootWindow<TFSprava>(desk, "btnSprava", "admin_import", [&library](TFSprava* w) {
        // The class list is written into the library folder and is removed with it.
        const QString list = QDir(library.path()).filePath(QStringLiteral("1A.csv"));
        QFile file(list);
        file.open(QIODevice::WriteOnly);
        // The rows write dates as "15.3.2019" and "2. 9. 2019", the third gives 31 February, which
        // no calendar has, and e-mail and address are empty on several rows; lines end with CR LF.
        file.write("Příjmení;Jméno;Třída;Datum narození;Bydliště;E-mail\r\n"
                   "Šťastná;Eliška;1.A;15.3.2019;Lipová 3;\r\n"
                   "Dvořák;Adam;1.A;2. 9. 2019;;\r\n"
                   "Král;Jan;1.A;31.2.2019;;\r\n");
        file.close();
        control<QTabWidget>(w, "Stranky")->setCurrentIndex(2);
        // The next file dialog is given the list's path before btnSoubor opens it, so no dialog
        // waits for an answer.
        fileDialog::setNextFileName(list);
        control<QPushButton>(w, "btnSoubor")->click();
    });
    // The catalogues: a look-up by ISBN in a catalogue on loopback, the list of catalogues of the settings, and a
    // school's catalogue in MARC read in the administration.
    const QString book = QStringLiteral("00000nam a2200000 i 4500");
    {
        // The server and the look-up window live only in this block and are destroyed before the
        // desk's windows are used again.
        CatalogueServer server;
        // Two records: one with a 13-digit ISBN, a price and the publisher in 264, one with a
        // 10-digit ISBN and the publisher in 260.
        server.setRecord(1,
                         marcXml(book, {QStringLiteral("020    $a978-80-00-05432-2$cKč 299"),
                                        QStringLiteral("100 1  $aČapek, Karel"), QStringLiteral("245 10 $aDášeňka /"),
                                        QStringLiteral("264  1 $aPraha :$bAlbatros,$c2019")}));
        server.setRecord(
            2, marcXml(book, {QStringLiteral("020    $a80-00-05432-9"), QStringLiteral("100 1  $aČapek, Karel"),
                              QStringLiteral("245 10 $aDášeňka, čili, Život štěněte"),
                              QStringLiteral("260    $bČs. spisovatel,$c1968")}));
        TFPodleIsbn lookup({server.catalogue(QStringLiteral("Souborný katalog ČR"))},
                           QStringLiteral("978-80-00-05432-2"));
        // The spy exists before show(), so a finished signal sent as soon as the window shows is
        // not missed.
        QSignalSpy finished(lookup.findChild<IsbnLookup*>(), &IsbnLookup::finished);
        lookup.show();
        // Waits at most 20 s; a server that is not running or a look-up that never finishes marks
        // the run failed, but the window is still photographed.
        if (!server.running() || !finished.wait(20000)) failed = true;
        shoot(&lookup, "isbn_lookup");
    }
    // The catalogues window opens only from the settings window, so both are opened in turn, each
    // inside the other.
    const bool catalogues = inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [](TFNastaveni* w) {
        if (!inWindow<TFKatalogy>(control<QPushButton>(w, "btnKatalogy"),
                                  [](TFKatalogy* list) { shoot(list, "catalogues"); }))
            failed = true;
    });
    if (!catalogues) failed = true;
    // Three records in ISO 2709 as UTF-8: the first carries two 996 $b values, the second one, the
    // third has neither ISBN nor title.
    shootWindow<TFSprava>(desk, "btnSprava", "admin_katalog", [&library, &book](TFSprava* w) {
        const QString file = QDir(library.path()).filePath(QStringLiteral("katalog.mrc"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(iso2709(
            marcCollection({marcXml(book, {QStringLiteral("020    $a978-80-00-05432-2$cKč 299"),
                                           QStringLiteral("100 1  $aČapek, Karel"),
                                           QStringLiteral("245 10 $aDášeňka /"), QStringLiteral("264  1 $bAlbatros"),
                                           QStringLiteral("996    $b31000001"), QStringLiteral("996    $b31000002")}),
                            marcXml(book, {QStringLiteral("100 1  $aVerne, Jules"),
                                           QStringLiteral("245 10 $aCesta kolem světa za 80 dní /"),
                                           QStringLiteral("264  1 $bAlbatros"), QStringLiteral("996    $b31000003")}),
                            marcXml(book, {QStringLiteral("100 1  $aBez názvu, Autor")})}),
            IsoCharset::Utf8));
        out.close();
        // The tab is chosen by its widget, not by its index.
        control<QTabWidget>(w, "Stranky")->setCurrentWidget(control<QWidget>(w, "tabKatalog"));
        fileDialog::setNextFileName(file);
        control<QPushButton>(w, "btnKatalog")->click();
    });
    // A catalogue of an older Czech program in Windows-1250: the choice of its character set in the preview.
    shootWindow<TFSprava>(desk, "btnSprava", "admin_katalog_kodovani", [&library](TFSprava* w) {
        const QString file = QDir(library.path()).filePath(QStringLiteral("stary_katalog.iso"));
        // Leader position 9 is blank here, where the record above has 'a' (Unicode in MARC 21), so
        // the file does not declare UTF-8 and the preview must choose a character set.
        const QString leader = QStringLiteral("00000nam  2200000 i 4500");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        // Prices come in three forms, "Kč 1.299,00", "Kč 99,90" and "1 299 Kč", and only the first
        // record has an ISBN in $a.
        out.write(iso2709In(
            {{leader,
              {QStringLiteral("020    $a978-80-00-05432-2$cKč 1.299,00"), QStringLiteral("100 1  $aNěmcová, Božena,"),
               QStringLiteral("245 10 $aBabička :$bobrazy venkovského života /"), QStringLiteral("996    $b41000001")}},
             {leader,
              {QStringLiteral("020    $cKč 99,90"), QStringLiteral("100 1  $aČapek, Karel"),
               QStringLiteral("245 10 $aDášeňka, čili, Život štěněte"), QStringLiteral("996    $b41000002")}},
             {leader,
              {QStringLiteral("020    $c1 299 Kč"), QStringLiteral("100 1  $aŠrámek, Fráňa"),
               QStringLiteral("245 10 $aStříbrný vítr"), QStringLiteral("996    $b41000003")}}},
            QStringLiteral("CP1250")));
        out.close();
        control<QTabWidget>(w, "Stranky")->setCurrentWidget(control<QWidget>(w, "tabKatalog"));
        fileDialog::setNextFileName(file);
        control<QPushButton>(w, "btnKatalog")->click();
    });
    // Labels and cards: the window, and a page of each as printed (the PDF rendered by poppler's pdftoppm).
    const bool labels = inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [](TFSprava* admin) {
        const bool opened = inWindow<TFStitky>(control<QPushButton>(admin, "btnStitky"), [](TFStitky* w) {
            type(w, "edKnihovna", QStringLiteral("Knihovna ZŠ Čtyřlístek"));
            shoot(w, "labels");
            // Writes the current run as a PDF, renders its first page only and, for a valid
            // rectangle, crops it; a rectangle in mm is turned into pixels by dpi / 25.4, for
            // example 8 mm at 150 dpi is about 47 pixels.
            const auto page = [w](const char* name, int dpi, const QRectF& mm) {
                const QString pdf = QDir::current().filePath(QStringLiteral("%1.pdf").arg(QLatin1String(name)));
                LabelRun run = w->run();
                writeLabelsPdf(run, pdf);
                const QString png = QDir::current().filePath(QLatin1String(name));
                // -singlefile drops the page number from the output name, so the picture is png +
                // ".png"; the tool's exit code is not checked, and a missing picture is caught
                // below as a null image.
                QProcess::execute(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png});
                QImage image(png + QStringLiteral(".png"));
                // A default QRectF is not valid, so the whole page is kept.
                if (mm.isValid())
                    image = image.copy(QRectF(mm.topLeft() * dpi / 25.4, mm.size() * dpi / 25.4).toAlignedRect());
                const QString path = QDir(outFolder).filePath(QLatin1String(name) + QStringLiteral(".png"));
                if (image.isNull() || !image.save(path)) failed = true;
                std::printf("%s\n", qPrintable(path));
            };
            page("labels_sheet", 50, QRectF());
            // The run is taken when page() is called, so these choices on tab 1 are what the card
            // page shows.
            control<QTabWidget>(w, "Stranky")->setCurrentIndex(1);
            control<QRadioButton>(w, "rbVsichni")->setChecked(true);
            const QRectF card = cardSheet().label(0);
            // The first card's rectangle widened by 8 mm left and top and by 1 mm right and
            // bottom.
            page("card", 150, card.adjusted(-8, -8, 1, 1));
        });
        if (!opened) failed = true;
    });
    if (!labels) failed = true;
    // The desk is hidden before the database is closed.
    desk.hide();
    closeDatabase();
    // Exit code 1 if any picture, window or look-up failed, else 0; 2 is kept for a wrong argument
    // count.
    return failed ? 1 : 0;
}
