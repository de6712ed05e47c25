#pragma once
// Barcodes of the codes, encoded by zint (Code 128 or Code 39) and painted as its bars, each an exact number of
// the device's dots wide: on a printer every module gets the same ink whatever its resolution.
#include "data/school/label_sheets.h"

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

// A barcode as zint encodes it: the bars, in modules (the width of the narrowest bar).
struct Barcode {
    struct Bar {
        float x;
        float width;
    };
    int modules = 0; // the symbol's width, without its quiet zones
    std::vector<Bar> bars;
};

// The light space that a scanner needs on either side of the bars, in modules.
inline constexpr int kQuietZone = 10;

// Why the code cannot be printed in the symbology, in Czech (Code 39 carries digits, capital letters without
// diacritics and "-. $/+%"; Code 128 the printable ASCII characters); empty when it can.
QString barcodeProblem(CodeSymbology symbology, const QString& code);
// Raises AppError with barcodeProblem's text, or with zint's own when zint refuses the code.
Barcode encodeBarcode(CodeSymbology symbology, const QString& code);

// Where a barcode goes on the page, in the device's dots.
struct PlacedBarcode {
    Barcode barcode;
    QRectF bars;       // the bars only; the quiet zones lie beside them
    double module = 0; // a whole number of dots
    QRectF withQuietZones() const { return bars.adjusted(-kQuietZone * module, 0, kQuietZone * module, 0); }
};

// The barcode centred in `area` with its quiet zones: the widest module of whole dots that fits, at most
// `largestModule` dots; none (module 0) when not even one dot a module fits.
PlacedBarcode placeBarcode(Barcode barcode, const QRectF& area, double largestModule);
void paintBarcode(QPainter& painter, const PlacedBarcode& placed);
