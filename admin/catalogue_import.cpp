// The tab "Import katalogu" of the administration window: a catalogue from another system read from its MARC
// file, its preview a row for each copy, and the new media written after a backup.
#include "admin/admin_window.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_admin_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressDialog>

// The preview's rows as a table: a model over the file's rows, so that 50,000 of them cost no more than the rows
// on screen.
class MarcPreview : public QAbstractTableModel {
  public:
    MarcPreview(const MarcFile& file, QObject* parent) : QAbstractTableModel(parent), file_(file) {}

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(file_.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[] = {"Záznam", "Název", "Autor", "ISBN", "Kód", "Výsledek"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 5) return {};
        return QString::fromUtf8(titles[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const MarcImportRow& r = file_.rows[static_cast<size_t>(index.row())];
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ForegroundRole && r.action != MarcImportRow::Action::New)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        switch (index.column()) {
        case 0:
            return r.record;
        case 1:
            return r.medium.nazev;
        case 2:
            return r.medium.autor;
        case 3:
            return r.medium.isbn;
        case 4:
            return r.recordCode;
        default:
            return marcImportActionText(r);
        }
    }

  private:
    const MarcFile& file_;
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

} // namespace

void TFSprava::btnKatalogClick()
{
    const QString path = fileDialog::openFile(
        this, QStringLiteral("Katalog v záznamech MARC"), QFileInfo(marcPath_).absolutePath(),
        {QStringLiteral("Záznamy MARC (*.mrc *.iso *.marc *.xml *.dat)"), QStringLiteral("Všechny soubory (*)")});
    if (!path.isEmpty()) loadCatalogueFile(path);
}

void TFSprava::loadCatalogueFile(const QString& path)
{
    // Nothing of a previous file stays in view while this one is read.
    marcPath_ = path;
    marcFile_ = MarcFile();
    showMarcFile();
    MarcFile file;
    {
        MarcProgressDialog progress(QStringLiteral("Čtení souboru %1…").arg(QFileInfo(path).fileName()), this);
        file = readMarcFile(path, progress.progress());
        progress.setLabelText(QStringLiteral("Porovnání s evidencí…"));
        planMarcImport(file);
    }
    marcFile_ = std::move(file);
    showMarcFile();
}

void TFSprava::showMarcFile()
{
    if (!marcPreview_) {
        marcPreview_ = new MarcPreview(marcFile_, this);
        ui->tblKatalog->setModel(marcPreview_);
    }
    marcPreview_->reset();
    for (int c = 0; c < 5; ++c)
        ui->tblKatalog->resizeColumnToContents(c);
    const QString name = QFileInfo(marcPath_).fileName();
    ui->lblKatalog->setText(marcFile_.format.isEmpty()
                                ? (name.isEmpty() ? QStringLiteral("Není vybrán žádný soubor.") : name)
                                : QStringLiteral("%1 (%2, %3, záznamů: %4)")
                                      .arg(name, marcFile_.format, marcFile_.charsets)
                                      .arg(marcFile_.records));
    const MarcImportCounts counts = marcImportCounts(marcFile_);
    QString summary;
    if (!marcFile_.format.isEmpty())
        summary = QStringLiteral("Nová média: %1, už v evidenci: %2, přeskočeno: %3")
                      .arg(counts.added)
                      .arg(counts.present)
                      .arg(counts.skipped);
    if (!marcFile_.damage.isEmpty()) summary += QStringLiteral("\n") + marcFile_.damage;
    ui->lblKatalogSouhrn->setText(summary);
    ui->btnImportovatKatalog->setEnabled(counts.added > 0);
}

void TFSprava::btnImportovatKatalogClick()
{
    const MarcImportCounts planned = marcImportCounts(marcFile_);
    if (!msg::confirm(QStringLiteral("Uložit do evidence média z katalogu \"%1\"?\n\nNová média: %2\nUž v evidenci: "
                                     "%3\nPřeskočeno: %4\n\nPřed importem se databáze zazálohuje; uloží se všechna "
                                     "nová média, nebo žádné.")
                          .arg(QFileInfo(marcPath_).fileName())
                          .arg(planned.added)
                          .arg(planned.present)
                          .arg(planned.skipped)))
        return;
    MarcImportCounts result;
    {
        MarcProgressDialog progress(QStringLiteral("Ukládání médií do evidence…"), this);
        mediaChanged_ = true; // even a failed attempt has the desk read the media anew
        result = applyMarcImport(marcFile_, progress.progress());
    }
    planMarcImport(marcFile_);
    showMarcFile();
    loadBackups();
    msg::information(QStringLiteral("Import katalogu je dokončen.\n\nPřidáno médií: %1\nUž v evidenci: %2\n"
                                    "Přeskočeno: %3")
                         .arg(result.added)
                         .arg(result.present)
                         .arg(result.skipped));
}
