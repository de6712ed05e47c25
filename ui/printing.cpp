#include "ui/printing.h"

#include "data/base/errors.h"
#include "data/library/settings_files.h"
#include "ui/busy_cursor.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStringList>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QPageLayout kPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                        QPageLayout::Millimeter);

// Sheets of labels and cards are laid out from the paper's edge.
const QPageLayout kSheet(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                         QPageLayout::Millimeter);

void setSheetPage(QPagedPaintDevice& device)
{
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    device.setPageLayout(kSheet);
}

// Prints on the printer or PDF writer it is given, whose page layout is set.
using PrintJob = std::function<void(QPagedPaintDevice&)>;

// The slips, each laid out when it comes, for the printer's resolution: a sheet of thousands of slips is never
// held laid out whole. Lengths are in the printer's dots.
class SlipPrinter {
  public:
    explicit SlipPrinter(QPagedPaintDevice& printer) : printer_(printer), dotsPerPoint_(printer.logicalDpiY() / 72.0)
    {
        plain_.setPointSize(10);
        // Latin letters mapped one by one to the font's glyphs, without kerning: a sheet of thousands of slips
        // costs a quarter less, and the slips read the same.
        plain_.setStyleStrategy(QFont::PreferNoShaping);
        plain_.setKerning(false);
        heading_ = plain_;
        heading_.setPointSize(11);
        heading_.setBold(true);
        titles_ = plain_;
        titles_.setPointSize(9);
        titles_.setBold(true);
        group_ = plain_;
        group_.setPointSize(13);
        group_.setBold(true);
        cutFont_ = plain_;
        cutFont_.setPointSize(11);
    }

    void print(const std::vector<Slip>& slips)
    {
        if (!painter_.begin(&printer_)) return; // nothing is written, and the caller sees that
        const QRectF page = printer_.pageLayout().paintRectPixels(printer_.logicalDpiX());
        width_ = page.width();
        height_ = page.height();
        for (size_t i = 0; i < slips.size(); ++i)
            printSlip(slips[i], i == 0 || slips[i].group != slips[i - 1].group);
        painter_.end();
    }

  private:
    // In points: the space below each paragraph but the last, the cut line's band below the slip, the space
    // below a group's heading, and the width of each narrow column of a table.
    static constexpr qreal kParagraphGap = 4;
    static constexpr qreal kCutAbove = 6;
    static constexpr qreal kCutHeight = 12;
    static constexpr qreal kCutBelow = 10;
    static constexpr qreal kGroupBelow = 6;
    static constexpr qreal kNarrowColumn = 78;
    qreal dots(qreal points) const { return points * dotsPerPoint_; }

    // A paragraph laid out: one layout, or one for each cell of a row.
    struct Block {
        std::vector<std::unique_ptr<QTextLayout>> cells;
        qreal height = 0;
        bool row = false;
    };

    void printSlip(const Slip& slip, bool groupBegins)
    {
        std::vector<Block> blocks;
        qreal height = dots(kCutAbove + kCutHeight + kCutBelow);
        for (const SlipParagraph& p : slip.paragraphs) {
            if (!blocks.empty()) height += dots(kParagraphGap);
            blocks.push_back(layOut(p));
            height += blocks.back().height;
        }
        // A group's heading stays with the group's first slip.
        std::unique_ptr<QTextLayout> heading;
        if (groupBegins && !slip.group.isEmpty()) {
            heading = layOutText(slip.group, group_, width_);
            height += heading->boundingRect().height() + dots(kGroupBelow);
        }
        groupText_ = slip.group;
        if (y_ > 0 && y_ + height > height_) newPage(!groupBegins);
        if (heading) printGroupHeading(*heading);
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i > 0) y_ += dots(kParagraphGap);
            printBlock(blocks[i]);
        }
        printCut();
    }

    // A row is printed whole; the lines of a paragraph one by one, a slip taller than a page going on over it.
    void printBlock(const Block& block)
    {
        if (block.row) {
            if (y_ > 0 && y_ + block.height > height_) newPage(true);
            qreal x = 0;
            for (size_t c = 0; c < block.cells.size(); ++c) {
                const QTextLayout& cell = *block.cells[c];
                cell.draw(&painter_, QPointF(x, y_));
                x += c == 0 ? firstColumnWidth(block.cells.size()) : dots(kNarrowColumn);
            }
            y_ += block.height;
            return;
        }
        const QTextLayout& layout = *block.cells.front();
        for (int n = 0; n < layout.lineCount(); ++n) {
            const QTextLine line = layout.lineAt(n);
            if (y_ > 0 && y_ + line.height() > height_) newPage(true);
            line.draw(&painter_, QPointF(0, y_ - line.y()));
            y_ += line.height();
        }
    }

    qreal firstColumnWidth(size_t cells) const { return width_ - static_cast<qreal>(cells - 1) * dots(kNarrowColumn); }

    Block layOut(const SlipParagraph& paragraph) const
    {
        Block block;
        if (paragraph.style == SlipParagraph::Style::Row || paragraph.style == SlipParagraph::Style::RowTitles) {
            const QFont& font = paragraph.style == SlipParagraph::Style::Row ? plain_ : titles_;
            const QStringList cells = paragraph.text.split(QLatin1Char('\t'));
            for (qsizetype c = 0; c < cells.size(); ++c) {
                // The first cell leaves room between it and the next column.
                const qreal width =
                    c == 0 ? firstColumnWidth(static_cast<size_t>(cells.size())) - dots(6) : dots(kNarrowColumn);
                block.cells.push_back(layOutText(cells[c], font, width));
                block.height = std::max(block.height, block.cells.back()->boundingRect().height());
            }
            block.row = true;
            return block;
        }
        block.cells.push_back(
            layOutText(paragraph.text, paragraph.style == SlipParagraph::Style::Heading ? heading_ : plain_, width_));
        block.height = block.cells.back()->boundingRect().height();
        return block;
    }

    std::unique_ptr<QTextLayout> layOutText(const QString& text, const QFont& font, qreal width) const
    {
        auto layout = std::make_unique<QTextLayout>(text, font, painter_.device());
        layout->setCacheEnabled(true); // drawn once right after: shaped once
        layout->beginLayout();
        for (qreal y = 0;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        return layout;
    }

    void printGroupHeading(const QTextLayout& heading)
    {
        heading.draw(&painter_, QPointF(0, y_));
        y_ += heading.boundingRect().height() + dots(kGroupBelow);
    }

    // Scissors and a dashed grey line across the page; the page's end cuts there anyway.
    void printCut()
    {
        const qreal top = y_ + dots(kCutAbove);
        y_ = top + dots(kCutHeight + kCutBelow);
        if (top + dots(kCutHeight) > height_) return;
        painter_.save();
        painter_.setPen(Qt::gray);
        painter_.setFont(cutFont_);
        const QRectF scissors(0, top, dots(kCutHeight * 1.5), dots(kCutHeight));
        painter_.drawText(scissors, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("✂"));
        QPen dashes(Qt::gray, dots(0.5));
        dashes.setDashPattern({8, 6}); // in widths of the pen: dashes of 4 points
        painter_.setPen(dashes);
        const qreal middle = top + dots(kCutHeight) / 2;
        painter_.drawLine(QPointF(scissors.right(), middle), QPointF(width_, middle));
        painter_.restore();
    }

    // A page that the group goes on over begins with its heading again.
    void newPage(bool groupContinues)
    {
        printer_.newPage();
        y_ = 0;
        if (groupContinues && !groupText_.isEmpty())
            printGroupHeading(*layOutText(groupText_ + QStringLiteral(" (pokračování)"), group_, width_));
    }

    QPagedPaintDevice& printer_;
    const qreal dotsPerPoint_;
    QPainter painter_;
    QFont plain_, heading_, titles_, group_, cutFont_;
    QString groupText_;
    qreal width_ = 0, height_ = 0, y_ = 0;
};

void preview(const QString& title, QWidget* parent, const PrintJob& job)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(kPage);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&job](QPrinter* target) {
        const BusyCursor busy;
        target->setPageLayout(kPage);
        job(*target);
    });
    preview.exec();
}

void toPdf(const QString& fileName, const PrintJob& job)
{
    // A PDF writer says nothing of a file it could not write whole: the document is made in memory and written
    // as one file that takes the place of the old one only when it is whole (a full disk leaves the old file).
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageLayout(kPage);
        job(writer);
    }
    writeWholeFile(fileName, pdf.data());
}

} // namespace

void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent)
{
    preview(title, parent, [&document](QPagedPaintDevice& printer) { document.print(&printer); });
}

void previewSlips(const std::vector<Slip>& slips, const QString& title, QWidget* parent)
{
    preview(title, parent, [&slips](QPagedPaintDevice& printer) { SlipPrinter(printer).print(slips); });
}

void previewSheets(const SheetJob& job, const QString& title, QWidget* parent)
{
    preview(title, parent, [&job](QPagedPaintDevice& printer) {
        setSheetPage(printer);
        job(printer);
    });
}

bool writeSheetsPdf(const SheetJob& job, const QString& fileName)
{
    bool finished = true;
    toPdf(fileName, [&](QPagedPaintDevice& printer) {
        setSheetPage(printer);
        finished = job(printer);
    });
    if (!finished) QFile::remove(fileName);
    return finished;
}

void writePdf(const QTextDocument& document, const QString& fileName)
{
    toPdf(fileName, [&document](QPagedPaintDevice& printer) { document.print(&printer); });
}

void writePdf(const std::vector<Slip>& slips, const QString& fileName)
{
    toPdf(fileName, [&slips](QPagedPaintDevice& printer) { SlipPrinter(printer).print(slips); });
}
