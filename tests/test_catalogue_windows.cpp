// The catalogues in the windows: a look-up by ISBN listing what the catalogues found (against yaz-ztest on
// loopback); their list edited from the settings window; a catalogue in MARC imported in the administration window.
#include "admin/admin_window.h"
#include "data/catalogue/catalogues.h"
#include "data/library/settings_files.h"
#include "desk/main_window.h"
#include "records/isbn_lookup_window.h"
#include "records/records_window.h"
#include "settings/catalogues_window.h"
#include "settings/settings_window.h"
#include "support/catalogue_server.h"
#include "support/gui_test.h"
#include "support/marc_records.h"
#include "support/review_windows.h"
#include "ui/file_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

// Flattens a table widget into one string per row, with cells joined by " | ", so that a whole
// table can be checked with one QCOMPARE. An empty cell leaves its separators in place, as in "a |
// | c". It reads item(r, c) for every cell, so every cell of the table must hold an item.
QStringList tableRows(QTableWidget* table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        rows << cells.join(" | ");
    }
    return rows;
}

// Flattens a view in the same way, but reads each cell's display data through the view's model, so
// no items are needed. A cell with no data becomes an empty string, which is why preview rows with
// no ISBN or price show doubled separators.
QStringList viewRows(QTableView* view)
{
    QStringList rows;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(" | ");
    }
    return rows;
}

// Leader shared by the records built here; the records differ only in their data fields.
const QString kBook = QStringLiteral("00000nam a2200000 i 4500");

} // namespace

// QtTest runs the private slots in the order they are declared. Each slot builds its own server,
// fixture or window, so no test relies on state left by another.
class TestCatalogueWindows : public GuiTest {
    Q_OBJECT
  private slots:
    // The records found are listed, the first one chosen; Enter hands it back. Another one is chosen by a click.
    void lookupListsTheRecords()
    {
        // The server is checked before use, and its error text becomes the failure message,
        // instead of the test failing later on a timeout.
        CatalogueServer server;
        QVERIFY2(server.running(), qPrintable(server.error()));
        // Record 1 has a 13-digit ISBN and a price in Kč. Record 2 has a 10-digit ISBN and a euro
        // price. In the expected listing both show the same 13-digit ISBN, and the euro price
        // appears as typed, with a mark instead of a converted amount.
        server.setRecord(1, marcXml(kBook, {"020    $a978-80-00-05432-2$cKč 299", "100 1  $aČapek, Karel",
                                            "245 10 $aDášeňka /", "264  1 $aPraha :$bAlbatros,$c2019"}));
        server.setRecord(2,
                         marcXml(kBook, {"020    $a80-00-05432-9$cEUR 12,50", "100 1  $aČapek, Karel",
                                         "245 10 $aDášeňka, čili, Život štěněte", "260    $bČs. spisovatel,$c1968"}));
        // Runs the same look-up twice. The first pass accepts the current first row with Return;
        // the second selects row 1 and clicks btnVyplnit. Both ways of accepting are therefore
        // checked against the same two records.
        for (const bool second : {false, true}) {
            TFPodleIsbn w({server.catalogue("Školní katalog")}, "978-80-00-05432-2");
            // The spy is attached before show(), so a finished signal sent as soon as the window
            // appears is not missed.
            QSignalSpy finished(w.findChild<IsbnLookup*>(), &IsbnLookup::finished);
            w.show();
            // Waits up to 20 s for the catalogue's answer; false means the look-up never reported
            // finishing.
            QVERIFY(finished.wait(20000));
            QCOMPARE(control<QLabel>(&w, "lblIsbn")->text(), QString("ISBN 978-80-00-05432-2"));
            QCOMPARE(control<QLabel>(&w, "lblStav")->text(),
                     QString("Nalezeno v katalogu Školní katalog, záznamů: 2. Vyberte záznam a stiskněte Enter."));
            auto* table = control<QTableWidget>(&w, "tblZaznamy");
            // The author "surname, forename" is shown as forename then surname, and trailing
            // punctuation is dropped from titles and publishers. Publisher and year come from
            // field 264 in record 1 and from field 260 in record 2.
            QCOMPARE(
                tableRows(table),
                (QStringList{"Dášeňka | Karel Čapek | Albatros | 2019 | 9788000054322 | 299 Kč",
                             "Dášeňka, čili, Život štěněte | Karel Čapek | Čs. spisovatel | 1968 | 9788000054322 | "
                             "EUR 12,50 (nečitelná)"}));
            // Row 0 being current and the table having focus is what lets a bare Return accept the
            // first record.
            QCOMPARE(table->currentRow(), 0);
            QCOMPARE(w.focusWidget(), table);
            if (second) {
                table->selectRow(1);
                control<QPushButton>(&w, "btnVyplnit")->click();
            } else {
                QTest::keyClick(table, Qt::Key_Return);
            }
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QVERIFY(w.chosen());
            // The publisher tells which row came back: Albatros for row 0, the other one for row
            // 1.
            QCOMPARE(w.chosen()->vydal, QString(second ? "Čs. spisovatel" : "Albatros"));
        }
    }

    // In the records window, an ISBN scanned into the ISBN field and Enter: the catalogues of the settings are
    // asked, Enter takes the first record, "Nové hodnoty" show it and nothing is saved until "Přidat". An ISBN with
    // a wrong check digit asks no catalogue.
    void recordsWindowFilledByIsbn()
    {
        CatalogueServer server;
        QVERIFY2(server.running(), qPrintable(server.error()));
        server.setRecord(
            1, marcXml(kBook, {"020    $a978-80-00-05432-2$cKč 1.299,00", "100 1  $aČapek, Karel", "245 10 $aDášeňka /",
                               "264  1 $aPraha :$bAlbatros,$c2019", "655  7 $aPovídky"}));
        // The library starts with one medium, so the count checked before saving is 1 and the
        // saved record gets ID 2.
        ReadyLibrary lib;
        lib.addMedium("Ostrov pokladů", "Stevenson", "Kniha", 199);
        // The catalogue list is written before the desk starts, so the records window asks this
        // local server.
        writeCatalogues({server.catalogue("Školní katalog")});
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFParametry>(control<QPushButton>(&desk, "Button2"), [&](TFParametry* w) {
            // Switches to the tab at index 1 before working with edISBN.
            control<QTabWidget>(w, "Parametry")->setCurrentIndex(1);
            auto* isbn = control<QLineEdit>(w, "edISBN");
            isbn->setFocus();
            // The last digit is 3 instead of 2, so the check digit fails. An error box is shown
            // and no catalogue is asked.
            type(w, "edISBN", "978-80-00-05432-3");
            QTest::keyClick(isbn, Qt::Key_Return);
            QCOMPARE(boxLines(boxes().take()),
                     QString("error: ISBN 978-80-00-05432-3 nemá správnou kontrolní číslici."));

            type(w, "edISBN", "978-80-00-05432-2");
            // Set only if the modal window the watch sees is the look-up window, which proves that
            // Enter asked the catalogues.
            bool asked = false;
            {
                // The second callback holds the watch back until the look-up window has an enabled
                // btnVyplnit, that is, until a record was found, so that Return accepts a record.
                // The block scope ends the watch right after the key press, so it does not handle
                // modal windows opened later.
                const ModalWatch watch(
                    [&](QWidget* modal) {
                        asked = qobject_cast<TFPodleIsbn*>(modal) != nullptr;
                        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
                    },
                    [] {
                        auto* lookup = qobject_cast<TFPodleIsbn*>(QApplication::activeModalWidget());
                        return lookup && lookup->findChild<QPushButton*>("btnVyplnit")->isEnabled();
                    });
                QTest::keyClick(isbn, Qt::Key_Return);
            }
            QVERIFY(asked);
            QStringList shown;
            for (const char* edit : {"edNazev", "edAutor", "edDruh", "edZanr", "edVydal", "edCena", "edISBN"})
                shown << control<QLineEdit>(w, edit)->text();
            // "Kč 1.299,00" becomes 1299, with the dot as thousands separator and the decimal part
            // dropped. The hyphenated ISBN is stored as 13 bare digits, the genre comes from field
            // 655, and the kind "Kniha" is still shown after the fill.
            QCOMPARE(shown,
                     QStringList({"Dášeňka", "Karel Čapek", "Kniha", "Povídky", "Albatros", "1299", "9788000054322"}));
            // After the fill, focus lands on the price field.
            QCOMPARE(w->focusWidget(), control<QWidget>(w, "edCena"));
            // Still one medium: filling the fields saves nothing until Button8 is pressed.
            QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media").toInt(), 1);
            // Queues a "yes" for the confirmation that Button8 raises; exactly one box must
            // appear.
            boxes().answer(true);
            control<QPushButton>(w, "Button8")->click();
            QCOMPARE(boxes().take().size(), 1);
        }));
        // ID 2 is the medium just added, since the library held one before.
        QCOMPARE(LibraryFixture::scalar("SELECT Nazev || '|' || Autor || '|' || Vydal || '|' || Cena || '|' || ISBN"
                                        " FROM media WHERE ID_Media = 2")
                     .toString(),
                 QString("Dášeňka|Karel Čapek|Albatros|1299|9788000054322"));
    }

    // Nothing found: the catalogues' lines say why, and only "Zavřít" is left.
    void lookupFindsNothing()
    {
        // closedPort gives a loopback port with nothing listening, so the connection is refused
        // instead of hanging.
        const Catalogue closed{"Zavřený", "127.0.0.1", closedPort(), "Default"};
        // The third argument carries notes from reading the catalogue file. They come first in
        // lblPoznamky, before each catalogue's reason.
        TFPodleIsbn w({closed}, "80-00-05432-9", {"Katalogy.cfg, řádek 3: čekáno šest údajů oddělených středníkem"});
        QSignalSpy finished(w.findChild<IsbnLookup*>(), &IsbnLookup::finished);
        w.show();
        QVERIFY(finished.wait(20000));
        QCOMPARE(control<QLabel>(&w, "lblStav")->text(), QString("Záznam s ISBN 80-00-05432-9 nebyl nalezen."));
        // Notes are joined by newlines. Each catalogue line names its host and port, and the port
        // is repeated in the reason.
        QCOMPARE(
            control<QLabel>(&w, "lblPoznamky")->text(),
            QString("Katalogy.cfg, řádek 3: čekáno šest údajů oddělených středníkem\nZavřený (127.0.0.1:%1): spojení "
                    "se nepodařilo navázat (katalog je nedostupný, nebo síť školy port %1 blokuje).")
                .arg(closed.port));
        // With nothing found, the accept button stays disabled and the cancel button is
        // relabelled, so closing is the only way out.
        QVERIFY(!control<QWidget>(&w, "btnVyplnit")->isEnabled());
        QCOMPARE(control<QPushButton>(&w, "btnZrusit")->text(), QString("&Zavřít"));
        control<QPushButton>(&w, "btnZrusit")->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.chosen());
    }

    // "Zrušit" (or Escape) while a catalogue keeps silent closes the window at once; nothing is chosen.
    void lookupCancelled()
    {
        // A catalogue that never answers keeps the look-up waiting, so Escape arrives while the
        // catalogue is still being asked.
        SilentListener silent;
        TFPodleIsbn w({{"Mlčící", "127.0.0.1", silent.port(), "Default"}}, "978-80-00-05432-2");
        // Waits for asking rather than finished, since this catalogue never lets the look-up
        // finish.
        QSignalSpy asking(w.findChild<IsbnLookup*>(), &IsbnLookup::asking);
        w.show();
        QVERIFY(asking.wait(20000));
        QCOMPARE(control<QLabel>(&w, "lblStav")->text(), QString("Hledám v katalogu Mlčící…"));
        // The window must be hidden right after the key press, with no waiting for the silent
        // catalogue.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.chosen());
    }

    // The settings window names the catalogues; their window adds one typed in, orders it first and saves the list,
    // which the settings window then names; nastaveni.cfg is not touched.
    void catalogueListEdited()
    {
        LibraryFixture f;
        f.writeSettings(usualSettings());
        // Bytes of nastaveni.cfg taken before anything is edited, so the end of the test can prove
        // the file was not written.
        const QByteArray settings = bytesOf(kSettingsFile);
        TFNastaveni window(readSettingsFile(kSettingsFile));
        window.show();
        // The label joins the catalogue names with ", "; here they are the two defaults.
        QCOMPARE(control<QLabel>(&window, "lblKatalogy")->text(), QString("Souborný katalog ČR, Národní bibliografie"));

        QVERIFY(inWindow<TFKatalogy>(control<QPushButton>(&window, "btnKatalogy"), [&](TFKatalogy* w) {
            auto* table = control<QTableWidget>(w, "tblKatalogy");
            QCOMPARE(tableRows(table),
                     (QStringList{"Souborný katalog ČR | aleph.nkp.cz | 9991 | SKC-UTF | Z39.50 | MARC21",
                                  "Národní bibliografie | aleph.nkp.cz | 9991 | NKC-UTF | Z39.50 | MARC21"}));
            // Adding a row puts focus on the name field, so typing can start at once.
            control<QPushButton>(w, "btnPridat")->click();
            QCOMPARE(w->focusWidget(), control<QWidget>(w, "edNazev"));
            // The trailing space shows in the table row, but the saved list holds the name
            // trimmed.
            type(w, "edNazev", "Městská knihovna ");
            type(w, "edServer", "katalog.knihovna.example");
            control<QSpinBox>(w, "spPort")->setValue(80);
            type(w, "edDatabaze", "sru");
            // Index 1 is SRU. Choosing it fixes the format to MARCXML and disables the format box.
            control<QComboBox>(w, "cbProtokol")->setCurrentIndex(1);
            QVERIFY(!control<QWidget>(w, "cbFormat")->isEnabled()); // SRU gives MARCXML only
            QCOMPARE(tableRows(table).value(2),
                     QString("Městská knihovna  | katalog.knihovna.example | 80 | sru | SRU | MARCXML"));
            // Two moves up take the new row from index 2 to index 0. At the top, btnNahoru is
            // disabled.
            control<QPushButton>(w, "btnNahoru")->click();
            control<QPushButton>(w, "btnNahoru")->click();
            QVERIFY(!control<QWidget>(w, "btnNahoru")->isEnabled());
            // After the moves, row 2 is the national bibliography, so that is the row removed.
            table->selectRow(2);
            control<QPushButton>(w, "btnOdebrat")->click(); // the national bibliography
            control<QPushButton>(w, "btnUlozit")->click();
            QVERIFY(!w->isVisible());
        }));
        // The saved list holds the new catalogue with its name trimmed, then the first default,
        // with the protocol and format chosen.
        QCOMPARE(readCatalogues().catalogues,
                 (std::vector<Catalogue>{{"Městská knihovna", "katalog.knihovna.example", 80, "sru",
                                          CatalogueProtocol::Sru, RecordSyntax::MarcXml},
                                         defaultCatalogues()[0]}));
        // The settings window renames its catalogues as soon as the catalogue window closes.
        QCOMPARE(control<QLabel>(&window, "lblKatalogy")->text(), QString("Městská knihovna, Souborný katalog ČR"));
        QCOMPARE(bytesOf(kSettingsFile), settings);
    }

    // A catalogue that cannot be kept is shown with the reason and nothing is saved; "Zpět" saves nothing either,
    // and "Původní katalogy" puts the defaults back.
    void catalogueThatCannotBeKept()
    {
        LibraryFixture f;
        TFKatalogy w;
        w.show();
        control<QPushButton>(&w, "btnPridat")->click();
        // Only the server is filled, so the database is missing when saving.
        type(&w, "edServer", "k.example.cz");
        // Answer for the error box that the failed save raises.
        boxes().answer(true);
        control<QPushButton>(&w, "btnUlozit")->click();
        // Catalogues are counted from 1, so the third row is "č. 3". The named row, index 2,
        // becomes the current one.
        QCOMPARE(boxLines(boxes().take()), QString("error: Katalog č. 3 (Nový katalog): Databáze katalogu chybí."));
        QCOMPARE(control<QTableWidget>(&w, "tblKatalogy")->currentRow(), 2);
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(kCataloguesFile));

        // Two removals leave one row. btnPuvodni then restores exactly the two defaults, and
        // nothing from before survives.
        control<QPushButton>(&w, "btnOdebrat")->click();
        control<QPushButton>(&w, "btnOdebrat")->click();
        control<QPushButton>(&w, "btnPuvodni")->click();
        QCOMPARE(control<QTableWidget>(&w, "tblKatalogy")->rowCount(), 2);
        // Closing with "Zpět" still leaves no catalogue file on disk.
        control<QPushButton>(&w, "btnZpet")->click();
        QVERIFY(!QFile::exists(kCataloguesFile));
    }

    // "Import katalogu (MARC)…": the file's rows in the preview with their prices, a title already in the stock
    // saved only when its box is ticked, then saved after a confirmation and a backup; the desk is told that media
    // changed. The same file again brings nothing new.
    void catalogueImportedInTheAdministration()
    {
        LibraryFixture f;
        // Same title and author as record 2 of the file, so that record is matched as already in
        // stock.
        f.addMedium("Malý princ", "Antoine de Saint-Exupéry");
        // Three records in ISO 2709 with MARC-8: one with two 996 copies, one matching the stock,
        // and one with no title.
        writeBytes(
            "katalog.mrc",
            iso2709(marcCollection({marcXml(kBook, {"020    $a978-80-00-05432-2$cKč 1.299,00", "100 1  $aČapek, Karel",
                                                    "245 10 $aDášeňka /", "264  1 $bAlbatros", "996    $b31000001",
                                                    "996    $b31000002"}),
                                    marcXml(kBook, {"100 1  $aSaint-Exupéry, Antoine de", "245 10 $aMalý princ /"}),
                                    marcXml(kBook, {"100 1  $aBez názvu, Autor"})}),
                    IsoCharset::Marc8));
        TFSprava w;
        w.show();
        auto* tabs = control<QTabWidget>(&w, "Stranky");
        tabs->setCurrentWidget(control<QWidget>(&w, "tabKatalog"));
        // Import is disabled until a file is loaded.
        QVERIFY(!control<QWidget>(&w, "btnImportovatKatalog")->isEnabled());
        // The next file dialog is answered with this path.
        fileDialog::setNextFileName(f.path() + "/katalog.mrc");
        control<QPushButton>(&w, "btnKatalog")->click();
        // The label shows the format, the detected character set and the count of records (3), not
        // of preview rows (4).
        QCOMPARE(control<QLabel>(&w, "lblKatalog")->text(), QString("katalog.mrc (ISO 2709, MARC-8, záznamů: 3)"));
        QVERIFY(control<QWidget>(&w, "grpKodovani")->isHidden()); // MARC-8 beyond doubt: nothing to choose
        auto* preview = control<QTableView>(&w, "tblKatalog");
        // Record 1 gives one row for each 996 copy, so three records make four rows. Record 2
        // reports the stock match with code 1 and a price of 0. Record 3 is skipped for having no
        // title.
        QCOMPARE(viewRows(preview),
                 (QStringList{"1 | Dášeňka | Karel Čapek | 9788000054322 | 1299 Kč | 31000001 | nové médium",
                              "1 | Dášeňka | Karel Čapek | 9788000054322 | 1299 Kč | 31000002 | nové médium",
                              "2 | Malý princ | Antoine de Saint-Exupéry |  |  |  | už ve fondu: 1 výtisk se stejným "
                              "názvem a autorem, kód 1; bez ceny v Kč, uloží se 0",
                              "3 |  | Autor Bez názvu |  |  |  | přeskočeno: záznam nemá název (245 $a)"}));
        // Counts are of media: the two copies make 2 new, the stock match makes 1, and the
        // untitled record makes 1 skipped.
        QCOMPARE(control<QLabel>(&w, "lblKatalogSouhrn")->text(),
                 QString("Nová média: 2, už v evidenci: 0, už ve fondu: 1, přeskočeno: 1"));

        // The librarian asks for another copy of "Malý princ".
        const QModelIndex box = preview->model()->index(2, 6);
        QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!preview->model()->index(0, 6).data(Qt::CheckStateRole).isValid());
        // Ticking moves the stock match into the new media: the summary goes from 2 new and 1 in
        // stock to 3 new and 0 in stock.
        QVERIFY(preview->model()->setData(box, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(box.data().toString().startsWith("další výtisk, už ve fondu: 1 výtisk"));
        QCOMPARE(control<QLabel>(&w, "lblKatalogSouhrn")->text(),
                 QString("Nová média: 3, už v evidenci: 0, už ve fondu: 0, přeskočeno: 1"));

        // Two queued "yes" answers: one for the confirmation and one for the completion message.
        boxes().answer(true);
        boxes().answer(true);
        control<QPushButton>(&w, "btnImportovatKatalog")->click();
        const QList<MessageBoxes::Shown> shown = boxes().take();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QString("Uložit do evidence média z katalogu \"katalog.mrc\"?\n\nNová média: 3\nUž v "
                                        "evidenci: 0\nUž ve fondu (neuloží se): 0\nPřeskočeno: 1\n\nPřed importem se "
                                        "databáze zazálohuje; uloží se všechna nová média, nebo žádné."));
        QCOMPARE(shown[1].text, QString("Import katalogu je dokončen.\n\nPřidáno médií: 3\nUž v evidenci: 0\nUž ve "
                                        "fondu, nepřidáno: 0\nPřeskočeno: 1"));
        // Tells the caller that media changed, so the desk can reload them.
        QVERIFY(w.mediaChanged());
        // Both copies of record 1 are saved, with the price converted to 1299.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media WHERE Nazev = 'Dášeňka' AND Vydal = 'Albatros' AND"
                                        " Cena = 1299")
                     .toInt(),
                 2);
        // Two now: the medium already in stock plus the copy ticked in the preview.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media WHERE Nazev = 'Malý princ'").toInt(), 2);
        // After import the preview is counted again. Record 1's copies are now already in records,
        // the ticked copy is back to in stock, and nothing new is left, so import is disabled.
        QCOMPARE(control<QLabel>(&w, "lblKatalogSouhrn")->text(),
                 QString("Nová média: 0, už v evidenci: 2, už ve fondu: 1, přeskočeno: 1"));
        QVERIFY(!control<QWidget>(&w, "btnImportovatKatalog")->isEnabled());
    }

    // A catalogue of an older Czech program in Windows-1250: the preview offers the sets with the titles as each
    // reads them and saves nothing until one is chosen; the choice reads the file anew, is kept for the file, and
    // the titles and prices are right.
    void eightBitCatalogueChosenInThePreview()
    {
        LibraryFixture f;
        // Differs from kBook only in the character coding position, left blank. The bytes are
        // written in CP1250, so the file itself gives no reliable sign of its character set.
        const QString leader = "00000nam  2200000 i 4500";
        writeBytes("stary.iso",
                   iso2709In({{leader,
                               {"020    $cKč 1.299,00", "100 1  $aNěmcová, Božena,",
                                "245 10 $aBabička :$bobrazy venkovského života /"}},
                              {leader, {"020    $cKč 99,90", "100 1  $aČapek, Karel", "245 10 $aŠťastný Žabák"}}},
                             "CP1250"));
        TFSprava w;
        w.show();
        control<QTabWidget>(&w, "Stranky")->setCurrentWidget(control<QWidget>(&w, "tabKatalog"));
        // Loads the same file through the file dialog; it is used twice to check that the chosen
        // character set is kept.
        const auto open = [&] {
            fileDialog::setNextFileName(f.path() + "/stary.iso");
            control<QPushButton>(&w, "btnKatalog")->click();
        };
        open();
        // With the character set uncertain, the label says so instead of naming one.
        QCOMPARE(control<QLabel>(&w, "lblKatalog")->text(),
                 QString("stary.iso (ISO 2709, kódování nejisté, záznamů: 2)"));
        QVERIFY(!control<QWidget>(&w, "grpKodovani")->isHidden());
        auto* sets = control<QTableWidget>(&w, "tblKodovani");
        // Each row gives a character set, the number of records it cannot read, and the titles as
        // read in it. Only Windows-1250 reads both records (0 unreadable).
        QCOMPARE(tableRows(sets),
                 (QStringList{"Windows-1250 | 0 | Babička : obrazy venkovského života / Božena Němcová; Šťastný Žabák "
                              "/ Karel Čapek",
                              "ISO 8859-2 | 2 | (nelze přečíst); (nelze přečíst)",
                              "UTF-8 | 2 | (nelze přečíst); (nelze přečíst)",
                              "MARC-8 | 2 | (nelze přečíst); (nelze přečíst)"}));
        // No set is chosen for the user, so import stays disabled until one is picked.
        QVERIFY(sets->selectedItems().isEmpty());
        QVERIFY(!control<QWidget>(&w, "btnImportovatKatalog")->isEnabled());

        // Choosing the set reads the file again in it, and the label and preview follow.
        sets->setCurrentCell(0, 0);
        QCOMPARE(control<QLabel>(&w, "lblKatalog")->text(), QString("stary.iso (ISO 2709, Windows-1250, záznamů: 2)"));
        // "Kč 99,90" is rounded to 100 and "Kč 1.299,00" becomes 1299. There is no ISBN or copy
        // code, so those cells are empty.
        QCOMPARE(viewRows(control<QTableView>(&w, "tblKatalog")),
                 (QStringList{"1 | Babička : obrazy venkovského života | Božena Němcová |  | 1299 Kč |  | nové médium",
                              "2 | Šťastný Žabák | Karel Čapek |  | 100 Kč |  | nové médium"}));
        QCOMPARE(control<QLabel>(&w, "lblKodovani")->text(),
                 QString("Soubor se čte ve zvoleném kódování Windows-1250. Záznamy, které se v něm nečtou, se "
                         "přeskočí."));
        QVERIFY(control<QWidget>(&w, "btnImportovatKatalog")->isEnabled());

        // Opened again, the file reads in the set chosen for it.
        open();
        QCOMPARE(control<QLabel>(&w, "lblKatalog")->text(), QString("stary.iso (ISO 2709, Windows-1250, záznamů: 2)"));
        QCOMPARE(sets->currentRow(), 0);
        boxes().answer(true);
        boxes().answer(true);
        control<QPushButton>(&w, "btnImportovatKatalog")->click();
        QCOMPARE(boxes().take().size(), 2);
        QCOMPARE(LibraryFixture::scalar("SELECT group_concat(Nazev || '/' || Autor || '/' || Cena, '; ') FROM media")
                     .toString(),
                 QString("Babička : obrazy venkovského života/Božena Němcová/1299; Šťastný Žabák/Karel Čapek/100"));
    }

    // A file of another kind: the error is shown, and the preview stays empty.
    void fileOfAnotherKind()
    {
        LibraryFixture f;
        // Plain semicolon-separated text, neither ISO 2709 nor MARCXML.
        writeBytes("seznam.csv", "Příjmení;Jméno\nMalá;Eva\n");
        TFSprava w;
        w.show();
        fileDialog::setNextFileName(f.path() + "/seznam.csv");
        // Answer for the error box that loading this file raises.
        boxes().answer(true);
        control<QPushButton>(&w, "btnKatalog")->click();
        QCOMPARE(boxLines(boxes().take()),
                 QString("error: Soubor \"seznam.csv\" není katalog ve formátu MARC (ISO 2709 ani MARCXML)."));
        // The preview has no rows, the label shows only the file name, and import stays disabled.
        QCOMPARE(control<QTableView>(&w, "tblKatalog")->model()->rowCount(), 0);
        QCOMPARE(control<QLabel>(&w, "lblKatalog")->text(), QString("seznam.csv"));
        QVERIFY(!control<QWidget>(&w, "btnImportovatKatalog")->isEnabled());
    }
};

// Creates the application and runs the slots. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(TestCatalogueWindows)
#include "test_catalogue_windows.moc"
