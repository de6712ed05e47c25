#pragma once
// The search indexes: the searched texts of every row, upper-cased once with the program's Upper() and
// kept beside the table, so that a keystroke need not upper-case every row again.
//
// An index "x" over a table is four tables of the library:
//   hledani_x         one row per row of the table: its key, its searched texts joined by U+001F (which
//                     no typed text holds) and the value of one column kept for counting (media: Stav);
//   hledani_x_fts     a trigram index over those texts, for texts of three letters or more;
//   hledani_x_pocty   per text of one or two letters, and the empty text, and per kept value: how many
//                     rows hold it;
//   hledani_x_zmeny   the keys of the rows inserted, changed or deleted since the index was last brought
//                     up to date, written by triggers of plain SQL that fire in any program that writes
//                     the table (this one, the sqlite3 shell, an older version of this one).
// Before a search reads an index, refreshSearchIndex() derives the logged rows again, so a search never
// sees an index behind its table. Opening the library builds an index that is missing, incomplete or made
// under other rules (another locale upper-cases and shows dates and numbers differently).
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

struct SearchedText {
    QString sql;   // over a row of the table, as the plain statement compares it with LIKE: "Upper(Nazev)"
    QString param; // the plain statement's parameter: "ParNazev"
};

struct SearchIndex {
    QString name;              // the "x" of the table names
    QString table;             // the indexed table
    QString key;               // its key column
    QList<SearchedText> texts; // the searched texts, in the order of the plain statement
    QString kept;              // a column kept for counting, or empty
    QStringList watched;       // the columns whose change changes the texts, the kept value or the key

    QString rows() const { return QStringLiteral("hledani_") + name; }
    QString trigrams() const { return rows() + QStringLiteral("_fts"); }
    QString counts() const { return rows() + QStringLiteral("_pocty"); }
    QString changes() const { return rows() + QStringLiteral("_zmeny"); }
};

// Media by title, author, kind, genre, publisher, price (as stored and as shown), code and ISBN, counted by
// status.
extern const SearchIndex kMediaIndex;
// Customers by class, surname, first name and card code (the desk, the history, the debtors).
extern const SearchIndex kCustomerIndex;
// Customers by surname, first name, class, birth date as shown and card code (the records window).
extern const SearchIndex kCustomerRecordIndex;

// Every index of the library (the schema makes their tables).
const std::vector<const SearchIndex*>& searchIndexes();

// Opening the library: makes the indexes' texts anew when they were made under other rules, and brings
// every index up to date. When an index cannot be written (a read-only library), the searches run the plain
// statements instead.
void prepareSearchIndexes();
// Whether the searches may use the indexes: they are built, and tests have not switched them off.
bool searchIndexesInUse();
void useSearchIndexes(bool use);

// Derives again the rows logged as changed (one statement when there are none), in batches of a few
// thousand rows, each written as a whole.
void refreshSearchIndex(const SearchIndex& index);
void refreshSearchIndexes();
// Told how far a pass over more than one batch has come, in rows (building the indexes of a library
// that had none takes seconds on a large one), so that the program can show it.
void setSearchIndexProgress(std::function<void(qint64 done, qint64 total)> progress);
