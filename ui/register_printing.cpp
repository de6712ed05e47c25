/*
 * Paints a register as a paged table on any paged device. layoutOn works out the printable
 * rectangle, the fonts, the line height and how many rows fit on a page from the device's
 * resolution. Both registerLinesPerPage and the job built by registerJob call it, so the count a
 * caller plans with matches what is painted. The job splits the rows into pages of that many and
 * paints on each the title, page number, period, column titles and its rows, then three sum lines
 * that carry the running total from page to page.
 */
#include "ui/register_printing.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {

constexpr qreal kMarginMm = 15;

struct Layout {
    QRectF page; // within the margins, in the device's dots
    QFont plain, bold, title;
    qreal line = 0;
    int linesPerPage = 0;
};

Layout layoutOn(QPagedPaintDevice& device)
{
    Layout l;
    // Dots per millimetre from the horizontal resolution, used for all four margins; at 600 dpi a
    // 15 mm margin is about 354 dots.
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;
    const qreal width = device.width(), height = device.height();
    const qreal margin = kMarginMm * dotsPerMm;
    l.page = QRectF(margin, margin, width - 2 * margin, height - 2 * margin);
    l.plain.setFamily(QStringLiteral("DejaVu Sans"));
    l.plain.setPointSizeF(8.5);
    l.bold = l.plain;
    l.bold.setBold(true);
    l.title = l.bold;
    l.title.setPointSizeF(13);
    // Rows, column titles, the period and the sum lines all take this one height: the plain font's
    // height plus about a third.
    l.line = QFontMetricsF(l.plain, &device).height() * 1.35;
    // Must match the band the job paints, the title row at 1.6 title-font heights plus the
    // period's line. For example, a usable height of 4000 dots, a title block of 150 and lines of
    // 50 give (4000 - 150 - 250) / 50 = 72 rows; the floor of one keeps the job's division by
    // perPage from seeing zero.
    const qreal titleHeight = QFontMetricsF(l.title, &device).height() * 1.6 + l.line;
    // The title block, the column titles, the rows and three lines of sums.
    l.linesPerPage = std::max(1, static_cast<int>((l.page.height() - titleHeight - l.line * 5) / l.line));
    return l;
}

} // namespace

QString registerAmount(double amount)
{
    // Uses the default locale, so the separators follow the system's settings; there are always
    // two decimals.
    return QLocale().toString(amount, 'f', 2);
}

int registerLinesPerPage(QPagedPaintDevice& device)
{
    return layoutOn(device).linesPerPage;
}

SheetJob registerJob(const RegisterDocument& doc)
{
    // The lambda holds doc by reference, so the document must outlive every run of the job.
    return [&doc](QPagedPaintDevice& device) {
        const Layout l = layoutOn(device);
        QPainter painter(&device);
        const size_t perPage = static_cast<size_t>(l.linesPerPage);
        // Pages are rounded up, with at least one, so an empty register still prints its headings
        // and zero sums; 145 rows at 72 per page give (145 + 71) / 72 = 3 pages.
        const size_t pages = std::max<size_t>(1, (doc.rows.size() + perPage - 1) / perPage);
        int shares = 0;
        for (const RegisterColumn& c : doc.columns)
            shares += c.share;
        // Each column gets its share of the page width against the sum of shares, less a small gap
        // so neighbouring texts stay apart; shares 1, 3 and 1 on 5000 dots give widths of 1000,
        // 3000 and 1000.
        const qreal gap = l.line * 0.3;
        std::vector<QRectF> cells; // of one line at y = 0
        qreal x = l.page.left();
        for (const RegisterColumn& c : doc.columns) {
            const qreal w = l.page.width() * c.share / shares;
            cells.emplace_back(x, 0, w - gap, l.line);
            x += w;
        }
        const auto paintLine = [&](qreal y, const QStringList& cellsText, const QFont& font) {
            painter.setFont(font);
            const QFontMetricsF metrics(font, &device);
            // Stops at whichever of the columns or the row's texts runs out first, so a short row
            // leaves blank cells and surplus texts are dropped; each text is elided to its cell's
            // width.
            for (size_t i = 0; i < cells.size() && i < static_cast<size_t>(cellsText.size()); ++i) {
                const QRectF cell = cells[i].translated(0, y);
                const QString text =
                    metrics.elidedText(cellsText[static_cast<qsizetype>(i)], Qt::ElideRight, cell.width());
                painter.drawText(cell, Qt::AlignVCenter | (doc.columns[i].right ? Qt::AlignRight : Qt::AlignLeft),
                                 text);
            }
        };
        // Sum of all earlier pages; it is increased only after the transfer line is painted, so
        // that line shows the earlier pages alone.
        double carried = 0;
        for (size_t page = 0; page < pages; ++page) {
            if (page > 0) device.newPage();
            qreal y = l.page.top();
            painter.setFont(l.title);
            // The same figure layoutOn reserved for the title row; the title on the left and the
            // page number on the right share this band.
            const qreal titleHeight = QFontMetricsF(l.title, &device).height() * 1.6;
            painter.drawText(QRectF(l.page.left(), y, l.page.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop,
                             doc.title);
            painter.setFont(l.plain);
            painter.drawText(QRectF(l.page.left(), y, l.page.width(), titleHeight), Qt::AlignRight | Qt::AlignTop,
                             QStringLiteral("Strana %1 z %2").arg(page + 1).arg(pages));
            y += titleHeight;
            painter.drawText(QRectF(l.page.left(), y, l.page.width(), l.line), Qt::AlignLeft | Qt::AlignVCenter,
                             doc.period);
            y += l.line;
            QStringList titles;
            for (const RegisterColumn& c : doc.columns)
                titles << c.title;
            paintLine(y, titles, l.bold);
            y += l.line;
            painter.drawLine(QPointF(l.page.left(), y), QPointF(l.page.right(), y));
            double pageSum = 0;
            // Page p takes rows from p * perPage up to the next page's first, clipped to the row
            // count on the last page.
            const size_t first = page * perPage, last = std::min(doc.rows.size(), first + perPage);
            for (size_t r = first; r < last; ++r) {
                paintLine(y, doc.rows[r], l.plain);
                // A row without an amount counts as zero.
                pageSum += r < doc.amounts.size() ? doc.amounts[r] : 0;
                y += l.line;
            }
            painter.drawLine(QPointF(l.page.left(), y), QPointF(l.page.right(), y));
            const auto sumLine = [&](const QString& label, double amount, const QFont& font) {
                painter.setFont(font);
                painter.drawText(QRectF(l.page.left(), y, l.page.width(), l.line), Qt::AlignRight | Qt::AlignVCenter,
                                 label + QStringLiteral(": ") + registerAmount(amount) + QStringLiteral(" Kč"));
                y += l.line;
            };
            sumLine(QStringLiteral("Součet strany"), pageSum, l.bold);
            sumLine(QStringLiteral("Převod z předchozích stran"), carried, l.plain);
            carried += pageSum;
            sumLine(QStringLiteral("Celkem"), carried, l.bold);
        }
        return true;
    };
}
