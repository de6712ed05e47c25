// The buttons of both tabs that print the cards of the pupils or the labels of the media chosen in the lists
// (one row, or several with Ctrl and Shift), in the window "Štítky a průkazy".
#include "admin/labels_window.h"
#include "records/records_window.h"
#include "ui/data_views.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_records_window.h"

#include <QItemSelectionModel>
#include <algorithm>

namespace {

// The keys of the rows chosen in a list that shows rows.
std::vector<int32_t> chosenKeys(const DBGrid* grid, const QString& key)
{
    std::vector<int32_t> keys;
    if (grid->isHidden() || !grid->query() || !grid->query()->active()) return keys;
    QModelIndexList rows = grid->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        keys.push_back(grid->cellText(row.row(), key).toInt());
    return keys;
}

} // namespace

void TFParametry::connectLabelButtons()
{
    onEvent(ui->btnPrukazy, &QPushButton::clicked, this, &TFParametry::btnPrukazyClick);
    onEvent(ui->btnStitky, &QPushButton::clicked, this, &TFParametry::btnStitkyClick);
}

void TFParametry::btnPrukazyClick()
{
    const std::vector<int32_t> pupils = chosenKeys(ui->DBGrid1, QStringLiteral("ID_Osoby"));
    if (pupils.empty()) {
        msg::information(QStringLiteral("V seznamu zákazníků není vybrán žádný žák."));
        return;
    }
    TFStitky window({LabelsOpening::Page::Cards, {}, pupils}, this);
    window.exec();
}

void TFParametry::btnStitkyClick()
{
    const std::vector<int32_t> media = chosenKeys(ui->DBGrid2, QStringLiteral("ID_Media"));
    if (media.empty()) {
        msg::information(QStringLiteral("V seznamu médií není vybráno žádné médium."));
        return;
    }
    TFStitky window({LabelsOpening::Page::Media, media, {}}, this);
    window.exec();
}
