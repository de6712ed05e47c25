#pragma once
// ISBNs as a book carries them: ISBN-10 (its check digit may be X) or ISBN-13 (978 or 979 first), with
// hyphens and spaces as printed. Kept as the 13 digits, which the book's barcode holds too.
#include <QString>
#include <optional>

// The 13 digits of a valid ISBN (an ISBN-10 given its ISBN-13 form); nothing when the text is none.
std::optional<QString> isbn13(const QString& typed);

// Why the text is no ISBN (Czech), empty when it is one.
QString isbnProblem(const QString& typed);
