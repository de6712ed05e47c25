/*
 * Renews an open loan in place. renewLoan converts the period and opens a transaction, then reads
 * the loan row and its borrower through readLoan. refusal names the first obstacle. If nothing
 * stands in the way, it moves the due date, counts the renewal and records it in prodlouzeni
 * before committing. Each refusal is returned as Czech text, with nothing written.
 */
#include "data/lending/renewals.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/lending/accrual.h"
#include "data/lending/reservations.h"

namespace {

// Snapshot of one loan row and its borrower; exists stays false when no row matches the id.
struct LoanNow {
    bool exists = false;
    QString status;
    QDate due;
    int renewals = 0;
    QString borrower;
    int32_t debt = 0;
    int32_t idMedia = 0, idOsoby = 0;
};

LoanNow readLoan(int32_t idVypujcky)
{
    LoanNow loan;
    // The LEFT JOIN keeps the loan even when its customer row is gone. The null names then trim to
    // an empty borrower, and the debt reads as 0.
    eachRow(QStringLiteral("SELECT historie.Stav, historie.Ma_Vratit, historie.Prodlouzeni, zakaznici.Prijmeni,"
                           " zakaznici.Jmeno, zakaznici.Dluhy, historie.ID_Media, historie.ID_Osoby FROM historie"
                           " LEFT JOIN zakaznici ON zakaznici.ID_Osoby = historie.ID_Osoby"
                           " WHERE historie.ID_Vypujcky = ?"),
            {idVypujcky}, [&](const QVariantList& row) {
                loan.exists = true;
                loan.status = row[0].toString();
                // Ma_Vratit is read as ISO text; any other form gives an invalid date.
                loan.due = QDate::fromString(row[1].toString(), Qt::ISODate);
                loan.renewals = row[2].toInt();
                // Trimming drops the joining space when either name part is empty.
                loan.borrower = (row[3].toString() + QLatin1Char(' ') + row[4].toString()).trimmed();
                loan.debt = row[5].toInt();
                loan.idMedia = row[6].toInt();
                loan.idOsoby = row[7].toInt();
            });
    return loan;
}

// Checks run in a fixed order and only the first obstacle is reported: missing row, closed loan,
// overdue, debt, reservation by another pupil, renewal limit.
std::optional<QString> refusal(const RenewalRequest& request, const LoanNow& loan)
{
    const QString title = QLatin1Char('"') + request.title + QLatin1Char('"');
    if (!loan.exists) return QStringLiteral("Výpůjčka média %1 už v databázi není.").arg(title);
    if (!stav::isOpenLoan(loan.status))
        return QStringLiteral("Výpůjčka média %1 už byla vrácena (stav \"%2\").").arg(title, loan.status);
    const QString cannot = QStringLiteral("Výpůjčku média %1 nelze prodloužit: ").arg(title);
    // Overdue counts by either the status word or the due date, so a loan past its date whose
    // status still says lent is refused too.
    if (loan.status == stav::Nevraceno || isOverdue(loan.due, today()))
        return cannot + QStringLiteral("je po termínu (stav \"%1\", od %2 se účtují dny prodlení). Médium je třeba "
                                       "vrátit.")
                            .arg(stav::Nevraceno, formatDate(loan.due));
    if (loan.debt > 0)
        return cannot +
               QStringLiteral("zákazník \"%1\" má nesplacené dluhy (%2 Kč).").arg(loan.borrower).arg(loan.debt);
    if (const std::optional<QString> waiting = reservedByAnother(loan.idMedia, loan.idOsoby))
        return cannot + QStringLiteral("titul si rezervoval jiný žák (%1).").arg(*waiting);
    // With maxRenewals 2, a loan already renewed twice (renewals 2) is refused.
    if (loan.renewals >= request.maxRenewals)
        return cannot +
               QStringLiteral("byla prodloužena už %1× a víc prodloužení nastavení nedovoluje.").arg(loan.renewals);
    return std::nullopt;
}

} // namespace

RenewalOutcome renewLoan(const RenewalRequest& request)
{
    // The period converts before the transaction is created, so a ConversionError leaves no
    // transaction behind.
    const int32_t days = toInt(request.loanPeriod);
    Transaction transaction;
    const LoanNow loan = readLoan(request.idVypujcky);
    if (std::optional<QString> refused = refusal(request, loan)) return {.refusal = std::move(refused)};
    // std::max keeps a due date that lies further out than the period gives. For example, with a
    // period of 14 days and the loan already due in 20, the old date stays and the test below
    // refuses.
    const QDate due = std::max(today().addDays(days), loan.due);
    if (due == loan.due)
        return {.refusal = QStringLiteral("Výpůjčka média \"%1\" je půjčena do %2: prodloužení o %3 dní od dneška by "
                                          "termín neposunulo.")
                               .arg(request.title, formatDate(loan.due))
                               .arg(days)};
    // Predchozi_Termin takes Ma_Vratit as it was before this statement, since SQL assignments in
    // one UPDATE read the row's old values.
    eachRow(QStringLiteral("UPDATE historie SET Predchozi_Termin = Ma_Vratit, Ma_Vratit = ?,"
                           " Prodlouzeni = Prodlouzeni + 1 WHERE ID_Vypujcky = ?"),
            {due, request.idVypujcky});
    eachRow(QStringLiteral("INSERT INTO prodlouzeni (ID_Vypujcky, Datum) VALUES (?, ?)"),
            {request.idVypujcky, today()});
    transaction.commit();
    // The count returned is the value read at the start plus one, not read back from the table.
    return {.due = due, .renewals = loan.renewals + 1};
}
