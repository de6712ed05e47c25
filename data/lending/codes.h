#pragma once
// The codes that a scanner or a hand types at the desk: the code on a medium's label (media.Kod), the code
// of a pupil's card (zakaznici.Kod) and a book's ISBN (media.ISBN, 13 digits). A code means one row of the
// two tables: codes are unique under their key, the code upper-cased without its leading zeros, so that
// "0457" and "457" are one code. New rows get their codes from the schema.
#include <QList>
#include <QString>
#include <cstdint>

// The key of a code, as the schema's indexes compute it (upper(ltrim(Kod, '0'))).
QString codeKey(const QString& code);

// A scanner set for an English keyboard on a Czech desktop types "+ěščřžýáíé" for "1234567890" and swaps Y
// and Z: the text as the scanner meant it.
QString fromCzechLayout(const QString& typed);

// The row that holds a code.
struct CodeHolder {
    enum class Kind { None, Customer, Medium };
    Kind kind = Kind::None;
    int32_t id = 0;
    QString code; // as stored
    QString name; // a pupil "Surname First name (class)", a medium its title
};
CodeHolder codeHolder(const QString& code);

// Why a row cannot take the code: another pupil or medium has it (named, Czech); empty when it can.
QString codeTakenBy(const QString& code, CodeHolder::Kind self, int32_t selfId);

// What a text typed at the desk means: a pupil's card, a medium's code, the ISBN of a title the library
// has, the code of a medium removed from the records, or nothing. The text as typed comes first; only when
// it means nothing is it read as a scanner on the Czech keyboard typed it.
struct Scan {
    enum class Kind { Customer, Medium, Title, Removed, Unknown };
    Kind kind = Kind::Unknown;
    int32_t id = 0; // the pupil or the medium (Customer, Medium, Removed)
    QString code;   // the code as stored; the ISBN's 13 digits for a title; the text as typed for nothing
    QString name;   // the pupil's name or the title
    QString typed;  // the text as it came
};
Scan readScan(const QString& typed);

// The copies of a title, by their keys; only those available ("Nepůjčeno") when asked.
QList<int32_t> copiesOfTitle(const QString& isbn13, bool onlyAvailable);
