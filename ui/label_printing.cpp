/*
 * Turns a LabelRun into printed pages. checkCodes rejects the run before anything is painted.
 * LabelLayouter converts sheet positions in mm to device dots and places each label's text lines
 * and barcode. paintLabels walks the pages, painting cut marks and then either the test page or
 * the labels that fall on that page after the skipped positions. previewLabels and writeLabelsPdf
 * hand paintLabels to the sheet printing helpers together with a RunProgress, which shows a
 * cancellable dialog only for long runs.
 */
#include "ui/label_printing.h"

#include "data/base/errors.h"
#include "ui/printing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QProgressDialog>
#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The widest module a barcode gets, in mm: wide enough for any scanner, narrow enough to look tidy.
constexpr double kLargestModule = 0.4;
// The tallest bars, in mm.
constexpr double kTallestBars = 16;

QFont labelFont(double points, bool bold = false)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    // Latin letters mapped one by one to the font's glyphs, without kerning: thousands of labels print faster,
    // and they read the same.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

// The space that a line's box takes below the line before it.
double below(const PlacedText& text)
{
    return text.box.bottom();
}

} // namespace

int LabelRun::count() const
{
    // Media and Cards count their records; TestPage counts one full sheet of positions.
    switch (kind) {
    case Kind::Media:
        return static_cast<int>(media.size());
    case Kind::Cards:
        return static_cast<int>(cards.size());
    case Kind::TestPage:
        break;
    }
    return sheet.perPage();
}

int LabelRun::pageCount() const
{
    if (kind == Kind::TestPage) return 1;
    // Skipped positions count as used and pages are rounded up: skip 5 and 30 labels at 24 per
    // page give 35 positions, hence 2 pages. An empty run still gives one page.
    const int positions = skip + count();
    return std::max(1, (positions + sheet.perPage() - 1) / sheet.perPage());
}

void checkCodes(const LabelRun& run)
{
    QStringList problems;
    int count = 0;
    // Every problem is counted but only the first three are quoted; media codes are checked before
    // card codes.
    const auto check = [&](const QString& code) {
        const QString problem = barcodeProblem(run.symbology, code);
        if (problem.isEmpty()) return;
        if (++count <= 3) problems << problem;
    };
    for (const MediumLabel& m : run.media)
        check(m.code);
    for (const PupilCard& c : run.cards)
        check(c.code);
    if (count == 0) return;
    QString message = problems.join(QLatin1Char('\n'));
    // The total is added only when some problems went unquoted, so five bad codes quote three and
    // name five.
    if (count > problems.size())
        message += QStringLiteral("\n\nTakových kódů je celkem %1. Nic se netisklo.").arg(count);
    else
        message += QStringLiteral("\n\nNic se netisklo.");
    // Both previewLabels and writeLabelsPdf call this first, so a run with a bad code paints no
    // page at all.
    throw AppError(message);
}

// The factor comes from the horizontal logical DPI only, and vertical lengths use it too: 600 dpi
// gives about 23.6 dots per mm.
LabelLayouter::LabelLayouter(const LabelRun& run, const QPaintDevice* device)
    : run_(run), device_(device), dotsPerMm_(device->logicalDpiX() / 25.4)
{
}

QRectF LabelLayouter::frame(int position) const
{
    const QRectF mm = run_.sheet.label(position).translated(run_.offsetX, run_.offsetY);
    return {dots(mm.left()), dots(mm.top()), dots(mm.width()), dots(mm.height())};
}

PlacedText LabelLayouter::line(const QString& text, QFont font, const QRectF& room, Qt::Alignment alignment,
                               double smallest) const
{
    QFontMetricsF metrics(font, device_);
    // The font shrinks in half-point steps while the text is too wide and the size is above
    // smallest, and the last step lands exactly on smallest. With smallest 0 it never shrinks; 9.5
    // pt with smallest 5 tries 9, 8.5 and so on down to 5.
    while (smallest > 0 && font.pointSizeF() > smallest && metrics.horizontalAdvance(text) > room.width()) {
        font.setPointSizeF(std::max(smallest, font.pointSizeF() - 0.5));
        metrics = QFontMetricsF(font, device_);
    }
    PlacedText placed;
    placed.font = font;
    // Text still too wide at the final size is cut at the right with an ellipsis.
    placed.text =
        metrics.horizontalAdvance(text) <= room.width() ? text : metrics.elidedText(text, Qt::ElideRight, room.width());
    const double width = metrics.horizontalAdvance(placed.text);
    double left = room.left();
    if (alignment & Qt::AlignHCenter) left = room.center().x() - width / 2;
    if (alignment & Qt::AlignRight) left = room.right() - width;
    placed.box = QRectF(left, room.top(), width, metrics.height());
    placed.baseline = QPointF(left, room.top() + metrics.ascent());
    return placed;
}

PlacedLabel LabelLayouter::medium(const MediumLabel& label, const QRectF& frame) const
{
    const double heightMm = frame.height() / dotsPerMm_;
    // Type scales with the label's height around 37 mm: a 37 mm label gives 1, a 25 mm label gives
    // 0.68, clamped to 0.75, and a 50 mm label gives 1.35, clamped to 1.15.
    const double scale = std::clamp(heightMm / 37, 0.75, 1.15);
    // Padding is 6% of the shorter side in mm, kept between 1.5 and 3 mm; a 38 mm side gives 2.28
    // mm.
    const double padding = dots(std::clamp(std::min(frame.width(), frame.height()) / dotsPerMm_ * 0.06, 1.5, 3.0));
    PlacedLabel placed;
    placed.frame = frame;
    placed.inside = frame.adjusted(padding, padding, -padding, -padding);
    QRectF room = placed.inside;
    const auto next = [&](const QString& text, const QFont& font, double smallest) {
        placed.texts.push_back(line(text, font, room, Qt::AlignHCenter, smallest));
        room.setTop(below(placed.texts.back()));
    };
    // The library name may shrink to 5 pt, while the title and author pass smallest 0, so they
    // keep their size and are only shortened.
    next(run_.library, labelFont(6.5 * scale), 5);
    next(label.nazev, labelFont(9.5 * scale, true), 0);
    next(label.autor, labelFont(8.5 * scale), 0);
    // The code in digits at the bottom, the bars right above it.
    PlacedText digits = line(label.code, labelFont(9 * scale), room, Qt::AlignHCenter, 5);
    // The digits are laid out in the room that is left and then pinned to the bottom of the
    // inside, so their baseline must be recomputed from the moved box.
    digits.box.moveBottom(placed.inside.bottom());
    digits.baseline.setY(digits.box.top() + QFontMetricsF(digits.font, device_).ascent());
    // The bars fill the gap from 0.8 mm below the author line to 0.3 mm above the digits. When
    // that gap is taller than 16 mm, the bars keep their bottom and lose height at the top.
    QRectF bars(room.left(), room.top() + dots(0.8), room.width(), 0);
    bars.setBottom(digits.box.top() - dots(0.3));
    if (bars.height() > dots(kTallestBars)) bars.setTop(bars.bottom() - dots(kTallestBars));
    placed.barcode = placeBarcode(encodeBarcode(run_.symbology, label.code), bars, dots(kLargestModule));
    placed.texts.push_back(digits);
    return placed;
}

PlacedLabel LabelLayouter::card(const PupilCard& card, const QRectF& frame) const
{
    PlacedLabel placed;
    placed.frame = frame;
    // Cards have fixed padding: 4 mm at the sides, 3.5 mm at the top and 3 mm at the bottom.
    placed.inside = frame.adjusted(dots(4), dots(3.5), -dots(4), -dots(3));
    QRectF room = placed.inside;
    const auto next = [&](const QString& text, const QFont& font, double smallest, double gap = 0) {
        room.setTop(room.top() + dots(gap));
        placed.texts.push_back(line(text, font, room, Qt::AlignLeft, smallest));
        room.setTop(below(placed.texts.back()));
    };
    next(run_.library, labelFont(10, true), 7);
    next(QStringLiteral("Průkaz čtenáře"), labelFont(8), 0);
    next((card.jmeno + QLatin1Char(' ') + card.prijmeni).trimmed(), labelFont(15, true), 9, 2.5);
    const QString trida = card.trida.isEmpty() ? QStringLiteral("bez třídy") : QStringLiteral("třída ") + card.trida;
    next(QStringLiteral("%1, školní rok %2").arg(trida, run_.schoolYear), labelFont(10), 7, 0.5);
    PlacedText digits = line(card.code, labelFont(9), room, Qt::AlignHCenter, 6);
    digits.box.moveBottom(placed.inside.bottom());
    digits.baseline.setY(digits.box.top() + QFontMetricsF(digits.font, device_).ascent());
    QRectF bars(room.left(), room.top() + dots(1.5), room.width(), 0);
    bars.setBottom(digits.box.top() - dots(0.3));
    if (bars.height() > dots(kTallestBars)) bars.setTop(bars.bottom() - dots(kTallestBars));
    placed.barcode = placeBarcode(encodeBarcode(run_.symbology, card.code), bars, dots(kLargestModule));
    placed.texts.push_back(digits);
    return placed;
}

namespace {

void paintLabel(QPainter& painter, const PlacedLabel& label)
{
    for (const PlacedText& text : label.texts) {
        if (text.text.isEmpty()) continue;
        painter.setFont(text.font);
        painter.drawText(text.baseline, text.text);
    }
    paintBarcode(painter, label.barcode);
}

// Short lines in the margins along the edges of the cards, to cut along.
void paintCutMarks(QPainter& painter, const LabelRun& run, double dotsPerMm)
{
    const LabelSheet& s = run.sheet;
    // Sets drop duplicates and keep order, so a shared edge between neighbours with a zero gap
    // gets a single mark, and begin and rbegin give the outer edges.
    std::set<double> xs, ys;
    for (int c = 0; c < s.columns; ++c) {
        xs.insert(s.left + c * (s.width + s.gapX));
        xs.insert(s.left + c * (s.width + s.gapX) + s.width);
    }
    for (int r = 0; r < s.rows; ++r) {
        ys.insert(s.top + r * (s.height + s.gapY));
        ys.insert(s.top + r * (s.height + s.gapY) + s.height);
    }
    const double top = *ys.begin(), bottom = *ys.rbegin(), left = *xs.begin(), right = *xs.rbegin();
    constexpr double kAway = 1.5, kLength = 6;
    painter.save();
    painter.setPen(QPen(Qt::black, 0.15 * dotsPerMm));
    const auto mark = [&](double x1, double y1, double x2, double y2) {
        painter.drawLine(QPointF((x1 + run.offsetX) * dotsPerMm, (y1 + run.offsetY) * dotsPerMm),
                         QPointF((x2 + run.offsetX) * dotsPerMm, (y2 + run.offsetY) * dotsPerMm));
    };
    for (const double x : xs) {
        // Each mark starts 1.5 mm outside the outer edge and runs 6 mm outward, clamped to the
        // sheet: a top edge at 5 mm gives a mark from 0 to 3.5 mm.
        mark(x, std::max(0.0, top - kAway - kLength), x, top - kAway);
        mark(x, bottom + kAway, x, std::min(kSheetHeight, bottom + kAway + kLength));
    }
    for (const double y : ys) {
        mark(std::max(0.0, left - kAway - kLength), y, left - kAway, y);
        mark(right + kAway, y, std::min(kSheetWidth, right + kAway + kLength), y);
    }
    painter.restore();
}

// The frames of every position, numbered, and the offset the sheet is printed with.
void paintTestPage(QPainter& painter, const LabelRun& run, const LabelLayouter& layouter, double dotsPerMm)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 0.2 * dotsPerMm));
    const QFont number = labelFont(14, true), small = labelFont(7);
    for (int position = 0; position < run.sheet.perPage(); ++position) {
        const QRectF frame = layouter.frame(position);
        painter.drawRect(frame);
        painter.setFont(number);
        painter.drawText(frame, Qt::AlignCenter, QString::number(position + 1));
        painter.setFont(small);
        const QRectF bottom = frame.adjusted(dotsPerMm, dotsPerMm, -dotsPerMm, -dotsPerMm);
        painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("%1 × %2 mm")
                             .arg(QLocale().toString(run.sheet.width), QLocale().toString(run.sheet.height)));
        if (position == 0)
            painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop,
                             QStringLiteral("posun %1 / %2 mm")
                                 .arg(QLocale().toString(run.offsetX), QLocale().toString(run.offsetY)));
    }
    painter.restore();
}

} // namespace

bool paintLabels(QPagedPaintDevice& printer, const LabelRun& run, const PageProgress& progress)
{
    QPainter painter;
    // Returning true here keeps false meaning only a cancel by the progress callback.
    if (!painter.begin(&printer)) return true; // nothing is written, and the caller sees that
    const LabelLayouter layouter(run, &printer);
    const double dotsPerMm = printer.logicalDpiX() / 25.4;
    const int perPage = run.sheet.perPage();
    const int pages = run.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer.newPage();
        if (run.sheet.cutMarks) paintCutMarks(painter, run, dotsPerMm);
        if (run.kind == LabelRun::Kind::TestPage) {
            paintTestPage(painter, run, layouter, dotsPerMm);
        } else {
            // Labels are chosen by index so that the first page starts with label 0 in position
            // skip. With skip 5 and 24 per page, page 0 paints labels 0–18 in positions 5–23, and
            // page 1 paints labels 19–42 in positions 0–23.
            const int first = std::max(0, page * perPage - run.skip);
            const int end = std::min(run.count(), (page + 1) * perPage - run.skip);
            for (int i = first; i < end; ++i) {
                const QRectF frame = layouter.frame((i + run.skip) % perPage);
                paintLabel(painter, run.kind == LabelRun::Kind::Media ? layouter.medium(run.media[i], frame)
                                                                      : layouter.card(run.cards[i], frame));
            }
        }
        // Progress is told after each whole page; a false answer ends the painter and the run at
        // once.
        if (progress && !progress(page + 1, pages)) {
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

namespace {

// A progress dialog over the window in front for runs of many pages; cancelling it stops the run.
class RunProgress {
  public:
    explicit RunProgress(int pages)
    {
        // Shorter runs get no dialog, and operator() then always answers true.
        if (pages < kPagesShowingProgress) return;
        dialog_ =
            std::make_unique<QProgressDialog>(QStringLiteral("Tisknou se stránky štítků…"), QStringLiteral("Zrušit"), 0,
                                              pages, QApplication::activeModalWidget());
        dialog_->setObjectName(QStringLiteral("PrubehTisku"));
        dialog_->setWindowTitle(QStringLiteral("Štítky a průkazy"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        // autoReset is off so that reaching the last page does not reset the dialog before
        // wasCanceled is read.
        dialog_->setAutoReset(false);
        dialog_->show();
        QCoreApplication::processEvents();
    }
    bool operator()(int done, int pages)
    {
        if (!dialog_) return true;
        dialog_->setLabelText(QStringLiteral("Hotovo stránek: %1 z %2").arg(done).arg(pages));
        dialog_->setValue(done); // handles the events, the cancel button's among them
        return !dialog_->wasCanceled();
    }

  private:
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace

void previewLabels(const LabelRun& run, const QString& title, QWidget* parent)
{
    checkCodes(run);
    previewSheets(
        [&run](QPagedPaintDevice& printer) {
            RunProgress progress(run.pageCount());
            // std::ref wraps the move-only RunProgress, which std::function could not hold by
            // copy, so the single dialog is the one updated.
            return paintLabels(printer, run, std::ref(progress));
        },
        title, parent);
}

bool writeLabelsPdf(const LabelRun& run, const QString& fileName)
{
    checkCodes(run);
    return writeSheetsPdf(
        [&run](QPagedPaintDevice& printer) {
            RunProgress progress(run.pageCount());
            return paintLabels(printer, run, std::ref(progress));
        },
        fileName);
}
