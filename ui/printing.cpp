#include "ui/printing.h"

#include "data/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace {

void printOn(const QTextDocument& document, QPrinter& printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
    document.print(&printer);
}

} // namespace

void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* target) { printOn(document, *target); });
    preview.exec();
}

void writePdf(const QTextDocument& document, const QString& fileName)
{
    // The printer says nothing of a file it could not write; what is on the disk afterwards tells.
    const FileError failed(QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(fileName));
    QFile::remove(fileName);
    if (QFileInfo::exists(fileName)) throw failed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printOn(document, printer);
    if (QFileInfo(fileName).size() == 0) throw failed;
}
