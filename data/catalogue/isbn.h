#pragma once
// ISBNs as catalogues, MARC records and scanners give them: ISBN-10 or ISBN-13, with hyphens or spaces, kept
// as their digits (an ISBN-10 may end with X).
#include <QString>
#include <QStringList>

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
