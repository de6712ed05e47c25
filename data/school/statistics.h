#pragma once
// How the library is used in a period: loans per month, the most lent titles, loans and overdue loans by
// class, fines charged and debts paid per month. Plain values, window-free; the statistics window draws
// them and exports them.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

// The school year that `day` falls in: 1 September to 31 August.
struct Period {
    QDate from;
    QDate to; // inclusive
};
Period schoolYearOf(const QDate& day);

struct MonthLoans {
    QDate month; // its first day
    int64_t loans = 0;
};

struct TitleLoans {
    QString nazev;
    QString autor;
    int64_t loans = 0;
};

struct ClassLoans {
    QString trida;        // the class a loan was made in (a loan recorded without it: the pupil's class now)
    bool removed = false; // loans without a class of pupils no longer in the library (their history stays)
    int64_t loans = 0;
    int64_t overdue = 0; // returned after the due date, or still out past it today
};

struct MonthMoney {
    QDate month;       // its first day
    int64_t fines = 0; // fines charged at returns in the month
    int64_t paid = 0;  // debts paid in the month, as far as payments are recorded
};

inline constexpr int kTopTitles = 20;

struct LibraryStatistics {
    Period period;
    std::vector<MonthLoans> loansPerMonth; // every month of the period, in order
    std::vector<TitleLoans> topTitles;     // at most kTopTitles, the most lent first
    std::vector<ClassLoans> classes;       // classes in natural order, no class and removed pupils last
    std::vector<MonthMoney> money;         // every month of the period, in order
    QDate firstPayment;                    // the first recorded payment; invalid when none is recorded
};

// Loans count by the day they were lent, fines by the day of the return, payments by their day; `today`
// decides which open loans are overdue. An empty period (from after to) has no months.
LibraryStatistics libraryStatistics(const Period& period, const QDate& today);
