/*
 * A dialog that looks an ISBN up in the given catalogues and lets the user pick one record. The
 * lookup starts on first showing, reports each catalogue it asks, and on finishing fills the table
 * and the notes. Choosing a row stores its medium in chosen_ and accepts. Any way of closing
 * cancels the lookup.
 */
#include "records/isbn_lookup_window.h"

#include "ui/guard.h"
#include "ui/tables.h"
#include "ui/window_size.h"
#include "ui_isbn_lookup_window.h"

#include <QKeyEvent>

TFPodleIsbn::TFPodleIsbn(const std::vector<Catalogue>& catalogues, const QString& isbn, const QStringList& problems,
                         QWidget* parent, const LookupBounds& bounds)
    : QDialog(parent), ui(std::make_unique<Ui::TFPodleIsbn>()), catalogues_(catalogues), isbn_(isbn),
      problems_(problems), bounds_(bounds), lookup_(new IsbnLookup(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ui->lblIsbn->setText(QStringLiteral("ISBN %1").arg(isbn.trimmed()));
    ui->btnVyplnit->setEnabled(false);
    ui->lblPoznamky->setText(problems_.join(QLatin1Char('\n')));
    onEvent(ui->btnVyplnit, &QPushButton::clicked, this, &TFPodleIsbn::btnVyplnitClick);
    onEvent(ui->btnZrusit, &QPushButton::clicked, this, &TFPodleIsbn::btnZrusitClick);
    onEvent(ui->tblZaznamy, &QTableWidget::cellDoubleClicked, this, &TFPodleIsbn::btnVyplnitClick);
    // Each catalogue being asked is named in the status line while the lookup runs.
    connect(lookup_, &IsbnLookup::asking, this, [this](const QString& catalogue) {
        ui->lblStav->setText(QStringLiteral("Hledám v katalogu %1…").arg(catalogue));
    });
    onEvent(lookup_, &IsbnLookup::finished, this, &TFPodleIsbn::lookupFinished);
    fixWindowSize(this, 640, 360);
}

TFPodleIsbn::~TFPodleIsbn() = default;

void TFPodleIsbn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // started_ makes the lookup start only on the first showing, never again if the dialog is
    // shown again.
    if (started_) return;
    started_ = true;
    ui->lblStav->setText(QStringLiteral("Hledám…"));
    ui->btnZrusit->setFocus();
    lookup_->start(catalogues_, isbn_, bounds_);
}

void TFPodleIsbn::lookupFinished()
{
    const LookupResult& result = lookup_->result();
    // A cancelled lookup fills nothing, because reject has already closed the dialog.
    if (result.cancelled) return;
    std::vector<QStringList> rows;
    for (const FoundRecord& r : result.records)
        rows.push_back(
            {r.medium.nazev, r.medium.autor, r.medium.vydal, r.medium.rok, r.medium.isbn, shownPrice(r.medium)});
    fillTable(ui->tblZaznamy, rows, {3, 5});
    // The notes join the catalogue-list problems with the lookup's own notes.
    ui->lblPoznamky->setText((problems_ + result.notes).join(QLatin1Char('\n')));
    if (result.records.empty()) {
        ui->lblStav->setText(QStringLiteral("Záznam s ISBN %1 nebyl nalezen.").arg(isbn_.trimmed()));
        ui->btnZrusit->setText(QStringLiteral("&Zavřít"));
        ui->btnZrusit->setFocus();
        return;
    }
    // Names the catalogue of the first record only, with the count of all records.
    ui->lblStav->setText(QStringLiteral("Nalezeno v katalogu %1, záznamů: %2. Vyberte záznam a stiskněte Enter.")
                             .arg(result.records.front().catalogue)
                             .arg(result.records.size()));
    ui->tblZaznamy->selectRow(0);
    ui->btnVyplnit->setEnabled(true);
    ui->btnVyplnit->setDefault(true);
    ui->tblZaznamy->setFocus();
}

void TFPodleIsbn::btnVyplnitClick()
{
    const int row = ui->tblZaznamy->currentRow();
    const std::vector<FoundRecord>& records = lookup_->result().records;
    // Does nothing while the lookup runs, or when no valid row is current, so an early double
    // click is ignored.
    if (lookup_->running() || row < 0 || row >= static_cast<int>(records.size())) return;
    chosen_ = records[static_cast<size_t>(row)].medium;
    accept();
}

void TFPodleIsbn::btnZrusitClick()
{
    reject();
}

void TFPodleIsbn::reject()
{
    // Escape, the close box and "Zrušit" stop the asking at once.
    lookup_->cancel();
    QDialog::reject();
}
