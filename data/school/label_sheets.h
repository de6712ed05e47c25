#pragma once
// The sheets that labels and library cards are printed on: A4 sheets of self-adhesive labels as schools buy
// them, and A4 card stock cut into cards. A sheet is a grid of labels of one size, given in millimetres from
// the sheet's top left corner. A few common sheets are built in; the library's own ones are kept, with the
// rest of the labels' settings, in a file beside the settings.
#include <QRectF>
#include <QString>
#include <vector>

// A4 in millimetres.
inline constexpr double kSheetWidth = 210;
inline constexpr double kSheetHeight = 297;

struct LabelSheet {
    QString name;
    int columns = 3;
    int rows = 8;
    double width = 70; // of one label, mm
    double height = 37;
    double top = 0;        // from the sheet's top edge to the first row
    double left = 0;       // from the sheet's left edge to the first column
    double gapX = 0;       // between two columns
    double gapY = 0;       // between two rows
    bool cutMarks = false; // card stock: marks in the margins along the cards' edges

    int perPage() const { return columns * rows; }
    // The label at a position of the page (0-based, row by row from the top left), in mm.
    QRectF label(int position) const;
    bool operator==(const LabelSheet&) const = default;
};

// The label sheets built in, in the order they are offered.
const std::vector<LabelSheet>& builtInSheets();
// Library cards of 85.6 × 54 mm (the size of a bank card), ten to an A4 page with cut marks.
const LabelSheet& cardSheet();

// Why the sheet cannot be printed (a size that is not positive, labels that run off A4, a name that cannot be
// saved), in Czech; empty when it can.
QString sheetProblem(const LabelSheet& sheet);

// The labels' settings, in their own file beside nastaveni.cfg: Windows-1250 text, one value a line, CR LF.
inline const QString kLabelSettingsFile = QStringLiteral("Stitky.cfg");

enum class CodeSymbology { Code128, Code39 };

struct LabelSettings {
    QString library;                                  // line 1: the library's name, printed on the labels and cards
    QString sheet;                                    // line 2: the name of the label sheet last used
    CodeSymbology symbology = CodeSymbology::Code128; // line 3: "Code 128" or "Code 39"
    double offsetX = 0;                // line 4: the printer's shift to make up for, mm (right is positive)
    double offsetY = 0;                // line 5: (down is positive)
    std::vector<LabelSheet> ownSheets; // one a line after them: name;columns;rows;width;height;top;left;gapX;gapY
};

// The largest printer offset taken, each way, in mm.
inline constexpr double kLargestOffset = 20;

// A missing file gives the defaults; a line that cannot be read gives its default (an own sheet that cannot
// be read is left out). Raises FileError when the file exists but cannot be read.
LabelSettings readLabelSettings();
// Writes the whole file at once (a failed write leaves the previous file). Raises FileError on failure, and for
// a name that Windows-1250 cannot hold.
void writeLabelSettings(const LabelSettings& settings);

QString symbologyName(CodeSymbology symbology);
