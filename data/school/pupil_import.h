#pragma once
// Pupils from a class list as school information systems export it: a CSV file in UTF-8 (with or without a
// byte order mark) or Windows-1250, its fields separated by ";" or ",", fields in double quotes where they
// hold a separator, a quote or a line end. The first row names the columns: Příjmení, Jméno, Třída, Datum
// narození, Bydliště, E-mail, in any order, case and diacritics ignored; other columns are not read.
//
// A row is a new pupil, the update of a pupil already recorded (the same surname, first name and birth
// date), or skipped for a reason. An update sets the class, residence and e-mail that the row gives; an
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

    // Decided by planImport.
    Action action = Action::Skip;
    QString reason;                          // why it is skipped, or what an update changes
    int32_t idOsoby = 0;                     // the pupil an update changes
    QString newTrida, newBydliste, newEmail; // what the pupil has after the import
};

struct ClassList {
    QString encoding; // "UTF-8" or "Windows-1250"
    QChar separator;  // ';' or ','
    std::vector<ImportRow> rows;
};

// Reads the file. Raises FileError when it cannot be read or is too big for a class list, and AppError
// when the header lacks one of the columns Příjmení, Jméno and Datum narození.
ClassList readClassList(const QString& path);
ClassList parseClassList(const QByteArray& bytes);

// A birth date as class lists write it: "15.3.2014", "15. 3. 2014", "2014-03-15", or in the program's
// short date format. Invalid when it is none of these, before 1900 or after today.
QDate classListDate(const QString& text);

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
