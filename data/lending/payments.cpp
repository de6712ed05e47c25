/*
 * Writes and reads the payment record in table platby: one dated row for each nonzero payment, and
 * the day of the earliest row, read only after checking that the table exists.
 */
#include "data/lending/payments.h"

#include "data/base/dates.h"
#include "data/db/query.h"

void recordPayment(int32_t idOsoby, int32_t castka)
{
    if (castka == 0) return;
    Query q;
    q.setSql(
        {QStringLiteral("INSERT INTO platby (ID_Osoby, Datum, Castka) VALUES (:ParIdOsoby, :ParDatum, :ParCastka)")});
    q.setInt(QStringLiteral("ParIdOsoby"), idOsoby);
    q.setDate(QStringLiteral("ParDatum"), today());
    q.setInt(QStringLiteral("ParCastka"), castka);
    q.exec();
}

bool paymentsRecorded()
{
    bool found = false;
    eachRow(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'platby'"), {},
            [&found](const QVariantList&) { found = true; });
    return found;
}

QDate firstRecordedPayment()
{
    // Without this check, the min() query would run against a library that has no platby table.
    if (!paymentsRecorded()) return {};
    Query q;
    return q.readDate({QStringLiteral("SELECT min(Datum) AS Datum FROM platby")}).value_or(QDate());
}
