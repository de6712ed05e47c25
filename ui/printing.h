#pragma once
// Printing of the program's documents: a print preview from which the user prints, and PDF files. One page
// layout for all of them (A4, margins of 15 mm).
class QString;
class QTextDocument;
class QWidget;

// Shows the document in a modal print preview titled `title`; its print button opens the print dialog.
void previewDocument(const QTextDocument& document, const QString& title, QWidget* parent);

// Writes the document to a PDF file. Raises FileError when the file cannot be written.
void writePdf(const QTextDocument& document, const QString& fileName);
