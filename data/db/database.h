#pragma once
// The library database: one SQLite file in the working directory with the three tables.
#include <QString>
#include <functional>

inline const QString kDatabaseFile = QStringLiteral("lendora.sqlite");

// Opens (or creates) the database file, checks that it is a database, registers the SQL functions Upper(),
// ShortDate() and ShownNumber(), brings a library of an earlier version up to date (data/db/schema.h; a
// library that has tables is first handed to `beforeUpgrade` with its version, which backs it up) and
// prepares the search indexes. Raises DbError naming the file when it cannot be opened, is not a database,
// comes from a newer version of the program, or cannot be brought up to date; such a file is left as it was.
void openDatabase(const QString& path = kDatabaseFile, const std::function<void(int version)>& beforeUpgrade = {});
void closeDatabase();

// While the desk works on a checked library, a write is one append to a log beside the file, synced once (a
// lend or a return is written within a frame), not the rollback journal's three syncs. Closing the database
// makes it one file again in the rollback mode, so that a copy of it is whole and it opens from a folder
// that cannot be written. A library whose mode cannot be changed (it cannot be written, another connection reads it)
// keeps its mode.
void useWriteAheadLog();

// ShortDate(column) in SQL gives a stored date as the text the program shows for it (the short date
// format), so that a search matches what the user sees.

// Upper-cases with the program's locale rules, diacritics included; Upper() in SQL is the same function.
QString localeUpper(const QString& text);

// "%" + the text upper-cased + "%": the parameter of every text search.
QString searchPattern(const QString& text);

// The file of the open database as it was opened.
QString databasePath();
