#pragma once
// Printing of the program's documents: a print preview from which the user prints, and PDF files. One page
// layout for all of them (A4, margins of 15 mm).
#include <QString>
#include <functional>
#include <vector>

class QPrinter;
class QTextDocument;
class QWidget;

// A paragraph of a slip: wrapped to the width of the page, in the plain or the heading font.
struct SlipParagraph {
    QString text;
    bool heading = false;
};
// A short text handed out on paper: printed whole on a page where it fits, with a line to cut along below it.
using Slip = std::vector<SlipParagraph>;

// Shows the document in a modal print preview titled `title`; its print button opens the print dialog.
void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent);
// Slips one after another, several to a page; a slip that does not fit on what is left of a page begins the
// next one, a slip taller than a page goes on over the next.
void previewSlips(const std::vector<Slip>& slips, const QString& title, QWidget* parent);

// Sheets painted whole by the job, from the paper's edge (labels, cards), on A4 without margins: the job draws
// every page itself and answers whether it ran to its end (false: the user cancelled it).
using SheetJob = std::function<bool(QPrinter&)>;
void previewSheets(const SheetJob& job, const QString& title, QWidget* parent);
// Returns false when the job was cancelled: no file is left then. Raises FileError as writePdf does.
bool writeSheetsPdf(const SheetJob& job, const QString& fileName);

// Write to a PDF file. Raise FileError when the file cannot be written.
void writePdf(const QTextDocument& document, const QString& fileName);
void writePdf(const std::vector<Slip>& slips, const QString& fileName);
