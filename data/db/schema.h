#pragma once
// The library's schema: every table, index and trigger of the library, created here and nowhere else, in
// numbered steps. The number of the last step a library has been through is its version, kept in the
// database file (PRAGMA user_version). Libraries made before versions were recorded read 0: the first step
// brings any of their shapes to the one they all grew into, creating only what is missing.
//
// A feature that needs a column or a table adds a step at the end; a step never changes once released.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct SearchIndex;

// The identity that the step recording the library's facts gives a library that has none yet (twelve hex
// digits, made at random on first ask): the same until a library has been brought up to date with it, so that the
// backup made before the step is named with the identity the library then gets.
QString identityForLibraryWithoutOne();
// The next library brought up to date without an identity gets this one: a restored backup of an earlier
// version keeps the identity of the library it replaces.
void setIdentityForLibraryWithoutOne(const QString& identity);

// The version this program makes and understands.
int currentSchemaVersion();
// The version a library has once the step named `step` (as in a failure's message) has been done.
int schemaVersionAfter(const QString& step);

// The version of the open library, and whether it has no table yet (a new library, nothing to back up).
int libraryVersion();
bool libraryIsEmpty();

// The version opening brings a library to: the current one, unless a test asked for an earlier one to make a
// library as an earlier version of the program made it (0: the current one again). An earlier target leaves
// the search indexes unprepared, since their definition follows the current version.
int schemaTarget();
void setSchemaTargetForTests(int version);

// Runs the steps after the library's version up to the target in one transaction, each step and the new version or none
// of them. Raises DbError (in Czech, naming the step) and leaves the library as it was when a step fails.
void upgradeSchema(int fromVersion);

// The tables and triggers of a search index, made anew: whatever there is of them is dropped first, and
// every row of the indexed table is logged as changed, so that the next refresh derives them all.
void createSearchIndexObjects(const SearchIndex& index);
// The table that records the rules the indexes' texts were made under (the locale, the date format), empty.
void createSearchRulesTable();
// The names of the index's tables and triggers, to tell whether they are all there.
QStringList searchIndexObjectNames(const SearchIndex& index);

// The tables and columns without which a file is not a library: those of the first version, which every later
// version keeps (a backup of any version of the program has them).
struct LibraryTable {
    QString name;
    QStringList columns;
};
const std::vector<LibraryTable>& libraryCoreTables();

// Columns that hold calendar dates (stored as ISO text, read as text in the short date format).
bool isDateColumn(const QString& field);
