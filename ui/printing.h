#pragma once
// Printing of the program's documents: a print preview from which the user prints, and PDF files. One page
// layout for all of them (A4, margins of 15 mm).
#include <vector>

class QString;
class QTextDocument;
class QWidget;

// Lays the document out at the printable width of the page and returns where its pages begin (in the
// document's own units) when each of its parts, given by the number of the block it starts with, must stay
// whole on one page; a part taller than a page is cut. The document is printed by these cuts from then on.
std::vector<double> layOutInParts(QTextDocument& document, const std::vector<int>& partStarts);

// Shows the document in a modal print preview titled `title`; its print button opens the print dialog.
// `pageTops` are the cuts of layOutInParts; without them the document flows from page to page.
void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent,
                     const std::vector<double>& pageTops = {});

// Writes the document to a PDF file. Raises FileError when the file cannot be written.
void writePdf(const QTextDocument& document, const QString& fileName, const std::vector<double>& pageTops = {});
