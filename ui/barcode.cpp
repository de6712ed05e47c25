/*
 * Checks a code against a symbology, encodes it with zint into bars measured in modules, places it
 * on whole device dots and paints it. encodeBarcode runs barcodeProblem first and throws its text,
 * so a caller can call barcodeProblem alone to warn ahead of time. placeBarcode turns the module
 * counts into a dot size and a rectangle. paintBarcode draws only what placeBarcode placed, and it
 * draws nothing when the module came out as zero.
 */
#include "ui/barcode.h"

#include "data/base/errors.h"

#include <QPainter>
#include <cmath>
#include <memory>
#include <zint.h>

namespace {

// Lets unique_ptr free the zint symbol on every path out of encodeBarcode, including the throws
// made after it was created.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool code39Character(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || QStringView(u"-. $/+%").contains(c);
}

} // namespace

QString barcodeProblem(CodeSymbology symbology, const QString& code)
{
    if (code.isEmpty()) return QStringLiteral("Prázdný kód nelze vytisknout jako čárový kód.");
    if (symbology == CodeSymbology::Code39) {
        if (!std::all_of(code.begin(), code.end(), code39Character))
            return QStringLiteral("Kód \"%1\" nelze zapsat v Code 39: ten nese jen číslice, velká písmena bez "
                                  "diakritiky, mezeru a znaky - . $ / + %. Zvolte Code 128.")
                .arg(code);
        return {};
    }
    // Code 128 is limited here to printable ASCII, space through tilde; accented and control
    // characters are refused before zint sees them.
    if (!std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u' ' && c <= u'~'; }))
        return QStringLiteral("Kód \"%1\" nelze zapsat v Code 128: čárový kód nese jen číslice, písmena bez "
                              "diakritiky, mezeru a běžné znaky.")
            .arg(code);
    return {};
}

Barcode encodeBarcode(CodeSymbology symbology, const QString& code)
{
    if (const QString problem = barcodeProblem(symbology, code); !problem.isEmpty()) throw AppError(problem);
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) throw AppError(QStringLiteral("Na čárový kód nezbývá paměť."));
    symbol->symbology = symbology == CodeSymbology::Code39 ? BARCODE_CODE39 : BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    symbol->scale = 0.5f; // the vector's unit is then one module
    // The height matters little, because placeBarcode stretches the bars to the area's height and
    // only each bar's x and width are kept.
    symbol->height = 1;
    // Both checks above admit only ASCII, so toLatin1 loses no character and DATA_MODE passes the
    // bytes to zint unchanged.
    const QByteArray bytes = code.toLatin1();
    // Only results at or above ZINT_ERROR count as failure; a zint warning still yields a barcode.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          static_cast<int>(bytes.size()), 0) >= ZINT_ERROR)
        throw AppError(
            QStringLiteral("Kód \"%1\" nelze zapsat čárovým kódem: %2").arg(code, QString::fromLatin1(symbol->errtxt)));
    Barcode barcode;
    // With scale 0.5 one vector unit is one module, so the symbol's width and each rectangle's x
    // and width are all in modules.
    barcode.modules = symbol->width;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        barcode.bars.push_back({r->x, r->width});
    return barcode;
}

PlacedBarcode placeBarcode(Barcode barcode, const QRectF& area, double largestModule)
{
    PlacedBarcode placed;
    // For example, a 67-module symbol with 10 quiet modules on each side needs 87 modules; in an
    // area 300 dots wide, floor(300/87) is 3, so with largestModule 4 each module is 3 dots and
    // the bars span 201 dots.
    const double modules = barcode.modules + 2 * kQuietZone;
    placed.module = std::min(std::floor(area.width() / modules), std::floor(largestModule));
    // A module under one dot cannot be printed, so 0 marks the barcode as unplaced, and the width
    // below becomes 0 too.
    if (placed.module < 1) placed.module = 0;
    const double width = barcode.modules * placed.module;
    // On whole dots, so that every bar's edges fall between the device's dots.
    const double left = std::round(area.center().x() - width / 2);
    // The top is rounded and the height floored, so the bars start on a dot and stay within the
    // area.
    placed.bars = QRectF(left, std::round(area.top()), width, std::floor(area.height()));
    placed.barcode = std::move(barcode);
    return placed;
}

void paintBarcode(QPainter& painter, const PlacedBarcode& placed)
{
    // A zero module means placeBarcode found no room, and nothing is drawn.
    if (placed.module <= 0) return;
    for (const Barcode::Bar& bar : placed.barcode.bars)
        painter.fillRect(QRectF(placed.bars.left() + bar.x * placed.module, placed.bars.top(),
                                bar.width * placed.module, placed.bars.height()),
                         Qt::black);
}
