#include "ui/printing.h"

#include "data/base/errors.h"
#include "ui/busy_cursor.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <memory>

namespace {

const QPageLayout kPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                        QPageLayout::Millimeter);

// Sheets of labels and cards are laid out from the paper's edge.
const QPageLayout kSheet(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                         QPageLayout::Millimeter);

void setSheetPage(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(kSheet);
}

// Prints on the printer it is given, whose page layout is set.
using PrintJob = std::function<void(QPrinter&)>;

// The slips, each laid out when it comes, for the printer's resolution: a sheet of thousands of slips is never
// held laid out whole. Lengths are in the printer's dots.
class SlipPrinter {
  public:
    explicit SlipPrinter(QPrinter& printer) : printer_(printer), dotsPerPoint_(printer.resolution() / 72.0)
    {
        plain_.setPointSize(10);
        // Latin letters mapped one by one to the font's glyphs, without kerning: a sheet of thousands of slips
        // costs a quarter less, and the slips read the same.
        plain_.setStyleStrategy(QFont::PreferNoShaping);
        plain_.setKerning(false);
        heading_ = plain_;
        heading_.setPointSize(11);
        heading_.setBold(true);
        cutFont_ = plain_;
        cutFont_.setPointSize(11);
    }

    void print(const std::vector<Slip>& slips)
    {
        if (!painter_.begin(&printer_)) return; // nothing is written, and the caller sees that
        const QRectF page = printer_.pageRect(QPrinter::DevicePixel);
        width_ = page.width();
        height_ = page.height();
        for (const Slip& slip : slips)
            printSlip(slip);
        painter_.end();
    }

  private:
    // In points: the space below each paragraph but the last, and the cut line's band below the slip.
    static constexpr qreal kParagraphGap = 4;
    static constexpr qreal kCutAbove = 6;
    static constexpr qreal kCutHeight = 12;
    static constexpr qreal kCutBelow = 10;
    qreal dots(qreal points) const { return points * dotsPerPoint_; }

    void printSlip(const Slip& slip)
    {
        std::vector<std::unique_ptr<QTextLayout>> paragraphs;
        qreal height = dots(kCutAbove + kCutHeight + kCutBelow);
        for (const SlipParagraph& p : slip) {
            if (!paragraphs.empty()) height += dots(kParagraphGap);
            paragraphs.push_back(layOut(p));
            height += paragraphs.back()->boundingRect().height();
        }
        if (y_ > 0 && y_ + height > height_) newPage();
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            if (i > 0) y_ += dots(kParagraphGap);
            const QTextLayout& layout = *paragraphs[i];
            for (int n = 0; n < layout.lineCount(); ++n) {
                const QTextLine line = layout.lineAt(n);
                if (y_ > 0 && y_ + line.height() > height_) newPage(); // a slip taller than a page goes on
                line.draw(&painter_, QPointF(0, y_ - line.y()));
                y_ += line.height();
            }
        }
        printCut();
    }

    std::unique_ptr<QTextLayout> layOut(const SlipParagraph& paragraph) const
    {
        auto layout =
            std::make_unique<QTextLayout>(paragraph.text, paragraph.heading ? heading_ : plain_, painter_.device());
        layout->setCacheEnabled(true); // drawn once right after: shaped once
        layout->beginLayout();
        for (qreal y = 0;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width_);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        return layout;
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

    void newPage()
    {
        printer_.newPage();
        y_ = 0;
    }

    QPrinter& printer_;
    const qreal dotsPerPoint_;
    QPainter painter_;
    QFont plain_, heading_, cutFont_;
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
    // The printer says nothing of a file it could not write; what is on the disk afterwards tells.
    const FileError failed(QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(fileName));
    QFile::remove(fileName);
    if (QFileInfo::exists(fileName)) throw failed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageLayout(kPage);
    job(printer);
    if (QFileInfo(fileName).size() == 0) throw failed;
}

} // namespace

void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent)
{
    preview(title, parent, [&document](QPrinter& printer) { document.print(&printer); });
}

void previewSlips(const std::vector<Slip>& slips, const QString& title, QWidget* parent)
{
    preview(title, parent, [&slips](QPrinter& printer) { SlipPrinter(printer).print(slips); });
}

void previewSheets(const SheetJob& job, const QString& title, QWidget* parent)
{
    preview(title, parent, [&job](QPrinter& printer) {
        setSheetPage(printer);
        job(printer);
    });
}

bool writeSheetsPdf(const SheetJob& job, const QString& fileName)
{
    bool finished = true;
    toPdf(fileName, [&](QPrinter& printer) {
        setSheetPage(printer);
        finished = job(printer);
    });
    if (!finished) QFile::remove(fileName);
    return finished;
}

void writePdf(const QTextDocument& document, const QString& fileName)
{
    toPdf(fileName, [&document](QPrinter& printer) { document.print(&printer); });
}

void writePdf(const std::vector<Slip>& slips, const QString& fileName)
{
    toPdf(fileName, [&slips](QPrinter& printer) { SlipPrinter(printer).print(slips); });
}
