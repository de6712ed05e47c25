#pragma once
// Registers on paper: a table of one line per item under the register's title and period, on numbered pages
// ("Strana 2 z 5"), each page closed by the sum of its amounts, the sum carried over from the pages before it
// and the running total. Painted on any paged device (preview, printer, PDF) with the program's page layout.
#include "ui/printing.h"

#include <QString>
#include <QStringList>
#include <vector>

struct RegisterColumn {
    QString title;
    int share = 1; // of the page's width, against the other columns' shares
    bool right = false;
};

struct RegisterDocument {
    QString title;  // "Přírůstkový seznam"
    QString period; // "1. 1. 2026 – 31. 12. 2026"
    std::vector<RegisterColumn> columns;
    std::vector<QStringList> rows; // a cell for each column
    std::vector<double> amounts;   // one for each row: summed on each page
};

// The lines a page holds, as the register is laid out on the device.
int registerLinesPerPage(QPagedPaintDevice& device);
// The job that paints the register; it always runs to its end.
SheetJob registerJob(const RegisterDocument& document);
// An amount as the registers print it: "1 234,50".
QString registerAmount(double amount);
