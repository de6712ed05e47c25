/*
 * Edits the ordered list of catalogues in memory and writes it only on save. FormActivate reads
 * the file into catalogues_, and showList mirrors that list in the table. Selecting a row makes
 * showSelected fill the edits below it. Each edit then changes the selected catalogue through
 * selectedEdited, which also updates that table row. The filling_ flag marks edits filled by code
 * rather than typed. Adding, removing, moving and restoring defaults change catalogues_ and redraw
 * the list with a row chosen; saving trims and checks every catalogue, then writes the list.
 */
#include "settings/catalogues_window.h"

#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/tables.h"
#include "ui/window_size.h"
#include "ui_catalogues_window.h"

TFKatalogy::TFKatalogy(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFKatalogy>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The spin box allows the range of TCP ports, 1 to 65535, so zero cannot be entered.
    ui->spPort->setRange(1, 65535);
    onEvent(ui->tblKatalogy, &QTableWidget::itemSelectionChanged, this, &TFKatalogy::showSelected);
    for (QLineEdit* edit : {ui->edNazev, ui->edServer, ui->edDatabaze})
        onEvent(edit, &QLineEdit::textChanged, this, &TFKatalogy::selectedEdited);
    onEvent(ui->spPort, &QSpinBox::valueChanged, this, &TFKatalogy::selectedEdited);
    onEvent(ui->cbProtokol, &QComboBox::currentIndexChanged, this, &TFKatalogy::selectedEdited);
    onEvent(ui->cbFormat, &QComboBox::currentIndexChanged, this, &TFKatalogy::selectedEdited);
    onEvent(ui->btnPridat, &QPushButton::clicked, this, &TFKatalogy::btnPridatClick);
    onEvent(ui->btnOdebrat, &QPushButton::clicked, this, &TFKatalogy::btnOdebratClick);
    onEvent(ui->btnNahoru, &QPushButton::clicked, this, &TFKatalogy::btnNahoruClick);
    onEvent(ui->btnDolu, &QPushButton::clicked, this, &TFKatalogy::btnDoluClick);
    onEvent(ui->btnPuvodni, &QPushButton::clicked, this, &TFKatalogy::btnPuvodniClick);
    onEvent(ui->btnUlozit, &QPushButton::clicked, this, &TFKatalogy::btnUlozitClick);
    connect(ui->btnZpet, &QPushButton::clicked, this, &QDialog::reject);
    fixWindowSize(this, 640, 420);
}

TFKatalogy::~TFKatalogy() = default;

void TFKatalogy::FormActivate()
{
    // Replaces whatever the list held with the file's contents and selects the first row.
    const CatalogueList list = readCatalogues();
    catalogues_ = list.catalogues;
    showList(0);
    // Lines of the file that are no catalogue are said once; saving writes the list without them.
    if (!list.problems.isEmpty())
        msg::error(QStringLiteral("Některé řádky souboru katalogů nelze přečíst a v seznamu chybí:\n") +
                   list.problems.join(QLatin1Char('\n')));
}

int TFKatalogy::selected() const
{
    // Turns the table's current row into an index of catalogues_. It gives -1 when no row is
    // current (currentRow is -1) or when the row lies beyond the list.
    const int row = ui->tblKatalogy->currentRow();
    return row >= 0 && row < static_cast<int>(catalogues_.size()) ? row : -1;
}

namespace {

QStringList rowOf(const Catalogue& c)
{
    // Column order matches the table; the port is column 2.
    return {c.name, c.host, QString::number(c.port), c.database, protocolName(c.protocol), syntaxName(c.syntax)};
}

} // namespace

void TFKatalogy::showList(int select)
{
    std::vector<QStringList> rows;
    for (const Catalogue& c : catalogues_)
        rows.push_back(rowOf(c));
    {
        // Without the blocker, filling and selecting would fire itemSelectionChanged while the
        // rows were half built; showSelected runs once afterwards instead.
        const QSignalBlocker blocker(ui->tblKatalogy);
        fillTable(ui->tblKatalogy, rows, {2});
        // An index outside the list, such as -1 after the last catalogue is removed, selects
        // nothing; showSelected then empties and disables the edits.
        if (select >= 0 && select < static_cast<int>(rows.size())) ui->tblKatalogy->selectRow(select);
    }
    showSelected();
}

void TFKatalogy::showSelected()
{
    const int row = selected();
    const bool any = row >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->edNazev, ui->edServer, ui->spPort, ui->edDatabaze,
                                                      ui->cbProtokol, ui->cbFormat, ui->btnOdebrat})
        w->setEnabled(any);
    // Up needs a row above and down needs a row below: with three catalogues and row 2 chosen,
    // only Up is enabled.
    ui->btnNahoru->setEnabled(row > 0);
    ui->btnDolu->setEnabled(any && row + 1 < static_cast<int>(catalogues_.size()));
    // With no selection, a default Catalogue clears the edits.
    const Catalogue c = any ? catalogues_[static_cast<size_t>(row)] : Catalogue{};
    // Setting the edits fires their change signals; filling_ makes selectedEdited ignore them, so
    // filling never writes the shown values back.
    filling_ = true;
    ui->edNazev->setText(c.name);
    ui->edServer->setText(c.host);
    ui->spPort->setValue(c.port);
    ui->edDatabaze->setText(c.database);
    ui->cbProtokol->setCurrentIndex(c.protocol == CatalogueProtocol::Sru ? 1 : 0);
    ui->cbFormat->setCurrentIndex(c.syntax == RecordSyntax::MarcXml ? 1 : 0);
    ui->cbFormat->setEnabled(any && c.protocol != CatalogueProtocol::Sru);
    filling_ = false;
}

void TFKatalogy::selectedEdited()
{
    const int row = selected();
    if (filling_ || row < 0) return;
    Catalogue& c = catalogues_[static_cast<size_t>(row)];
    c.name = ui->edNazev->text();
    c.host = ui->edServer->text();
    c.port = ui->spPort->value();
    c.database = ui->edDatabaze->text();
    c.protocol = ui->cbProtokol->currentIndex() == 1 ? CatalogueProtocol::Sru : CatalogueProtocol::Z3950;
    // SRU hands records over in MARCXML only.
    if (c.protocol == CatalogueProtocol::Sru && ui->cbFormat->currentIndex() != 1) {
        // The blocker keeps the forced index change from calling this method again in the middle
        // of it.
        const QSignalBlocker blocker(ui->cbFormat);
        ui->cbFormat->setCurrentIndex(1);
    }
    ui->cbFormat->setEnabled(c.protocol != CatalogueProtocol::Sru);
    // The syntax is read after the SRU switch, so an SRU catalogue always ends up with MarcXml.
    c.syntax = ui->cbFormat->currentIndex() == 1 ? RecordSyntax::MarcXml : RecordSyntax::Marc21;
    // The table follows the edits; the edits keep what is typed in them.
    const QStringList shown = rowOf(c);
    for (int column = 0; column < shown.size(); ++column)
        if (QTableWidgetItem* item = ui->tblKatalogy->item(row, column)) item->setText(shown[column]);
}

void TFKatalogy::btnPridatClick()
{
    // The new catalogue gets a placeholder name and port 210, is added at the end and selected.
    // Its name is selected in the edit, so typing replaces it.
    catalogues_.push_back({QStringLiteral("Nový katalog"), QString(), 210, QString()});
    showList(static_cast<int>(catalogues_.size()) - 1);
    ui->edNazev->setFocus();
    ui->edNazev->selectAll();
}

void TFKatalogy::btnOdebratClick()
{
    const int row = selected();
    if (row < 0) return;
    catalogues_.erase(catalogues_.begin() + row);
    // Keeps the same row index selected, or the new last row. Removing row 2 of three selects row
    // 1; removing the only catalogue gives -1, so nothing is selected.
    showList(std::min(row, static_cast<int>(catalogues_.size()) - 1));
}

void TFKatalogy::move(int by)
{
    const int row = selected();
    const int to = row + by;
    // Moving past either end does nothing: row 0 with by -1 gives to -1, and the method returns.
    if (row < 0 || to < 0 || to >= static_cast<int>(catalogues_.size())) return;
    std::swap(catalogues_[static_cast<size_t>(row)], catalogues_[static_cast<size_t>(to)]);
    showList(to);
}

void TFKatalogy::btnNahoruClick()
{
    move(-1);
}

void TFKatalogy::btnDoluClick()
{
    move(1);
}

void TFKatalogy::btnPuvodniClick()
{
    // Only the list in memory changes; the file keeps its content until Uložit.
    catalogues_ = defaultCatalogues();
    showList(0);
}

void TFKatalogy::btnUlozitClick()
{
    // The first catalogue that cannot be kept is shown with the reason; nothing is written.
    for (Catalogue& c : catalogues_)
        for (QString* value : {&c.name, &c.host, &c.database})
            *value = value->trimmed();
    // The trimming above is done in the list itself, so it stays even when a catalogue is refused
    // below. The catalogues are checked in list order.
    for (size_t i = 0; i < catalogues_.size(); ++i) {
        const QString problem = catalogueProblem(catalogues_[i]);
        if (problem.isEmpty()) continue;
        // The refused catalogue is selected, so its values are in the edits while the message is
        // read; the message numbers catalogues from 1.
        showList(static_cast<int>(i));
        ui->edNazev->setFocus();
        msg::error(QStringLiteral("Katalog č. %1 (%2): %3").arg(i + 1).arg(catalogues_[i].name, problem));
        return;
    }
    // The whole list is written, and the window accepted, only when every catalogue passes.
    writeCatalogues(catalogues_);
    accept();
}
