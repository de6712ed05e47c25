/*
 * Turns tables into CSV bytes and into text for pasting into a spreadsheet. Every cell first goes
 * through spreadsheetCell; for the CSV it is then quoted where needed by csvField and joined with
 * ";" and CR LF. csvBytes starts the buffer with the UTF-8 byte order mark, and writeCsv hands the
 * whole buffer to writeWholeFile.
 */
#include "data/school/csv_export.h"

#include "data/library/settings_files.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

QString csvField(const QString& field)
{
    static const QString special = QStringLiteral(";\"\r\n");
    // A field holding no ";", quote or line end is left as it is; a"b becomes "a""b".
    if (std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); })) return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void addLine(QByteArray& bytes, const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(spreadsheetCell(f));
    bytes += quoted.join(QLatin1Char(';')).toUtf8() + "\r\n";
}

} // namespace

QString spreadsheetCell(const QString& cell)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    static const QRegularExpression number(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    // The number test comes after the first-character test: "-5" starts with "-" but matches the
    // pattern and stays as it is, while "-x" becomes "'-x".
    if (cell.isEmpty() || !formulaStarts.contains(cell.front()) || number.match(cell).hasMatch()) return cell;
    return QLatin1Char('\'') + cell;
}

QByteArray csvBytes(const QStringList& header, const std::vector<QStringList>& rows)
{
    QByteArray bytes("\xEF\xBB\xBF");
    addLine(bytes, header);
    for (const QStringList& row : rows)
        addLine(bytes, row);
    return bytes;
}

void writeCsv(const QString& path, const QStringList& header, const std::vector<QStringList>& rows)
{
    writeWholeFile(path, csvBytes(header, rows));
}

QString pastableTable(const std::vector<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << spreadsheetCell(cell);
        // Cells are separated by tabs and each row ends with a line feed; unlike the CSV, no field
        // is quoted.
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
