#pragma once
// Labels of the media and library cards of the pupils on their sheets: each label laid out for the printer's
// resolution and painted, page by page, with a progress dialog that can be cancelled on long runs; shown in a
// print preview (from which the user prints) or written to a PDF file. A test page draws the labels' frames.
#include "data/school/label_sheets.h"
#include "data/school/labels.h"
#include "ui/barcode.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPaintDevice;
class QPainter;
class QPagedPaintDevice;
class QWidget;

// What is printed: the labels of media, the cards of pupils, or the test page of a sheet.
struct LabelRun {
    enum class Kind { Media, Cards, TestPage };
    Kind kind = Kind::Media;
    LabelSheet sheet;
    int skip = 0;                    // positions of the first page already used
    double offsetX = 0, offsetY = 0; // mm, added to every position
    CodeSymbology symbology = CodeSymbology::Code128;
    QString library;    // printed in small type on every label and card
    QString schoolYear; // on the cards: "2026/2027"
    std::vector<MediumLabel> media;
    std::vector<PupilCard> cards;

    int count() const;
    int pageCount() const;
};

// Raises AppError when a code of the run cannot be printed as a barcode, naming the first few and how many.
void checkCodes(const LabelRun& run);

// A line of text on a label, as it is painted: the text (shortened with "…" where the whole does not fit), its
// font, the box that the line takes (its font's full height, the width of the text) and the baseline's start.
struct PlacedText {
    QString text;
    QFont font;
    QRectF box;
    QPointF baseline;
};

struct PlacedLabel {
    QRectF frame;  // the label's edges on the page, in the device's dots
    QRectF inside; // what may be printed on: the frame less its padding
    std::vector<PlacedText> texts;
    PlacedBarcode barcode;
};

// Lays labels and cards out for a device (a printer, in its dots).
class LabelLayouter {
  public:
    LabelLayouter(const LabelRun& run, const QPaintDevice* device);
    // The frame of a position on the page, in the device's dots, with the printer's offset.
    QRectF frame(int position) const;
    PlacedLabel medium(const MediumLabel& label, const QRectF& frame) const;
    PlacedLabel card(const PupilCard& card, const QRectF& frame) const;

  private:
    // A line of the text in the font, at the top of `room`, as wide as `room` at most: the font made smaller
    // down to `smallest` points where that makes the whole text fit, the text shortened where even that does not.
    PlacedText line(const QString& text, QFont font, const QRectF& room, Qt::Alignment alignment,
                    double smallest = 0) const;
    double dots(double mm) const { return mm * dotsPerMm_; }

    const LabelRun& run_;
    const QPaintDevice* device_;
    double dotsPerMm_;
};

// Paints the run on the printer, a page at a time; `progress` is told of each page done and of the pages in
// all, and stops the run by answering false. Returns whether the run was painted to its end.
using PageProgress = std::function<bool(int done, int pages)>;
bool paintLabels(QPagedPaintDevice& printer, const LabelRun& run, const PageProgress& progress = {});

// The run in a modal print preview titled `title`, from which the user prints.
void previewLabels(const LabelRun& run, const QString& title, QWidget* parent);
// The run written to a PDF file. Returns false when the user cancelled it (no file is left then); raises
// FileError when the file cannot be written.
bool writeLabelsPdf(const LabelRun& run, const QString& fileName);

// Runs of this many pages or more show their progress, with a button to cancel them.
inline constexpr int kPagesShowingProgress = 10;
