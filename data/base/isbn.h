#pragma once
// ISBNs as a book carries them: ISBN-10 (its check digit may be X) or ISBN-13 (978 or 979 first), with
// hyphens and spaces as printed. Kept as the 13 digits, which the book's barcode holds too.
#include <QString>
#include <QStringList>
#include <optional>

// The 13 digits of a valid ISBN (an ISBN-10 given its ISBN-13 form); nothing when the text is none.
std::optional<QString> isbn13(const QString& typed);

// Why the text is no ISBN (Czech), empty when it is one.
QString isbnProblem(const QString& typed);

// What catalogues, MARC records and scanners give:
// The digits of the first ISBN in a text ("978-80-00-05432-1", "80-7252-009-1 (brož.)", "isbn 8072520091"),
// a final x as X; empty when the text starts with no ISBN of 10 or 13 characters.
QString isbnDigits(const QString& text);
// Whether the digits are an ISBN-10 or ISBN-13 whose check digit is right.
bool isbnValid(const QString& digits);
// The ISBN-13 of valid digits (an ISBN-10 in its 978 form), as media keep it; empty for digits that are no ISBN.
QString isbn13Of(const QString& digits);
// The valid ISBN and its other form, as a catalogue may hold either: an ISBN-10 and its ISBN-13 (978), or an
// ISBN-13 of 978 and its ISBN-10. Empty for digits that are no valid ISBN.
QStringList isbnForms(const QString& digits);
