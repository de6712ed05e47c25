/*
 * Plans a fine run. Each open loan whose due date has arrived is listed as overdue, and its
 * customer's debt is raised by the rate times the days not yet charged. Debts are kept as one
 * entry per customer. That entry starts from the debt read from the customer's first overdue loan.
 */
#include "data/accrual.h"

#include "data/conversions.h"
#include "data/dates.h"
#include "data/money.h"
#include "data/return_fines.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

bool isOverdue(const QDate& due, const QDate& today)
{
    // A loan due today already counts as overdue.
    return due <= today;
}

int64_t accrualDays(const QDate& due, const QDate& today, const QDate& lastRun, const QDate& chargedThrough)
{
    // Counting starts at the latest valid date among the due date, the last run and the date
    // already charged through. Example: due the 1st, last run the 5th, today the 8th gives 3 days;
    // a start after today gives 0.
    QDate from = due;
    if (lastRun.isValid() && lastRun > from) from = lastRun;
    if (chargedThrough.isValid() && chargedThrough > from) from = chargedThrough;
    return std::max<int64_t>(0, from.daysTo(today));
}

AccrualPlan planAccrual(const std::vector<OpenLoan>& loans, const QDate& today, const QString& increment,
                        const QString& lastRun, const QDate& chargedThrough)
{
    AccrualPlan plan;
    // The charged-through date moves to today but never back from a later date.
    plan.chargedThrough = chargedThrough.isValid() && chargedThrough > today ? chargedThrough : today;
    std::optional<int32_t> rate;
    QDate lastRunDate;
    std::unordered_map<int32_t, size_t> debtIndex; // customer -> his entry in plan.debts
    for (const OpenLoan& loan : loans) {
        // Every loan's debt text is converted, even for loans that turn out not to be overdue.
        const int32_t debtRead = toInt(loan.debt);
        const QDate due = parseDate(loan.due);
        if (!isOverdue(due, today)) continue;
        // The rate and the last run are read only once a loan needs them.
        if (!rate) {
            rate = wholeAmount(kDenniPrirustek, increment);
            lastRunDate = parseDate(lastRun);
        }
        plan.overdueLoans.push_back(loan.idVypujcky);
        // Later loans of the same customer add to the first entry, and their own debt read is not
        // used.
        const auto [at, first] = debtIndex.try_emplace(loan.idOsoby, plan.debts.size());
        if (first) plan.debts.push_back({loan.idOsoby, debtRead});
        int32_t& debt = plan.debts[at->second].debt;
        debt = raisedDebt(debt, accrualDays(due, today, lastRunDate, chargedThrough) * int64_t{*rate});
    }
    return plan;
}
