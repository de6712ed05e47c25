#pragma once
// Tables written for a spreadsheet: UTF-8 with a byte order mark, so that the Czech letters are read as
// such, fields separated by ";", lines ended by CR LF.
#include <QByteArray>
#include <QStringList>
#include <vector>

// A field holding ";", a quote or a line end is quoted, its quotes doubled.
QByteArray csvBytes(const QStringList& header, const std::vector<QStringList>& rows);

// Writes the table to the file, whole or not at all; raises FileError.
void writeCsv(const QString& path, const QStringList& header, const std::vector<QStringList>& rows);
