/*
 * Fills, reads and copies read-only QTableWidget tables. fillTable makes one item per cell, sizes
 * every column but the last to its contents, and attaches one LastColumnFit per table, found again
 * by object name on later fills. That fitter re-fits the last column at once and on every resize
 * of the viewport. tableRows reads the cells back as text, and copySelectionByKeys binds the copy
 * shortcut to put the selected cells on the clipboard through pastableTable.
 */
#include "ui/tables.h"

#include "data/school/csv_export.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace {

// The last column takes the room that is left, but never less than its texts need: a table narrower than its
// texts shows a scroll bar rather than cut them. Done again whenever the table changes its size.
class LastColumnFit : public QObject {
  public:
    explicit LastColumnFit(QTableWidget* table) : QObject(table), table_(table)
    {
        setObjectName(kName);
        table->viewport()->installEventFilter(this);
    }
    // The name fillTable searches the table's direct children for, so repeated fills reuse one
    // fitter instead of stacking event filters.
    static inline const QString kName = QStringLiteral("lastColumnFit");
    void fit()
    {
        QHeaderView* header = table_->horizontalHeader();
        const int last = table_->columnCount() - 1;
        if (last < 0) return;
        int others = 0;
        for (int c = 0; c < last; ++c)
            others += table_->columnWidth(c);
        const QAbstractItemView* view = table_; // where the size of a column's texts is public
        // The wider of what the cells' texts and the header's title need.
        const int needed = std::max(view->sizeHintForColumn(last), header->sectionSizeHint(last));
        const bool room = others + needed <= table_->viewport()->width();
        // With room, the header stretches the last section over what is left; without it,
        // stretching is off and the column gets exactly what it needs, so the view scrolls. For
        // example, others of 500 and a need of 200 in a 650 viewport leave no room, so the column
        // is set to 200.
        header->setStretchLastSection(room);
        if (!room) table_->setColumnWidth(last, needed);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only resizes of the viewport trigger a fit; the event always passes on.
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

  private:
    QTableWidget* table_;
};

} // namespace

void fillTable(QTableWidget* table, const std::vector<QStringList>& rows, std::initializer_list<int> numbers,
               const std::vector<bool>& dimmed)
{
    table->clearSelection();
    // Rows just tall enough for one line of the table's font.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            // value(c) gives an empty string past the end of a short row, so missing cells are
            // left blank.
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
    auto* fit =
        static_cast<LastColumnFit*>(table->findChild<QObject*>(LastColumnFit::kName, Qt::FindDirectChildrenOnly));
    if (!fit) fit = new LastColumnFit(table);
    fit->fit();
}

std::vector<QStringList> tableRows(const QTableWidget* table, bool selectedOnly)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c)
            if (!selectedOnly || table->item(r, c)->isSelected()) row << table->item(r, c)->text();
        if (!row.isEmpty()) rows.push_back(row);
    }
    return rows;
}

void copySelectionByKeys(QTableWidget* table)
{
    auto* copy = new QAction(table);
    copy->setShortcut(QKeySequence::Copy);
    // The key works only while this table has focus, so several tables in one window each copy
    // their own selection.
    copy->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(copy);
    QObject::connect(copy, &QAction::triggered, table,
                     [table] { QGuiApplication::clipboard()->setText(pastableTable(tableRows(table, true))); });
}
