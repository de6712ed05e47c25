/*
 * Describes label sheets as grids in millimetres, checks them against A4, and keeps the label
 * settings in a file of one value per line. readLabelSettings reads the lines by their position:
 * the library, the sheet's name, the symbology, two offsets, and then one own sheet per line,
 * which sheetOfLine parses and sheetProblem must accept. writeLabelSettings writes the same order,
 * with sizes passed through mm. The built-in sheets and the card sheet are static and handed out
 * by reference.
 */
#include "data/school/label_sheets.h"

#include "data/library/settings_files.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>

namespace {

// Sizes are kept to a hundredth of a millimetre; a sheet may fill A4 to that.
constexpr double kTolerance = 0.005;

QString mm(double value)
{
    // Two decimals, then trailing zeros and a bare dot are removed. 42.30 gives "42.3", and 100.00
    // gives "100", because the match can only start at the dot.
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// As the program's locale writes a size: "42,3".
QString shown(double value)
{
    // Rounds to hundredths before formatting, so 42.299999 is shown as 42.3, with the locale's
    // decimal sign.
    return QLocale().toString(std::round(value * 100) / 100, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> number(QString text)
{
    bool ok = false;
    // A decimal comma is accepted, so " 42,3 " gives 42.3; a result that is not finite is refused.
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString sheetLine(const LabelSheet& s)
{
    return QStringList{s.name,
                       QString::number(s.columns),
                       QString::number(s.rows),
                       mm(s.width),
                       mm(s.height),
                       mm(s.top),
                       mm(s.left),
                       mm(s.gapX),
                       mm(s.gapY)}
        .join(QLatin1Char(';'));
}

std::optional<LabelSheet> sheetOfLine(const QString& line)
{
    const QStringList f = line.split(QLatin1Char(';'));
    // Exactly the nine fields that sheetLine writes, in its order; sheetProblem refuses a name
    // containing ";", since that would shift the fields.
    if (f.size() != 9) return std::nullopt;
    LabelSheet s;
    s.name = f[0].trimmed();
    bool columns = false, rows = false;
    s.columns = f[1].trimmed().toInt(&columns);
    s.rows = f[2].trimmed().toInt(&rows);
    // Pointers let one loop fill the six sizes from fields 3 to 8 in the file's order.
    double* const sizes[] = {&s.width, &s.height, &s.top, &s.left, &s.gapX, &s.gapY};
    for (int i = 0; i < 6; ++i) {
        const auto value = number(f[3 + i]);
        if (!value) return std::nullopt;
        *sizes[i] = *value;
    }
    // A sheet read back must also pass sheetProblem, so a line changed by hand to run off A4 is
    // dropped. cutMarks keeps its default of false for sheets read from the file.
    if (!columns || !rows || !sheetProblem(s).isEmpty()) return std::nullopt;
    return s;
}

} // namespace

QRectF LabelSheet::label(int position) const
{
    // Columns must be at least 1, as sheetProblem requires. On a 3-column sheet, position 10 is
    // row 3, column 1; with a width of 70 and gapX of 0.5, x is left + 70.5.
    const int row = position / columns, column = position % columns;
    return {left + column * (width + gapX), top + row * (height + gapY), width, height};
}

const std::vector<LabelSheet>& builtInSheets()
{
    // Rows of labels that fill A4 from edge to edge, or nearly: the sheets sold for school libraries and offices.
    static const std::vector<LabelSheet> sheets = {
        {QStringLiteral("3 × 8 štítků 70 × 37 mm"), 3, 8, 70, 37, 0.5, 0},
        {QStringLiteral("3 × 7 štítků 70 × 42,3 mm"), 3, 7, 70, 42.3, 0.45, 0},
        {QStringLiteral("2 × 8 štítků 105 × 37 mm"), 2, 8, 105, 37, 0.5, 0},
        {QStringLiteral("4 × 10 štítků 52,5 × 29,7 mm"), 4, 10, 52.5, 29.7, 0, 0},
    };
    return sheets;
}

const LabelSheet& cardSheet()
{
    // Two columns of five cards in the middle of the page; the margins hold the cut marks.
    static const LabelSheet cards = {QStringLiteral("Průkazy 2 × 5 po 85,6 × 54 mm"),
                                     2,
                                     5,
                                     85.6,
                                     54,
                                     (kSheetHeight - 5 * 54) / 2,
                                     (kSheetWidth - 2 * 85.6) / 2,
                                     0,
                                     0,
                                     true};
    return cards;
}

QString sheetProblem(const LabelSheet& s)
{
    // The checks run in order and only the first failure is returned, so the user sees one message
    // at a time.
    if (s.name.trimmed().isEmpty()) return QStringLiteral("Arch musí mít název.");
    if (s.name.contains(QLatin1Char(';'))) return QStringLiteral("Název archu nesmí obsahovat středník.");
    // The name is written into the settings file, so it must also pass the settings' own value
    // check.
    if (const QString problem = settingsValueProblem(s.name); !problem.isEmpty())
        return QStringLiteral("Název archu nelze uložit: %1").arg(problem);
    if (s.columns < 1 || s.rows < 1) return QStringLiteral("Arch musí mít aspoň jeden sloupec a jeden řádek štítků.");
    if (s.width <= 0 || s.height <= 0) return QStringLiteral("Šířka a výška štítku musí být kladné.");
    if (s.top < 0 || s.left < 0 || s.gapX < 0 || s.gapY < 0)
        return QStringLiteral("Okraje a mezery nesmějí být záporné.");
    // Three columns of 70 mm with left 0 and no gap end at exactly 210 mm; kTolerance lets
    // floating-point sums that land a hair over A4 still pass.
    const double right = s.left + s.columns * s.width + (s.columns - 1) * s.gapX;
    const double bottom = s.top + s.rows * s.height + (s.rows - 1) * s.gapY;
    if (right > kSheetWidth + kTolerance)
        return QStringLiteral("Štítky přesahují šířku archu A4 (%1 mm): končí na %2 mm.")
            .arg(shown(kSheetWidth), shown(right));
    if (bottom > kSheetHeight + kTolerance)
        return QStringLiteral("Štítky přesahují výšku archu A4 (%1 mm): končí na %2 mm.")
            .arg(shown(kSheetHeight), shown(bottom));
    return {};
}

QString symbologyName(CodeSymbology symbology)
{
    return symbology == CodeSymbology::Code39 ? QStringLiteral("Code 39") : QStringLiteral("Code 128");
}

LabelSettings readLabelSettings()
{
    LabelSettings settings;
    // When the file is missing, the defaults are returned without trying to read anything.
    if (!QFile::exists(kLabelSettingsFile)) return settings;
    const QStringList lines = readLines(kLabelSettingsFile, 1000);
    settings.library = lines.value(0);
    settings.sheet = lines.value(1);
    // Any text other than exactly "Code 39" leaves the Code 128 default.
    if (lines.value(2) == symbologyName(CodeSymbology::Code39)) settings.symbology = CodeSymbology::Code39;
    const auto offset = [&](int line) {
        const auto value = number(lines.value(line));
        // An unreadable offset, or one beyond ±20 mm such as "25", becomes 0.
        return value && std::abs(*value) <= kLargestOffset ? *value : 0.0;
    };
    settings.offsetX = offset(3);
    settings.offsetY = offset(4);
    for (int i = 5; i < lines.size(); ++i)
        if (const auto sheet = sheetOfLine(lines[i])) settings.ownSheets.push_back(*sheet);
    return settings;
}

void writeLabelSettings(const LabelSettings& settings)
{
    // The order must match the line indices 0 to 4 that readLabelSettings reads.
    QStringList lines = {settings.library, settings.sheet, symbologyName(settings.symbology), mm(settings.offsetX),
                         mm(settings.offsetY)};
    for (const LabelSheet& sheet : settings.ownSheets)
        lines << sheetLine(sheet);
    writeLines(kLabelSettingsFile, lines);
}
