#pragma once
// Printing of the program's documents: a print preview from which the user prints, and PDF files. One page
// layout for all of them (A4, margins of 15 mm).
#include <QString>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;
class QWidget;

// A paragraph of a slip: wrapped to the width of the page, in the plain or the heading font; or a row of a table,
// its cells separated by tabs, the first taking the room that the others (each a narrow column) leave.
struct SlipParagraph {
    enum class Style { Plain, Heading, Row, RowTitles };
    QString text;
    Style style = Style::Plain;
};
// A short text handed out on paper: printed whole on a page where it fits, with a line to cut along below it.
// Slips of one group (a class) follow each other under the group's heading, which is printed where the group
// begins and again at the top of each page that it continues on.
struct Slip {
    QString group;
    std::vector<SlipParagraph> paragraphs;
};

// Shows the document in a modal print preview titled `title`; its print button opens the print dialog.
void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent);
// Slips one after another, several to a page; a slip that does not fit on what is left of a page begins the
// next one, a slip taller than a page goes on over the next. A group's heading is never left alone at the foot
// of a page.
void previewSlips(const std::vector<Slip>& slips, const QString& title, QWidget* parent);

// Sheets painted whole by the job, from the paper's edge (labels, cards), on A4 without margins: the job draws
// every page itself and answers whether it ran to its end (false: the user cancelled it).
using SheetJob = std::function<bool(QPagedPaintDevice&)>;
void previewSheets(const SheetJob& job, const QString& title, QWidget* parent);
// Returns false when the job was cancelled: no file is left then. Raises FileError as writePdf does.
bool writeSheetsPdf(const SheetJob& job, const QString& fileName);

// Write to a PDF file. Raise FileError when the file cannot be written.
void writePdf(const QTextDocument& document, const QString& fileName);
void writePdf(const std::vector<Slip>& slips, const QString& fileName);
