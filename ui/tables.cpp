#include "ui/tables.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

void fillTable(QTableWidget* table, const std::vector<QStringList>& rows, std::initializer_list<int> numbers,
               const std::vector<bool>& dimmed)
{
    table->clearSelection();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(rows[r].value(c));
            item->setToolTip(item->text());
            if (std::find(numbers.begin(), numbers.end(), c) != numbers.end())
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r < static_cast<int>(dimmed.size()) && dimmed[r])
                item->setForeground(table->palette().color(QPalette::Disabled, QPalette::Text));
            table->setItem(r, c, item);
        }
    }
    for (int c = 0; c + 1 < table->columnCount(); ++c)
        table->resizeColumnToContents(c);
}
