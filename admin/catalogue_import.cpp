// The tab "Import katalogu" of the administration window: a catalogue from another system read from its MARC
// file, its preview a row for each copy, the choice of the file's character set where its text is in doubt, and
// the new media written after a backup.
#include "admin/admin_window.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/tables.h"
#include "ui_admin_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <functional>

// The preview's rows as a table: a model over the file's rows, so that 50,000 of them cost no more than the rows
// on screen. A title already in the stock has a box in its outcome: ticked, it is saved as another copy.
class MarcPreview : public QAbstractTableModel {
  public:
    enum Column { Record, Title, Author, Isbn, Price, Code, Outcome, Columns };

    MarcPreview(MarcFile& file, std::function<void()> changed, QObject* parent)
        : QAbstractTableModel(parent), file_(file), changed_(std::move(changed))
    {
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(file_.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[] = {"Záznam", "Název", "Autor", "ISBN", "Cena", "Kód", "Výsledek"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Columns) return {};
        return QString::fromUtf8(titles[section]);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.column() == Outcome && row(index).action == MarcImportRow::Action::InStock)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const MarcImportRow& r = row(index);
        if (role == Qt::TextAlignmentRole && (index.column() == Record || index.column() == Price))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ForegroundRole && !r.saved())
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        if (role == Qt::CheckStateRole && index.column() == Outcome && r.action == MarcImportRow::Action::InStock)
            return r.addCopy ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        switch (index.column()) {
        case Record:
            return r.record;
        case Title:
            return r.medium.nazev;
        case Author:
            return r.medium.autor;
        case Isbn:
            return r.medium.isbn;
        case Price:
            // The price as it will be saved, so that one read wrong is seen before; one that cannot be read as
            // the record writes it.
            return shownPrice(r.medium);
        case Code:
            return r.recordCode;
        default:
            return marcImportActionText(r);
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable)) return false;
        file_.rows[static_cast<size_t>(index.row())].addCopy = value.toInt() == Qt::Checked;
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), Columns - 1));
        guarded(changed_);
        return true;
    }

  private:
    const MarcImportRow& row(const QModelIndex& index) const { return file_.rows[static_cast<size_t>(index.row())]; }

    MarcFile& file_;
    std::function<void()> changed_;
};

namespace {

// How far a reading or an import has come, with "Zrušit"; the administration window waits meanwhile.
class MarcProgressDialog : public QProgressDialog {
  public:
    MarcProgressDialog(const QString& label, QWidget* parent) : QProgressDialog(parent)
    {
        setObjectName(QStringLiteral("ProgressKatalog"));
        setWindowTitle(QStringLiteral("Import katalogu"));
        setLabelText(label);
        setCancelButtonText(QStringLiteral("Zrušit"));
        setRange(0, 1000);
        setWindowModality(Qt::WindowModal);
        setMinimumDuration(300);
        setAutoClose(false);
    }
    MarcProgress progress()
    {
        return [this](int64_t done, int64_t total) {
            setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
            QCoreApplication::processEvents();
            return !wasCanceled();
        };
    }
};

// The character set chosen for each file in this window, so that a file opened again reads as it was chosen.
QHash<QString, MarcCharset>& chosenCharsets()
{
    static QHash<QString, MarcCharset> chosen;
    return chosen;
}

} // namespace

void TFSprava::btnKatalogClick()
{
    const QString path = fileDialog::openFile(
        this, QStringLiteral("Katalog v záznamech MARC"), QFileInfo(marcPath_).absolutePath(),
        {QStringLiteral("Záznamy MARC (*.mrc *.iso *.marc *.xml *.dat)"), QStringLiteral("Všechny soubory (*)")});
    if (path.isEmpty()) return;
    const auto chosen = chosenCharsets().constFind(QFileInfo(path).absoluteFilePath());
    loadCatalogueFile(path, chosen == chosenCharsets().cend() ? std::nullopt : std::optional(*chosen));
}

void TFSprava::loadCatalogueFile(const QString& path, std::optional<MarcCharset> charset)
{
    // Nothing of a previous file stays in view while this one is read.
    marcPath_ = path;
    marcFile_ = MarcFile();
    ui->ckbDalsiVytisky->setChecked(false);
    showMarcFile();
    MarcFile file;
    {
        MarcProgressDialog progress(QStringLiteral("Čtení souboru %1…").arg(QFileInfo(path).fileName()), this);
        file = readMarcFile(path, progress.progress(), charset);
        progress.setLabelText(QStringLiteral("Porovnání s evidencí…"));
        planMarcImport(file);
    }
    marcFile_ = std::move(file);
    showMarcFile();
}

void TFSprava::tblKodovaniChoice(int row)
{
    if (showingCharsets_ || row < 0 || row >= static_cast<int>(marcFile_.readings.size())) return;
    const MarcCharset charset = marcFile_.readings[static_cast<size_t>(row)].charset;
    if (marcFile_.chosen == charset) return;
    chosenCharsets().insert(QFileInfo(marcPath_).absoluteFilePath(), charset);
    loadCatalogueFile(marcPath_, charset);
}

void TFSprava::ckbDalsiVytiskyToggled(bool checked)
{
    for (MarcImportRow& row : marcFile_.rows)
        if (row.action == MarcImportRow::Action::InStock) row.addCopy = checked;
    showMarcFile();
}

void TFSprava::showMarcFile()
{
    if (!marcPreview_) {
        marcPreview_ = new MarcPreview(
            marcFile_, [this] { showMarcSummary(); }, this);
        ui->tblKatalog->setModel(marcPreview_);
        connect(ui->tblKodovani, &QTableWidget::currentCellChanged, this,
                [this](int row) { guarded([&] { tblKodovaniChoice(row); }); });
        connect(ui->ckbDalsiVytisky, &QCheckBox::toggled, this,
                [this](bool checked) { guarded([&] { ckbDalsiVytiskyToggled(checked); }); });
    }
    marcPreview_->reset();
    for (int c = 0; c < MarcPreview::Outcome; ++c)
        ui->tblKatalog->resizeColumnToContents(c);

    // The sets of a file in doubt, each with its titles as they read in it; the one chosen selected.
    {
        const QScopedValueRollback<bool> filling(showingCharsets_, true);
        std::vector<QStringList> sets;
        int chosenRow = -1;
        for (const MarcCharsetReading& r : marcFile_.readings) {
            if (marcFile_.chosen == r.charset) chosenRow = static_cast<int>(sets.size());
            sets.push_back(
                {marcCharsetName(r.charset), QString::number(r.unreadable), r.titles.join(QStringLiteral("; "))});
        }
        fillTable(ui->tblKodovani, sets, {1});
        // Every set in view: the long readings scroll sideways.
        ui->tblKodovani->setFixedHeight(
            ui->tblKodovani->horizontalHeader()->height() + ui->tblKodovani->verticalHeader()->length() +
            ui->tblKodovani->horizontalScrollBar()->sizeHint().height() + 2 * ui->tblKodovani->frameWidth());
        ui->tblKodovani->setCurrentCell(chosenRow, 0);
        if (chosenRow < 0) ui->tblKodovani->clearSelection();
        ui->grpKodovani->setVisible(!sets.empty());
        ui->lblKodovani->setText(
            marcFile_.awaitsCharset()
                ? QStringLiteral("Text souboru není v UTF-8 ani v MARC-8. Vyberte kódování, ve kterém se názvy "
                                 "čtou správně; do té doby se nic neuloží. Náhled níže je v kódování, ve kterém "
                                 "je nejméně nečitelných záznamů.")
                : QStringLiteral("Soubor se čte ve zvoleném kódování %1. Záznamy, které se v něm nečtou, se "
                                 "přeskočí.")
                      .arg(marcFile_.chosen ? marcCharsetName(*marcFile_.chosen) : QString()));
    }

    showMarcSummary();
}

void TFSprava::showMarcSummary()
{
    const QString name = QFileInfo(marcPath_).fileName();
    ui->lblKatalog->setText(marcFile_.format.isEmpty()
                                ? (name.isEmpty() ? QStringLiteral("Není vybrán žádný soubor.") : name)
                                : QStringLiteral("%1 (%2, %3, záznamů: %4)")
                                      .arg(name, marcFile_.format, marcFile_.charsets)
                                      .arg(marcFile_.records));
    const MarcImportCounts counts = marcImportCounts(marcFile_);
    QString summary;
    if (!marcFile_.format.isEmpty())
        summary = QStringLiteral("Nová média: %1, už v evidenci: %2, už ve fondu: %3, přeskočeno: %4")
                      .arg(counts.added)
                      .arg(counts.present)
                      .arg(counts.inStock)
                      .arg(counts.skipped);
    if (!marcFile_.damage.isEmpty()) summary += QStringLiteral("\n") + marcFile_.damage;
    ui->lblKatalogSouhrn->setText(summary);
    ui->ckbDalsiVytisky->setEnabled(
        std::any_of(marcFile_.rows.begin(), marcFile_.rows.end(),
                    [](const MarcImportRow& r) { return r.action == MarcImportRow::Action::InStock; }));
    ui->btnImportovatKatalog->setEnabled(counts.added > 0 && !marcFile_.awaitsCharset());
}

void TFSprava::btnImportovatKatalogClick()
{
    const MarcImportCounts planned = marcImportCounts(marcFile_);
    if (!msg::confirm(QStringLiteral("Uložit do evidence média z katalogu \"%1\"?\n\nNová média: %2\nUž v evidenci: "
                                     "%3\nUž ve fondu (neuloží se): %4\nPřeskočeno: %5\n\nPřed importem se databáze "
                                     "zazálohuje; uloží se všechna nová média, nebo žádné.")
                          .arg(QFileInfo(marcPath_).fileName())
                          .arg(planned.added)
                          .arg(planned.present)
                          .arg(planned.inStock)
                          .arg(planned.skipped)))
        return;
    MarcImportCounts result;
    {
        MarcProgressDialog progress(QStringLiteral("Ukládání médií do evidence…"), this);
        mediaChanged_ = true; // even a failed attempt has the desk read the media anew
        result = applyMarcImport(marcFile_, progress.progress());
    }
    for (MarcImportRow& row : marcFile_.rows)
        row.addCopy = false; // the copies asked for are in the stock now: asking again would add them twice
    ui->ckbDalsiVytisky->setChecked(false);
    planMarcImport(marcFile_);
    showMarcFile();
    loadBackups();
    msg::information(QStringLiteral("Import katalogu je dokončen.\n\nPřidáno médií: %1\nUž v evidenci: %2\n"
                                    "Už ve fondu, nepřidáno: %3\nPřeskočeno: %4")
                         .arg(result.added)
                         .arg(result.present)
                         .arg(result.inStock)
                         .arg(result.skipped));
}
