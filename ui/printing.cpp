#include "ui/printing.h"

#include "data/errors.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QPageLayout kPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                        QPageLayout::Millimeter);

// Paints the pages one by one from the document's layout, each from its top to the next one's.
void printByCuts(const QTextDocument& document, QPrinter& printer, const std::vector<double>& tops)
{
    QPainter painter;
    if (!painter.begin(&printer)) return; // nothing is written, and the caller sees that
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const qreal width = document.pageSize().width();
    const qreal scale = page.width() / width;
    const qreal end = document.documentLayout()->documentSize().height();
    for (size_t i = 0; i < tops.size(); ++i) {
        if (i > 0) printer.newPage();
        const qreal bottom = i + 1 < tops.size() ? tops[i + 1] : end;
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -tops[i]);
        painter.setClipRect(QRectF(0, tops[i], width, bottom - tops[i]));
        // The layout draws a block that only touches the clip's edge; the file would hold its text unseen.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, tops[i] + 0.01, width, bottom - tops[i] - 0.02);
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

void printOn(const QTextDocument& document, QPrinter& printer, const std::vector<double>& tops)
{
    printer.setPageLayout(kPage);
    if (tops.empty())
        document.print(&printer);
    else
        printByCuts(document, printer, tops);
}

} // namespace

std::vector<double> layOutInParts(QTextDocument& document, const std::vector<int>& partStarts)
{
    // Laid out as on the screen, at the paper's size in the screen's pixels; printing scales it to the printer.
    const QRectF paper = kPage.paintRect(QPageLayout::Point);
    const qreal pixelsPerPoint = QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
    const qreal pageHeight = paper.height() * pixelsPerPoint;
    document.setPageSize(QSizeF(paper.width() * pixelsPerPoint, 1e9));
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->documentSize();

    std::vector<double> tops = {0};
    const qreal end = layout->documentSize().height();
    for (size_t i = 0; i < partStarts.size(); ++i) {
        const qreal top = layout->blockBoundingRect(document.findBlockByNumber(partStarts[i])).top();
        const qreal bottom = i + 1 < partStarts.size()
                                 ? layout->blockBoundingRect(document.findBlockByNumber(partStarts[i + 1])).top()
                                 : end;
        // A part that does not fit below the page's top begins a page; one taller than a page is cut.
        if (top > tops.back() && bottom - tops.back() > pageHeight) tops.push_back(top);
        while (bottom - tops.back() > pageHeight)
            tops.push_back(tops.back() + pageHeight);
    }
    return tops;
}

void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent,
                     const std::vector<double>& pageTops)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document, &pageTops](QPrinter* target) { printOn(document, *target, pageTops); });
    preview.exec();
}

void writePdf(const QTextDocument& document, const QString& fileName, const std::vector<double>& pageTops)
{
    // The printer says nothing of a file it could not write; what is on the disk afterwards tells.
    const FileError failed(QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(fileName));
    QFile::remove(fileName);
    if (QFileInfo::exists(fileName)) throw failed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printOn(document, printer, pageTops);
    if (QFileInfo(fileName).size() == 0) throw failed;
}
