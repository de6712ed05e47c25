/*
 * Lists every reservation in a table, with ids_ holding each row's reservation in the same order,
 * and lets the selected one be cancelled. After a cancel the list is read again with the selection
 * kept near where it was, and changed() reports that something changed.
 */
#include "reviews/reservations_window.h"

#include "data/base/dates.h"
#include "data/lending/reservations.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/tables.h"
#include "ui/window_size.h"
#include "ui_reservations_window.h"

TFRezervace::TFRezervace(int holdDays, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRezervace>()), holdDays_(holdDays)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    onEvent(ui->btnZrusit, &QPushButton::clicked, this, &TFRezervace::btnZrusitClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::accept);
    guarded([this] { load(); });
    sizeResizableWindow(this, 640, 360);
}

TFRezervace::~TFRezervace() = default;

void TFRezervace::load()
{
    // The row is taken before refilling so the selection can be restored. std::clamp keeps it in
    // range: with three rows and the last one cancelled, row 2 becomes 1, and no selection (-1)
    // becomes 0.
    const int row = ui->tblRezervace->currentRow();
    std::vector<QStringList> rows;
    ids_.clear();
    for (const Reservation& r : reservations()) {
        rows.push_back({r.title, QString::number(r.position), r.pupil, formatDate(r.since), r.held});
        ids_ << r.idRezervace;
    }
    fillTable(ui->tblRezervace, rows, {1});
    const bool any = !ids_.isEmpty();
    ui->tblRezervace->setVisible(any);
    ui->lblZadne->setVisible(!any);
    ui->btnZrusit->setEnabled(any);
    if (any) ui->tblRezervace->selectRow(std::clamp(row, 0, static_cast<int>(ids_.size()) - 1));
}

void TFRezervace::btnZrusitClick()
{
    const int row = ui->tblRezervace->currentRow();
    // No selection (-1), or a row past ids_, does nothing.
    if (row < 0 || row >= ids_.size()) return;
    const QString title = ui->tblRezervace->item(row, 0)->text();
    const QString pupil = ui->tblRezervace->item(row, 2)->text();
    if (!msg::confirm(QStringLiteral("Opravdu chcete zrušit rezervaci titulu \"%1\" pro %2?").arg(title, pupil)))
        return;
    const QString copy = cancelReservation(ids_[row], holdDays_);
    changed_ = true;
    load();
    if (!copy.isEmpty()) msg::information(copy);
}
