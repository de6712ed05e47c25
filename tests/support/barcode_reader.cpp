#include "support/barcode_reader.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Pixels per inch of the rendered pages: a module of 0.25 mm is two of them, as a cheap scanner sees it.
constexpr int kResolution = 200;

// The tool's standard output; a tool that fails or runs too long fails the test.
std::optional<QString> run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        QTest::qFail(qPrintable(QStringLiteral("%1 failed: %2 %3")
                                    .arg(program, tool.errorString(), QString::fromUtf8(tool.readAllStandardError()))),
                     __FILE__, __LINE__);
        return std::nullopt;
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

int pdfPageCount(const QString& pdf)
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const auto info = run(QStringLiteral("pdfinfo"), {pdf});
    return info ? pages.match(*info).captured(1).toInt() : 0;
}

QList<QStringList> codesOnPages(const QString& pdf, const LabelSheet& sheet, double offsetX, double offsetY)
{
    QTemporaryDir dir;
    // Grey maps without compression, for the renderer and the reader alike: the quickest to write and read.
    if (!run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kResolution), QStringLiteral("-gray"),
                                          pdf, dir.filePath(QStringLiteral("page"))}))
        return {};
    QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    // pdftoppm numbers the pages with as many digits as the last one has: by name they come in order.
    QList<QStringList> codes;
    const double dots = kResolution / 25.4;
    for (const QString& page : pages) {
        const QImage image(dir.filePath(page));
        QStringList crops;
        for (int position = 0; position < sheet.perPage(); ++position) {
            const QRectF mm = sheet.label(position).translated(offsetX, offsetY);
            const QRect place = QRectF(mm.left() * dots, mm.top() * dots, mm.width() * dots, mm.height() * dots)
                                    .toAlignedRect()
                                    .intersected(image.rect());
            const QString crop =
                dir.filePath(QStringLiteral("%1-%2.pgm").arg(page.chopped(4)).arg(position, 3, 10, QLatin1Char('0')));
            // A white border around the label, as the quiet zone beyond its edge would be on the sheet.
            QImage label(place.size() + QSize(40, 40), QImage::Format_Grayscale8);
            label.fill(Qt::white);
            QPainter(&label).drawImage(QPoint(20, 20), image, place);
            label.save(crop);
            crops << crop;
        }
        // (Without -noscale, zxing-cpp 1.4 trips over its own assertion when it finds tall bars once more in the
        // image scaled down; the labels are read at their size anyway.)
        const auto read =
            run(QStringLiteral("ZXingReader"), QStringList{QStringLiteral("-noscale"), QStringLiteral("-1")} + crops);
        if (!read) return {};
        // One line for each file: "file Format "text"" or "file None".
        QStringList onPage;
        for (const QString& crop : crops) {
            const QRegularExpression line(
                QStringLiteral("^%1 (\\S+)(?: \"(.*)\")?$").arg(QRegularExpression::escape(crop)),
                QRegularExpression::MultilineOption);
            const QRegularExpressionMatch m = line.match(*read);
            onPage << (m.hasMatch() && m.captured(1) != QLatin1String("None") ? m.captured(2) : QString());
        }
        codes << onPage;
    }
    return codes;
}
