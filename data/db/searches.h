#pragma once
// Every search of the program, each written once: it closes the query and puts on it the statement and
// the bound values (the caller opens it). A search text is matched as the user typed it, upper-cased:
// a row matches when one of its searched texts, upper-cased, holds it; "%" and "_" are wildcards.
//
// Texts of three letters or more are looked up in the trigram index, texts of one or two letters in the
// search rows with their counts (data/search_index.h); a text with a wildcard, or a library without the
// indexes, runs the plain statement with Upper() and LIKE. Either way the same rows come in the same
// order: the key's.
#include "data/db/query.h"

#include <QDate>
#include <QString>
#include <optional>

// Customers whose class, surname, first name or card code holds the text (the desk's customer pane, the
// history window, the debtors window); an empty text lists them all (every customer has a card code). The
// debtors' list comes ordered by the total paid, highest first.
void customerSearch(Query& q, const QString& text, bool byTotalPaid = false);

// Customers whose surname, first name, class, birth date as shown or card code holds the text (the records
// window); an empty text lists them all.
void customerRecordSearch(Query& q, const QString& text);

// Media whose title, author, kind, genre, publisher, price (as stored, "199.9", or as shown, "199,9"), code
// or ISBN holds the text, all media for an empty text; only the available ones ("Nepůjčeno") when asked;
// sorted by title when asked. A whole ISBN with hyphens or of ten digits is looked for as its 13 digits.
void mediaSearch(Query& q, const QString& text, bool onlyAvailable, bool byTitle = false);

// A customer's loans with their titles, as the returning tab lists them: only those still out when asked;
// with a text, those whose title or status holds it, upper-cased, or whose fine holds it as typed. Without
// a customer the list is empty.
void customerLoans(Query& q, std::optional<int32_t> idOsoby, bool onlyOpen, const QString& text);

// The history window's selection of a customer's loans.
struct HistoryFilter {
    QString text;                 // as in customerLoans(); none when empty
    bool hideOpen = false;        // loans still out are hidden
    bool hideTroubleFree = false; // loans returned "OK" are hidden
    QDate day;                    // lent, due or returned on this day, when valid
    bool byLendingDate = false;
};
void loanHistory(Query& q, int32_t idOsoby, const HistoryFilter& filter);
