/*
 * Decides which open loans are overdue and how far each borrower's debt grows. It keeps a single
 * stored day charged through (table uctovani) so that no day is charged twice across starts.
 * planAccrual walks the loans and reads the rate and the starting day once, on the first overdue
 * loan. It merges every overdue loan of one customer into one debt entry. readChargedThrough and
 * recordChargedThrough read and replace the stored day, and adoptLastRunAsChargedThrough seeds it
 * from the last-run file when none is stored.
 */
#include "data/lending/accrual.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/base/money.h"
#include "data/db/query.h"
#include "data/lending/return_fines.h"
#include "data/library/settings_files.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

bool isOverdue(const QDate& due, const QDate& today)
{
    // A loan due today counts as overdue, although accrualDays then charges it 0 days.
    return due <= today;
}

int64_t accrualDays(const QDate& due, const QDate& today, const QDate& chargedThrough)
{
    // Charging starts from the later of the due date and the day charged through, and an invalid
    // day falls back to due. Example: due 1 March, charged through 5 March, today 8 March gives
    // from = 5 March, so 3 days.
    const QDate from = chargedThrough.isValid() && chargedThrough > due ? chargedThrough : due;
    // daysTo is negative when today is before from, and the max clamps that to 0.
    return std::max<int64_t>(0, from.daysTo(today));
}

AccrualPlan planAccrual(const std::vector<OpenLoan>& loans, const QDate& today, const QString& increment,
                        const QString& lastRun, const QDate& chargedThrough)
{
    AccrualPlan plan;
    // The recorded day never moves backwards: a stored day later than today is kept.
    plan.chargedThrough = chargedThrough.isValid() && chargedThrough > today ? chargedThrough : today;
    std::optional<int32_t> rate;
    QDate charged;
    std::unordered_map<int32_t, size_t> debtIndex; // customer -> his entry in plan.debts
    for (const OpenLoan& loan : loans) {
        const int32_t debtRead = toInt(loan.debt);
        const QDate due = parseDate(loan.due);
        if (!isOverdue(due, today)) continue;
        // A list with no overdue loan never converts the increment or the last-run text.
        if (!rate) {
            rate = wholeAmount(kDenniPrirustek, increment);
            charged = chargedThrough.isValid() ? chargedThrough : parseDate(lastRun);
        }
        plan.overdueLoans.push_back(loan.idVypujcky);
        // try_emplace keeps the first index for a customer. A second overdue loan of that customer
        // adds to the entry that started from the first loan's debt read, so later debt texts are
        // converted but not used.
        const auto [at, first] = debtIndex.try_emplace(loan.idOsoby, plan.debts.size());
        if (first) plan.debts.push_back({loan.idOsoby, debtRead});
        int32_t& debt = plan.debts[at->second].debt;
        debt = raisedDebt(debt, accrualDays(due, today, charged) * int64_t{*rate});
    }
    return plan;
}

QDate readChargedThrough(Query& q)
{
    return q.readDate({QStringLiteral("SELECT MAX(Uctovano_Do) AS Uctovano_Do FROM uctovani")}).value_or(QDate());
}

void recordChargedThrough(Query& q, const QDate& day)
{
    q.close();
    // Deleting before the insert leaves one row, so the MAX in readChargedThrough sees only this
    // day.
    q.setSql({QStringLiteral("DELETE FROM uctovani")});
    q.exec();
    q.setSql({QStringLiteral("INSERT INTO uctovani (Uctovano_Do) VALUES (:ParUctovanoDo)")});
    q.setDate(QStringLiteral("ParUctovanoDo"), day);
    q.exec();
}

void adoptLastRunAsChargedThrough(Query& q)
{
    // Only a library with no day recorded adopts its last run.
    if (readChargedThrough(q).isValid()) return;
    QDate lastRun;
    try {
        lastRun = parseDate(readLines(kLastRunFile, 1).value(0));
    } catch (const FileError&) {
        return;
    } catch (const ConversionError&) {
        return;
    }
    Transaction transaction;
    recordChargedThrough(q, lastRun);
    transaction.commit();
}
