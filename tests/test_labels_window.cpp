// The window "Štítky a průkazy": opened from the administration and from the records window with the rows chosen
// there, offered after an import and a new school year; its choices and what they count, the PDF read back by a
// barcode reader, a long run cancelled, a file that cannot be written, the sheets of one's own and the settings
// kept, the preview and the test page.
#include "admin/admin_window.h"
#include "admin/labels_window.h"
#include "data/library/settings_files.h"
#include "records/records_window.h"
#include "support/barcode_reader.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "ui/data_views.h"
#include "ui/file_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Reads the window's summary label, which gives either the count of labels or cards with their
// pages, or the message that nothing matches.
QString countText(TFStitky& w)
{
    return control<QLabel>(&w, "lblPocet")->text();
}

// Pages the preview that the button opens shows.
int previewPages(QAbstractButton* button)
{
    // Starts at -1, so a preview that never opens, or has no QPrintPreviewWidget, returns -1
    // instead of a page count.
    int pages = -1;
    // The handler is registered before the click because the preview opens as a modal window
    // during the click; closing it lets the click return with the count already read.
    whenModal([&](QWidget* modal) {
        if (auto* preview = modal->findChild<QPrintPreviewWidget*>()) pages = preview->pageCount();
        modal->close();
    });
    button->click();
    return pages;
}

} // namespace

class TestLabelsWindow : public GuiTest {
    Q_OBJECT
  private slots:
    // One medium is reached through the desk, then the administration, then its button, and gives
    // one label on the first sheet of 24 places.
    void openedFromTheAdministration()
    {
        ReadyLibrary lib;
        lib.addMedium("Ostrov pokladů");
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* admin) {
            auto* button = control<QPushButton>(admin, "btnStitky");
            // The '&' is Qt's mnemonic marker, so the button's text shows "y" as its keyboard
            // shortcut.
            QCOMPARE(button->text(), QString("Štítky a průkaz&y…"));
            QVERIFY(inWindow<TFStitky>(button, [&](TFStitky* w) {
                QCOMPARE(w->windowTitle(), QString("Štítky a průkazy"));
                QCOMPARE(countText(*w),
                         QString("Štítků k tisku: 1, stránek: 1 (na stránku 24, první stránka od 1. místa)."));
            }));
        }));
    }

    // Each choice counts its rows, and a choice's own field chooses it as it is used.
    void choicesCountTheirRows()
    {
        ReadyLibrary lib;
        // The thirtieth medium is destroyed, so only 29 of the 30 count as labels to print.
        for (int i = 1; i <= 30; ++i)
            lib.addMedium(QStringLiteral("Kniha %1").arg(i), "Autor", "Kniha", 100, i == 30 ? "Zničeno" : "Nepůjčeno");
        // The IDs are taken as 1 to 30 in the order added: IDs 21 to 30 get December and 1 to 20
        // get November.
        LibraryFixture::exec("UPDATE media SET Pridano = '2026-12-01' WHERE ID_Media > 20");
        LibraryFixture::exec("UPDATE media SET Pridano = '2026-11-01' WHERE ID_Media <= 20");
        lib.addCustomer("2.A", "Horák", "Jan");
        lib.addCustomer("2.A", "Čermák", "Jiří");
        lib.addCustomer("3.B", "Dvořák", "Petr");
        TFStitky w;
        w.show();
        // With 24 places a page, 29 labels need 2 pages. The window was opened with no rows passed
        // in, so the choice of selected media is off.
        QCOMPARE(countText(w), QString("Štítků k tisku: 29, stránek: 2 (na stránku 24, první stránka od 1. místa)."));
        QVERIFY(!control<QRadioButton>(&w, "rbVybrana")->isEnabled());
        control<QSpinBox>(&w, "spPreskocit")->setValue(20);
        // Skipping 20 places leaves 4 on the first page; the other 25 fill one more full page and
        // 1 label of a third, so there are 3 pages.
        QCOMPARE(countText(w), QString("Štítků k tisku: 29, stránek: 3 (na stránku 24, první stránka od 21. místa)."));
        control<QSpinBox>(&w, "spPreskocit")->setValue(30); // beyond the sheet
        // setValue clamps to the spin box's maximum, which is one under the sheet's 24 places, so
        // at least one place of the first page stays free.
        QCOMPARE(control<QSpinBox>(&w, "spPreskocit")->value(), 23);

        control<QDateEdit>(&w, "deOdData")->setDate(QDate(2026, 12, 1));
        // Setting the date alone switches the choice to "from date".
        QVERIFY(control<QRadioButton>(&w, "rbOdData")->isChecked());
        // IDs 21 to 29 make 9 labels (30 is destroyed). One label fills place 24 of the first page
        // and 8 go on a second page.
        QVERIFY(countText(w).startsWith("Štítků k tisku: 9, stránek: 2"));
        QTest::keyClicks(control<QLineEdit>(&w, "edKodOd"), "5");
        QTest::keyClicks(control<QLineEdit>(&w, "edKodDo"), "12");
        // Typing into either code field switches the choice to the code range.
        QVERIFY(control<QRadioButton>(&w, "rbRozsah")->isChecked());
        // Codes 5 to 12 give 8 media, all added in November. So the range replaces the date
        // choice, not adds to it. One label goes on page 1 and 7 on page 2.
        QVERIFY(countText(w).startsWith("Štítků k tisku: 8, stránek: 2"));
        control<QComboBox>(&w, "cbArch")->setCurrentIndex(3); // 4 × 10
        QCOMPARE(control<QSpinBox>(&w, "spSloupce")->value(), 4);
        // The skip of 23 is below the new maximum of 39, so it stays. Places 24 to 31 of the 40
        // hold all 8 labels on one page.
        QCOMPARE(countText(w), QString("Štítků k tisku: 8, stránek: 1 (na stránku 40, první stránka od 24. místa)."));
        // keyClicks appends, so the "from" field now reads 500; a range from 500 to 12 matches no
        // medium.
        QTest::keyClicks(control<QLineEdit>(&w, "edKodOd"), "00");
        QCOMPARE(countText(w), QString("Vybraným podmínkám neodpovídá žádné médium."));
        QVERIFY(!control<QPushButton>(&w, "btnPdf")->isEnabled());

        // On the cards tab the same skip shows as place 10, the last of the card sheet's 10
        // places.
        control<QTabWidget>(&w, "Stranky")->setCurrentWidget(control<QWidget>(&w, "tabPrukazy"));
        auto* classes = control<QComboBox>(&w, "cbTrida");
        // The class list holds each distinct class once: 2.A and 3.B.
        QCOMPARE(classes->count(), 2);
        QCOMPARE(classes->itemText(0), QString("2.A"));
        // The two 2.A cards split as one on the last place of page 1 and one on page 2.
        QCOMPARE(countText(w), QString("Průkazů k tisku: 2, stránek: 2 (na stránku 10, první stránka od 10. místa)."));
        classes->setCurrentIndex(1);
        QVERIFY(countText(w).startsWith("Průkazů k tisku: 1, "));
        control<QRadioButton>(&w, "rbVsichni")->setChecked(true);
        QVERIFY(countText(w).startsWith("Průkazů k tisku: 3, "));
        QVERIFY(control<QPushButton>(&w, "btnPdf")->isEnabled());
    }

    // The cards of a class on a sheet whose first two cards are used, saved as PDF and read back by a barcode
    // reader; the library's name, the shift and the sheet are remembered for the next time.
    void cardsOfAClassToPdf()
    {
        ReadyLibrary lib;
        const int horak = lib.addCustomer("2.A", "Horák", "Jan");
        const int cermak = lib.addCustomer("2.A", "Čermák", "Jiří");
        lib.addCustomer("3.B", "Dvořák", "Petr");
        const QString file = lib.path() + "/prukazy.pdf";
        {
            // The window lives only in this block, so the window opened later is a new one that
            // must take its values from the kept settings.
            TFStitky w({LabelsOpening::Page::Cards});
            w.show();
            control<QLineEdit>(&w, "edKnihovna")->setText("Knihovna ZŠ Čtyřlístek");
            // Two used cards mean the run starts at the third place.
            control<QSpinBox>(&w, "spPreskocit")->setValue(2);
            control<QDoubleSpinBox>(&w, "spPosunY")->setValue(1.5);
            // The next file dialog returns this path, and the queued answer takes the information
            // box shown after saving.
            fileDialog::setNextFileName(file);
            boxes().answer(true);
            control<QPushButton>(&w, "btnPdf")->click();
            QCOMPARE(boxes().take().value(0).text, QString("Průkazy jsou uloženy v souboru \"%1\".").arg(file));
        }
        // The same 1.5 as the window's Y shift is passed to the reader, so it looks for each code
        // where the shifted card prints it.
        const QList<QStringList> pages = codesOnPages(file, cardSheet(), 0, 1.5);
        QCOMPARE(pages.size(), 1);
        // The two skipped places stay empty. Čermák comes before Horák even though Horák was added
        // first. Card codes are "Z" and the customer ID padded to six digits; the last six of the
        // ten places stay empty.
        QCOMPARE(pages[0], QStringList({"", "", QStringLiteral("Z%1").arg(cermak, 6, 10, QChar('0')),
                                        QStringLiteral("Z%1").arg(horak, 6, 10, QChar('0')), "", "", "", "", "", ""}));
        // Both the library's name and the shift are written to the settings file, not only held by
        // the closed window.
        const LabelSettings kept = readLabelSettings();
        QCOMPARE(kept.library, QString("Knihovna ZŠ Čtyřlístek"));
        QCOMPARE(kept.offsetY, 1.5);
        TFStitky again;
        again.show();
        QCOMPARE(control<QLineEdit>(&again, "edKnihovna")->text(), QString("Knihovna ZŠ Čtyřlístek"));
        QCOMPARE(control<QDoubleSpinBox>(&again, "spPosunY")->value(), 1.5);
    }

    void pdfThatCannotBeWritten()
    {
        ReadyLibrary lib;
        lib.addMedium("Ostrov pokladů");
        TFStitky w;
        w.show();
        // The folder "chybi" is never created here, so the PDF cannot be opened for writing.
        const QString file = lib.path() + "/chybi/stitky.pdf";
        fileDialog::setNextFileName(file);
        boxes().answer(true);
        control<QPushButton>(&w, "btnPdf")->click();
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        // Only the start of the text is compared, since a reason may follow. QVERIFY2 prints the
        // whole text if it differs.
        QVERIFY2(shown[0].text.startsWith(QString("Soubor \"%1\" nelze zapsat.").arg(file)), qPrintable(shown[0].text));
        // A failed save leaves no partial file behind.
        QVERIFY(!QFileInfo::exists(file));
    }

    // A run of many pages shows its progress; cancelled, it leaves no file and says so.
    void longRunCancelled()
    {
        ReadyLibrary lib;
        // A recursive CTE inserts 300 available media in one statement.
        LibraryFixture::exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO media (Nazev, Autor, Stav) SELECT 'Kniha ' || i, 'Autor', 'Nepůjčeno' FROM n");
        TFStitky w;
        w.show();
        // At 24 a page, 300 labels need 12 full pages and half of a thirteenth, so 13.
        QVERIFY(countText(w).startsWith("Štítků k tisku: 300, stránek: 13 "));
        const QString file = lib.path() + "/stitky.pdf";
        fileDialog::setNextFileName(file);
        boxes().answer(true);
        QString progressTitle;
        // The zero-delay timer runs only once events are processed during the run the click
        // starts. By then the progress dialog is the active modal widget and is cancelled at once.
        QTimer::singleShot(0, [&] {
            if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
                progressTitle = progress->windowTitle();
                progress->cancel();
            }
        });
        control<QPushButton>(&w, "btnPdf")->click();
        QCOMPARE(progressTitle, QString("Štítky a průkazy"));
        QCOMPARE(boxes().take().value(0).text, QString("Ukládání bylo zrušeno, soubor PDF nevznikl."));
        QVERIFY(!QFileInfo::exists(file));
    }

    // A sheet of one's own: saved beside the settings, offered again, a built-in name refused, deleted.
    void ownSheet()
    {
        ReadyLibrary lib;
        lib.addMedium("Ostrov pokladů");
        {
            TFStitky w;
            w.show();
            // 2 columns by 7 rows of 99.1 × 38.1 mm, with a 15.15 mm top margin, a 4.65 mm left
            // margin and a 2.5 mm gap between columns.
            control<QSpinBox>(&w, "spSloupce")->setValue(2);
            control<QSpinBox>(&w, "spRadky")->setValue(7);
            control<QDoubleSpinBox>(&w, "spSirka")->setValue(99.1);
            control<QDoubleSpinBox>(&w, "spVyska")->setValue(38.1);
            control<QDoubleSpinBox>(&w, "spHorni")->setValue(15.15);
            control<QDoubleSpinBox>(&w, "spLevy")->setValue(4.65);
            control<QDoubleSpinBox>(&w, "spMezeraX")->setValue(2.5);
            auto* name = control<QLineEdit>(&w, "edNazevArchu");
            // The name of a built-in sheet is refused, whatever the sizes, and nothing is saved.
            name->setText(builtInSheets()[1].name);
            boxes().answer(true);
            control<QPushButton>(&w, "btnUlozitArch")->click();
            QVERIFY(boxes().take().value(0).text.startsWith("Arch \"3 × 7 štítků 70 × 42,3 mm\" je vestavěný"));
            // The right edge is left + columns × width + gaps: 4.65 + 2 × 110 + 2.5 = 227.15 mm,
            // beyond the 210 mm of A4, so saving is refused.
            control<QDoubleSpinBox>(&w, "spSirka")->setValue(110);
            name->setText("Školní arch");
            boxes().answer(true);
            control<QPushButton>(&w, "btnUlozitArch")->click();
            QCOMPARE(boxes().take().value(0).text,
                     QString("Štítky přesahují šířku archu A4 (210 mm): končí na 227,15 mm."));
            // Back at 99.1 the edge is 4.65 + 198.2 + 2.5 = 205.35 mm, which fits, so the save
            // goes through and selects the new sheet.
            control<QDoubleSpinBox>(&w, "spSirka")->setValue(99.1);
            control<QPushButton>(&w, "btnUlozitArch")->click();
            QCOMPARE(control<QComboBox>(&w, "cbArch")->currentText(), QString("Školní arch"));
            QVERIFY(control<QPushButton>(&w, "btnSmazatArch")->isEnabled());
            // The own sheet gives 2 × 7 = 14 places a page.
            QCOMPARE(countText(w),
                     QString("Štítků k tisku: 1, stránek: 1 (na stránku 14, první stránka od 1. místa)."));
        }
        // Each own sheet is one line in Windows-1250 with fields split by ';', decimals written
        // with a dot and a CRLF end. The fields in order are name, columns, rows, width, height,
        // top, left and column gap.
        QVERIFY(bytesOf(kLabelSettingsFile).contains(toWindows1250("Školní arch;2;7;99.1;38.1;15.15;4.65;2.5;0\r\n")));
        TFStitky w;
        w.show();
        auto* sheets = control<QComboBox>(&w, "cbArch");
        // Four built-in sheets come first and the own sheet last, at index 4.
        QCOMPARE(sheets->count(), 5);
        QCOMPARE(sheets->currentText(), QString("Školní arch")); // the last one used
        QCOMPARE(control<QDoubleSpinBox>(&w, "spHorni")->value(), 15.15);
        sheets->setCurrentIndex(0);
        QCOMPARE(control<QDoubleSpinBox>(&w, "spSirka")->value(), 70.0);
        // Only an own sheet can be deleted.
        QVERIFY(!control<QPushButton>(&w, "btnSmazatArch")->isEnabled());
        sheets->setCurrentIndex(4);
        boxes().answer(true);
        control<QPushButton>(&w, "btnSmazatArch")->click();
        QCOMPARE(boxes().take().value(0).text, QString("Smazat vlastní arch \"Školní arch\"?"));
        // The sheet is removed both from the list and from the settings file.
        QCOMPARE(sheets->count(), 4);
        QVERIFY(readLabelSettings().ownSheets.empty());
    }

    // The preview shows the run's pages; the test page is one page.
    void previewAndTestPage()
    {
        ReadyLibrary lib;
        for (int i = 0; i < 30; ++i)
            lib.addMedium(QStringLiteral("Kniha %1").arg(i));
        TFStitky w;
        w.show();
        // 30 labels at 24 a page make 2 preview pages.
        QCOMPARE(previewPages(control<QPushButton>(&w, "btnNahled")), 2);
        QCOMPARE(previewPages(control<QPushButton>(&w, "btnZkusebni")), 1);
    }

    // The rows chosen in the records window's lists, with Ctrl, are the rows the window offers.
    void rowsChosenInTheRecords()
    {
        ReadyLibrary lib;
        for (const char* title : {"Babička", "Ostrov", "Hobit", "Zima"})
            lib.addMedium(title);
        const int novak = lib.addCustomer("2.A", "Novák", "Jan");
        lib.addCustomer("2.A", "Dvořák", "Petr");
        const int adamek = lib.addCustomer("3.B", "Adámek", "Ota");
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFParametry>(control<QPushButton>(&desk, "Button2"), [&](TFParametry* records) {
            auto* customers = control<DBGrid>(records, "DBGrid1");
            // Finds a grid row by a field's cell text, or -1 if no row has it.
            const auto rowOf = [](DBGrid* grid, const QString& field, const QString& value) {
                for (int row = 0; row < grid->model()->rowCount(); ++row)
                    if (grid->cellText(row, field) == value) return row;
                return -1;
            };
            // ClearAndSelect and then Select leave both rows chosen, as a click followed by a
            // Ctrl+click would.
            customers->selectionModel()->select(customers->model()->index(rowOf(customers, "Prijmeni", "Novák"), 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            customers->selectionModel()->select(customers->model()->index(rowOf(customers, "Prijmeni", "Adámek"), 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QVERIFY(inWindow<TFStitky>(control<QPushButton>(records, "btnPrukazy"), [&](TFStitky* w) {
                QCOMPARE(control<QTabWidget>(w, "Stranky")->currentWidget(), control<QWidget>(w, "tabPrukazy"));
                auto* chosen = control<QRadioButton>(w, "rbVybrani");
                // The choice's label carries the number of rows passed in, and it is checked at
                // opening.
                QCOMPARE(chosen->text(), QString("Vybraní v &evidenci (2)"));
                QVERIFY(chosen->isChecked());
                QCOMPARE(codesOfRun(w), QStringList({QStringLiteral("Z%1").arg(novak, 6, 10, QChar('0')),
                                                     QStringLiteral("Z%1").arg(adamek, 6, 10, QChar('0'))}));
            }));
            // The media grid is on the second page of the records tabs; it takes focus so the
            // mouse clicks select its rows.
            control<QTabWidget>(records, "Parametry")->setCurrentIndex(1);
            auto* media = control<DBGrid>(records, "DBGrid2");
            media->setFocus();
            QTest::mouseClick(media->viewport(), Qt::LeftButton, {},
                              media->visualRect(media->model()->index(rowOf(media, "Nazev", "Ostrov"), 1)).center());
            // The Ctrl+click adds Zima without dropping Ostrov.
            QTest::mouseClick(media->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              media->visualRect(media->model()->index(rowOf(media, "Nazev", "Zima"), 1)).center());
            QVERIFY(inWindow<TFStitky>(control<QPushButton>(records, "btnStitky"), [&](TFStitky* w) {
                QVERIFY(control<QRadioButton>(w, "rbVybrana")->isChecked());
                // Media codes are the bare IDs: Ostrov is 2 and Zima is 4 in the order added, with
                // no "Z" prefix as on cards.
                QCOMPARE(codesOfRun(w), QStringList({"2", "4"}));
            }));
        }));
    }

    // After an import the summary offers the cards of the pupils it added; after a new school year, of those who
    // moved up.
    void cardsOfferedAfterAnImportAndANewYear()
    {
        ReadyLibrary lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        // Cibulka in 9.A is not among the pupils offered after the new year.
        lib.addCustomer("9.A", "Cibulka", "Jan");
        const QString list = QDir::current().filePath("1A.csv");
        // The two birth dates are written in different forms, and both rows are added.
        writeBytes(list, toWindows1250("Příjmení;Jméno;Třída;Datum narození\r\n"
                                       "Šťastná;Eliška;1.B;15.3.2019\r\n"
                                       "Dvořák;Adam;1.B;1. 2. 2019\r\n"));
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* admin) {
            control<QTabWidget>(admin, "Stranky")->setCurrentWidget(control<QWidget>(admin, "tabImport"));
            fileDialog::setNextFileName(list);
            control<QPushButton>(admin, "btnSoubor")->click();
            // Two boxes follow the import; the second, a confirmation answered yes, opens the
            // window with the added pupils' cards.
            boxes().answer(true);
            boxes().answer(true);
            QStringList offered;
            QVERIFY(inWindow<TFStitky>(control<QPushButton>(admin, "btnImportovat"),
                                       [&](TFStitky* w) { offered = codesOfRun(w); }));
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].kind, msg::Kind::Confirmation);
            QCOMPARE(shown[1].text,
                     QString("Import žáků je dokončen.\n\nPřidáno: 2\nAktualizováno: 0\nPřeskočeno: 0\n\n"
                             "Vytisknout průkazy přidaných žáků (2)?"));
            // Dvořák (ID 4) comes before Šťastná (ID 3), so the cards are not in ID order.
            QCOMPARE(offered, QStringList({"Z000004", "Z000003"})); // Dvořák, Šťastná

            control<QTabWidget>(admin, "Stranky")->setCurrentWidget(control<QWidget>(admin, "tabRok"));
            // The new year also shows two boxes; yes to the second opens the cards of those who
            // moved up.
            boxes().answer(true);
            boxes().answer(true);
            QVERIFY(inWindow<TFStitky>(control<QPushButton>(admin, "btnNovyRok"),
                                       [&](TFStitky* w) { offered = codesOfRun(w); }));
            const auto year = boxes().take();
            QCOMPARE(year.size(), 2);
            QVERIFY2(year[1].text.endsWith("\n\nVytisknout nové průkazy žákům, kteří postoupili o ročník (3)?"),
                     qPrintable(year[1].text));
            // 1.A and 1.B moved up to 2.A and 2.B; the order is by class and then by surname.
            QCOMPARE(offered, QStringList({"Z000001", "Z000004", "Z000003"})); // 2.A Novák, 2.B Dvořák, Šťastná
        }));
    }

  private:
    // Media codes come first and card codes after, so one helper reads the run of either tab.
    static QStringList codesOfRun(TFStitky* w)
    {
        QStringList codes;
        const LabelRun run = w->run();
        for (const MediumLabel& m : run.media)
            codes << m.code;
        for (const PupilCard& c : run.cards)
            codes << c.code;
        return codes;
    }
};

QTEST_MAIN(TestLabelsWindow)
#include "test_labels_window.moc"
