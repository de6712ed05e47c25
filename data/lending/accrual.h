#pragma once
// Overdue marking and debt accrual: which open loans become "Nevráceno" and how much each customer's debt
// grows when the desk starts.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

class Query;

// A loan due today or earlier is overdue.
bool isOverdue(const QDate& due, const QDate& today);

// The days to charge an overdue loan: today minus the later of its due date and the day through which it
// has been charged already; never below 0, so a clock set back charges nothing. A loan is charged from the
// day after its due date on.
int64_t accrualDays(const QDate& due, const QDate& today, const QDate& chargedThrough);

// One open loan as the pass reads it: the customer's debt and the due date as text (the due date in the
// short date format).
struct OpenLoan {
    int32_t idVypujcky = 0;
    int32_t idOsoby = 0;
    QString debt;
    QString due;
};

struct AccrualPlan {
    std::vector<int32_t> overdueLoans; // to be marked "Nevráceno", in the order read
    struct Debt {
        int32_t idOsoby;
        int32_t debt;
    };
    std::vector<Debt> debts; // the new debt of every customer with an overdue loan, in the order first met
    QDate chargedThrough;    // the day through which the debts are charged after this pass
};

// Works out one pass from the day charged through; the last-run date stands in for it only on a library
// that has none recorded. Each loan's debt text and due date convert for every loan, overdue or not; the
// increment (and the last-run date when it is needed) only once a loan is overdue. A text that does not
// convert raises ConversionError; a debt that would leave 32 bits raises ConversionError as well. Each
// customer's amounts add up over all of his overdue loans, starting from the debt read.
AccrualPlan planAccrual(const std::vector<OpenLoan>& loans, const QDate& today, const QString& increment,
                        const QString& lastRun, const QDate& chargedThrough);

// The day through which every open loan has been charged (table uctovani): the accrual's only memory.
// Invalid while none is recorded. Uses the query `q`.
QDate readChargedThrough(Query& q);
// Records the day charged through, in the caller's transaction.
void recordChargedThrough(Query& q, const QDate& day);
// A library with no day charged through yet takes its last-run date as that day, before anything else of
// the start can fail, so that a start that fails and a close that writes a later last run lose no day. A
// missing or unreadable last-run file records nothing: the start reports it where it reads the file.
void adoptLastRunAsChargedThrough(Query& q);
