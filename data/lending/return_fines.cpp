/*
 * Computes what a return records. lateDays gives the whole days past the due date. returnOutcome
 * turns the returned condition, those days and the amount texts into the loan's status, its fine
 * and what goes to the debt. raisedDebt adds an amount to a 32-bit debt without wrapping.
 */
#include "data/lending/return_fines.h"

#include "data/base/conversions.h"
#include "data/base/errors.h"
#include "data/base/money.h"
#include "data/base/status_words.h"

#include <limits>

int64_t lateDays(const QDate& due, const QDate& returned)
{
    // daysTo is negative for a return before the due date and is clamped to 0. Due on the 10th and
    // returned on the 13th gives 3; returned on the 8th gives 0.
    const int64_t days = due.daysTo(returned);
    return days > 0 ? days : 0;
}

ReturnOutcome returnOutcome(const QString& condition, int64_t daysLate, const QString& increment,
                            const QString& damageFine, const QString& price, int64_t unchargedDays)
{
    const bool late = daysLate > 0;
    ReturnOutcome out;
    if (condition == stav::OK) {
        out.status = late ? stav::Opozdene : stav::OK;
        // The increment text is converted only when the loan is late, so a bad increment cannot
        // fail an on-time return.
        out.fine = late ? daysLate * wholeAmount(kDenniPrirustek, increment) : 0;
    } else if (condition == stav::Poskozeno) {
        const int64_t lateness = late ? daysLate * wholeAmount(kDenniPrirustek, increment) : 0;
        const int32_t fine = wholeAmount(kPokuta, damageFine);
        out.status = late ? stav::PoskozenoOpozdene : stav::Poskozeno;
        // Example: 3 days late at increment "5" with damage fine "100" gives fine 115, but
        // debtIncrease is only 100.
        out.fine = lateness + fine;
        out.chargesDebt = true;
        out.debtIncrease = fine;
    } else if (condition == stav::Zniceno) {
        // The price is taken before the increment, so a bad price is the error shown when both are bad.
        const int32_t cost = wholePrice(price);
        const int64_t lateness = late ? daysLate * wholeAmount(kDenniPrirustek, increment) : 0;
        out.status = late ? stav::ZnicenoOpozdene : stav::Zniceno;
        out.fine = lateness + cost;
        out.chargesDebt = true;
        out.debtIncrease = cost;
        out.destroyed = true;
    } else {
        throw AppError(QStringLiteral("Neznámý stav vráceného média: '%1'").arg(condition));
    }
    if (unchargedDays > 0) {
        // Added on top of any condition's outcome: 2 uncharged days at increment "5" give 10, and
        // the debt is charged even for an "OK" return.
        out.unchargedLateness = unchargedDays * wholeAmount(kDenniPrirustek, increment);
        out.chargesDebt = true;
    }
    return out;
}

int32_t raisedDebt(int32_t debt, int64_t amount)
{
    // Summed in 64 bits, so the range check sees the true sum before it is narrowed.
    const int64_t sum = static_cast<int64_t>(debt) + amount;
    if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
        throw ConversionError(notAnInteger(QString::number(sum)));
    return static_cast<int32_t>(sum);
}
