#pragma once
// Pupils from a class list as school information systems export it: a CSV file in UTF-8 (with or without a
// byte order mark) or Windows-1250, its fields separated by ";" or ",", fields in double quotes where they
// hold a separator or a quote. A row is one line: a quote still open at the line's end spoils that row alone. The
// first row names the columns (classListColumnsText): Příjmení, Jméno, and Třída or Datum narození, besides them
// Bydliště and E-mail, in any order, case and diacritics ignored, each also under the other names class lists give
// it ("Datum nar."); other columns are not read.
//
// A row is a new pupil, the update of a pupil already recorded, or skipped for a reason. A pupil is known by
// his surname, first name and birth date; a row without a birth date (or a list without the column) by his
// surname, first name and class, the class in any of its spellings ("5. A" is "5.A"). An update sets the
// class, residence and e-mail that the row gives, and the birth date of a pupil recorded without one; an
// empty field, or a column the file lacks, leaves the recorded value. Debts and loans are never touched.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

struct ImportRow {
    enum class Action { New, Update, Skip };

    int line = 0; // where the row begins in the file, the header being line 1
    QString prijmeni, jmeno, trida, datumNarozeni, bydliste, email; // as the file gives them, trimmed
    QDate born;
    bool quoteLeftOpen = false; // the row's quote runs over its line end: the row is skipped

    // Decided by planImport.
    Action action = Action::Skip;
    QString reason;                          // why it is skipped, or what an update changes
    int32_t idOsoby = 0;                     // the pupil an update changes (or that the row repeats)
    bool byClass = false;                    // known by name and class, the row having no birth date
    QString newTrida, newBydliste, newEmail; // what the pupil has after the import
    QDate newBorn;                           // a birth date that an update records for a pupil who had none
};

struct ClassList {
    QString encoding;          // "UTF-8" or "Windows-1250"
    QChar separator;           // ';' or ','
    bool hasBirthDates = true; // false: the list has no birth date column, its pupils are known by their class
    std::vector<ImportRow> rows;
};

// Reads the file. Raises FileError when it cannot be read or is too big for a class list, and AppError when
// it is no CSV text (a spreadsheet's own file, text in UTF-16: said how to save one) or the header lacks
// the columns needed.
ClassList readClassList(const QString& path);
ClassList parseClassList(const QByteArray& bytes);

// The columns of a class list as the window and the error tell them: which are needed, which not, and the
// other names each is known by.
QString classListColumnsText();

// A birth date as class lists write it: "15.3.2014", "15. 3. 2014", "2014-03-15", or in the program's
// short date format. Invalid when it is none of these, before 1900 or after today.
QDate classListDate(const QString& text);
// Why the text is no birth date, what is expected (a year of two digits said as such); empty when it is one.
QString classListDateProblem(const QString& text);

// Decides each row against the pupils recorded now.
void planImport(ClassList& list);

// The row's outcome as the preview shows it: "nový žák", "aktualizace: …", "přeskočen: …".
QString importActionText(const ImportRow& row);

struct ImportResult {
    int added = 0;
    int updated = 0;
    int skipped = 0;
    std::vector<int32_t> addedPupils; // ID_Osoby of the pupils added, after the import
};

// How many rows the plan adds, updates and skips.
ImportResult importCounts(const ClassList& list);

// Backs the database up, then decides the rows anew and writes them in one transaction.
ImportResult applyImport(const ClassList& list);
