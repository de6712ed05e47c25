#pragma once
// Classes as schools write them: a grade, as a number or a Roman numeral, then the class's letter, with or
// without a dot and a space between ("5.A", "5. A", "5A", "5 A", "V.A", "V. A", "VA").
#include <QString>
#include <optional>

struct ClassName {
    int grade = 0;
    bool roman = false; // the grade in Roman numerals
    QString between;    // what stands between the grade and the letter: "", ".", " ", ". "
    QString letter;
};

// The class in the text (spaces around it do not count); none when the text is no grade and letter. A Roman
// grade written straight before its letter takes no letter I, V or X ("VI" is no class VI of no letter).
std::optional<ClassName> parseClassName(const QString& trida);

// The class written as the school writes it, with its own grade (the next one when it moves up): "5. A" with
// grade 6 is "6. A", "V.A" is "VI.A".
QString classText(const ClassName& name);

// A class compared with another: the spellings of one class ("5. A", "5A", "V.A") give the same key; any other
// text is itself, trimmed and upper-cased.
QString classKey(const QString& trida);
