#pragma once
// The library database: one SQLite file in the working directory with the three tables.
#include <QString>

inline const QString kDatabaseFile = QStringLiteral("lendora.sqlite");

// Opens (or creates) the database file, checks that it is a database, creates the missing tables and
// registers the SQL functions Upper() and ShortDate(). Raises DbError naming the file when it cannot be
// opened or is not a database; such a file is left untouched.
void openDatabase(const QString& path = kDatabaseFile);
void closeDatabase();

// ShortDate(column) in SQL gives a stored date as the text the program shows for it (the short date
// format), so that a search matches what the user sees.

// Upper-cases with the program's locale rules, diacritics included; Upper() in SQL is the same function.
QString localeUpper(const QString& text);

// "%" + the text upper-cased + "%": the parameter of every text search.
QString searchPattern(const QString& text);

// The engine's handle of the open database, for what only the C API offers (the online backup). Raises
// DbError when no database is open.
struct sqlite3;
sqlite3* databaseHandle();
// The file of the open database as it was opened.
QString databasePath();
