#pragma once
// Printed labels read back as a scanner would read them: the pages of a PDF rendered by poppler's pdftoppm,
// each label's place cut out of the page, and the barcode in it read by zxing-cpp's ZXingReader.
#include "data/school/label_sheets.h"

#include <QList>
#include <QString>
#include <QStringList>

// The codes read from each page of the PDF, one for every position of the sheet in its order (empty where no
// barcode reads). A failure of the tools fails the running test and gives nothing.
QList<QStringList> codesOnPages(const QString& pdf, const LabelSheet& sheet, double offsetX = 0, double offsetY = 0);
// The pages of a PDF as pdfinfo counts them.
int pdfPageCount(const QString& pdf);
