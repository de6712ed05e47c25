#pragma once
// Read-only tables of values (QTableWidget) filled row by row.
#include <QStringList>
#include <initializer_list>
#include <vector>

class QTableWidget;

// Fills a read-only table; the columns listed in `numbers` are aligned right, rows in `dimmed` shown grey.
// The last column takes the room that is left, never less than its texts need (a scroll bar rather than a cut).
void fillTable(QTableWidget* table, const std::vector<QStringList>& rows, std::initializer_list<int> numbers,
               const std::vector<bool>& dimmed = {});

// The texts of the table's rows; with `selectedOnly`, the selected cells of each row that has any.
std::vector<QStringList> tableRows(const QTableWidget* table, bool selectedOnly);
// Ctrl+C on the table copies its selected cells as text that a spreadsheet pastes.
void copySelectionByKeys(QTableWidget* table);
