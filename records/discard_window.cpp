/*
 * A dialog for discarding one medium. The constructor fills the reason list, puts today's date in
 * the date field, and sets the note label to match the first reason. The discard button parses the
 * date and passes ID, date, reason and note to discardMedium. A refusal is shown and the dialog
 * stays open; success accepts it.
 */
#include "records/discard_window.h"

#include "data/base/dates.h"
#include "data/base/errors.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_discard_window.h"

TFVyradit::TFVyradit(int32_t idMedia, const QString& title, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFVyradit>()), idMedia_(idMedia)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->lblMedium->setText(title);
    ui->cbDuvod->addItems(fond::discardReasons());
    ui->edDatum->setText(formatDate(today()));
    onEvent(ui->cbDuvod, &QComboBox::currentIndexChanged, this, &TFVyradit::cbDuvodChange);
    onEvent(ui->btnVyradit, &QPushButton::clicked, this, &TFVyradit::btnVyraditClick);
    connect(ui->btnZrusit, &QPushButton::clicked, this, &QDialog::reject);
    // Called once here so the note label matches the reason selected at start.
    cbDuvodChange();
    fixWindowSize(this, 420, 170);
}

TFVyradit::~TFVyradit() = default;

void TFVyradit::cbDuvodChange()
{
    const bool other = ui->cbDuvod->currentText() == fond::JinyDuvod;
    ui->lbPoznamka->setText(other ? QStringLiteral("Jaký důvod") : QStringLiteral("Poznámka"));
}

void TFVyradit::btnVyraditClick()
{
    QDate date;
    try {
        date = parseDate(ui->edDatum->text());
    } catch (const ConversionError&) {
        ui->edDatum->setFocus();
        msg::error(QStringLiteral("Datum vyřazení: napište den, měsíc a celý rok, např. %1.").arg(formatDate(today())));
        return;
    }
    // discardMedium gives nullopt on success, or the text of a refusal.
    const std::optional<QString> refused = discardMedium(
        {.idMedia = idMedia_, .date = date, .reason = ui->cbDuvod->currentText(), .note = ui->edPoznamka->text()});
    if (refused) {
        msg::error(*refused);
        return;
    }
    accept();
}
