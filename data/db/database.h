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

// ShortDate(column) in SQL gives a stored date as the text the program shows for it (the short date
// format), so that a search matches what the user sees.

// Upper-cases with the program's locale rules, diacritics included; Upper() in SQL is the same function.
QString localeUpper(const QString& text);

// "%" + the text upper-cased + "%": the parameter of every text search.
QString searchPattern(const QString& text);

// The file of the open database as it was opened.
QString databasePath();
