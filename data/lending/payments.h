#pragma once
// The record of debts paid: one row of the table platby (customer, day, amount) for every payment, written
// inside the payment's own transaction. The customer's running total Dluhy_zapl stays as it is; this record
// is what the statistics count by month. Payments made before the record existed are not in it.
#include <QDate>
#include <cstdint>

// Records that the customer paid `castka` today. Nothing is recorded for an amount of 0.
void recordPayment(int32_t idOsoby, int32_t castka);

// Whether the library holds the record: one that could not be written since the record began (a read-only
// copy) has none, and no payment of any month is known there.
bool paymentsRecorded();

// The day of the first recorded payment; invalid when none is recorded.
QDate firstRecordedPayment();
