#pragma once
// Tables written for a spreadsheet: UTF-8 with a byte order mark, so that the Czech letters are read as
// such, fields separated by ";", lines ended by CR LF; and the same tables as text that a spreadsheet pastes.
#include <QByteArray>
#include <QStringList>
#include <vector>

// A cell as a spreadsheet must take it: text that it would run as a formula (beginning with "=", "+", "-",
// "@", a tab or a carriage return) gets an apostrophe before it, so that it stays text; a plain number
// ("12", "-5", "-3,5") stays a number.
QString spreadsheetCell(const QString& cell);

// A field holding ";", a quote or a line end is quoted, its quotes doubled.
QByteArray csvBytes(const QStringList& header, const std::vector<QStringList>& rows);

// Writes the table to the file, whole or not at all; raises FileError.
void writeCsv(const QString& path, const QStringList& header, const std::vector<QStringList>& rows);

// Text that a spreadsheet pastes as cells: tabs between them, a line for each row.
QString pastableTable(const std::vector<QStringList>& rows);
