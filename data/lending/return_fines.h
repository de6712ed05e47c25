#pragma once
// The fines of a return: the loan's final status word, the fine recorded with it and the amount added to
// the customer's debt, from the condition in which the medium came back and how late it is.
#include <QDate>
#include <QString>
#include <cstdint>

struct ReturnOutcome {
    QString status;                // historie.Stav written
    int64_t fine = 0;              // historie.Pokuta written
    bool chargesDebt = false;      // "Poškozeno" and "Zničeno" add to the customer's debt, even an amount of 0
    int32_t debtIncrease = 0;      // added to zakaznici.Dluhy (damage fine or price); lateness is never added here
    int64_t unchargedLateness = 0; // added to the debt as well: late days that no start has charged yet
    bool destroyed = false;        // the medium becomes "Zničeno" rather than "Nepůjčeno"
};

// Whole days the loan is late when it comes back on `returned`: 0 on or before the due date.
int64_t lateDays(const QDate& due, const QDate& returned);

// The outcome for the condition "OK", "Poškozeno" or "Zničeno" (exact texts). The texts convert only where
// the row needs them, each raising ConversionError "'<text>' is not a valid integer value", or AppError when
// the amount is outside its range (data/money.h): the daily increment when the loan is late, the damage fine
// for "Poškozeno", the price (whole Kč, half up) for "Zničeno". The lateness amount is days x increment in
// 64-bit arithmetic. Any other condition raises AppError. The starts charge the late days to the debt;
// those of them that no start has charged (the desk stayed open past midnight), unchargedDays, are charged
// with the return, in any condition.
ReturnOutcome returnOutcome(const QString& condition, int64_t daysLate, const QString& increment,
                            const QString& damageFine, const QString& price, int64_t unchargedDays = 0);

// debt + amount as a 32-bit debt; a sum outside 32 bits raises ConversionError rather than wrapping.
int32_t raisedDebt(int32_t debt, int64_t amount);
