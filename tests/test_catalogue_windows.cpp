// The catalogues in the windows: their list edited from the settings window.
#include "data/catalogue/catalogues.h"
#include "data/library/settings_files.h"
#include "settings/catalogues_window.h"
#include "settings/settings_window.h"
#include "support/gui_test.h"
#include "support/review_windows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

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

} // namespace

class TestCatalogueWindows : public GuiTest {
    Q_OBJECT
  private slots:
    // The settings window names the catalogues; their window adds one typed in, orders it first and saves the list,
    // which the settings window then names; nastaveni.cfg is not touched.
    void catalogueListEdited()
    {
        LibraryFixture f;
        f.writeSettings(usualSettings());
        const QByteArray settings = bytesOf(kSettingsFile);
        TFNastaveni window(readSettingsFile(kSettingsFile));
        window.show();
        QCOMPARE(control<QLabel>(&window, "lblKatalogy")->text(), QString("Souborný katalog ČR, Národní bibliografie"));

        QVERIFY(inWindow<TFKatalogy>(control<QPushButton>(&window, "btnKatalogy"), [&](TFKatalogy* w) {
            auto* table = control<QTableWidget>(w, "tblKatalogy");
            QCOMPARE(tableRows(table),
                     (QStringList{"Souborný katalog ČR | aleph.nkp.cz | 9991 | SKC-UTF | Z39.50 | MARC21",
                                  "Národní bibliografie | aleph.nkp.cz | 9991 | NKC-UTF | Z39.50 | MARC21"}));
            control<QPushButton>(w, "btnPridat")->click();
            QCOMPARE(w->focusWidget(), control<QWidget>(w, "edNazev"));
            type(w, "edNazev", "Městská knihovna ");
            type(w, "edServer", "katalog.knihovna.example");
            control<QSpinBox>(w, "spPort")->setValue(80);
            type(w, "edDatabaze", "sru");
            control<QComboBox>(w, "cbProtokol")->setCurrentIndex(1);
            QVERIFY(!control<QWidget>(w, "cbFormat")->isEnabled()); // SRU gives MARCXML only
            QCOMPARE(tableRows(table).value(2),
                     QString("Městská knihovna  | katalog.knihovna.example | 80 | sru | SRU | MARCXML"));
            control<QPushButton>(w, "btnNahoru")->click();
            control<QPushButton>(w, "btnNahoru")->click();
            QVERIFY(!control<QWidget>(w, "btnNahoru")->isEnabled());
            table->selectRow(2);
            control<QPushButton>(w, "btnOdebrat")->click(); // the national bibliography
            control<QPushButton>(w, "btnUlozit")->click();
            QVERIFY(!w->isVisible());
        }));
        QCOMPARE(readCatalogues().catalogues,
                 (std::vector<Catalogue>{{"Městská knihovna", "katalog.knihovna.example", 80, "sru",
                                          CatalogueProtocol::Sru, RecordSyntax::MarcXml},
                                         defaultCatalogues()[0]}));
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
        type(&w, "edServer", "k.example.cz");
        boxes().answer(true);
        control<QPushButton>(&w, "btnUlozit")->click();
        QCOMPARE(boxLines(boxes().take()), QString("error: Katalog č. 3 (Nový katalog): Databáze katalogu chybí."));
        QCOMPARE(control<QTableWidget>(&w, "tblKatalogy")->currentRow(), 2);
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(kCataloguesFile));

        control<QPushButton>(&w, "btnOdebrat")->click();
        control<QPushButton>(&w, "btnOdebrat")->click();
        control<QPushButton>(&w, "btnPuvodni")->click();
        QCOMPARE(control<QTableWidget>(&w, "tblKatalogy")->rowCount(), 2);
        control<QPushButton>(&w, "btnZpet")->click();
        QVERIFY(!QFile::exists(kCataloguesFile));
    }
};

QTEST_MAIN(TestCatalogueWindows)
#include "test_catalogue_windows.moc"
