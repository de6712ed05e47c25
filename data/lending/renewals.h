#pragma once
// Renewal: an open loan extended in place. It keeps its row, its number and its lending date; its due date
// becomes today plus the loan period (never earlier than it was), its count of renewals grows by one and the
// due date it had is kept beside it; the renewal is recorded with its day (prodlouzeni).
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

struct RenewalRequest {
    int32_t idVypujcky = 0;
    QString title;      // for the refusal
    QString loanPeriod; // DobaVypujcky, in days
    int maxRenewals = 2;
};

struct RenewalOutcome {
    std::optional<QString> refusal; // Czech, naming what stands in the way; none when renewed
    QDate due;                      // the new due date
    int renewals = 0;               // the loan's renewals with this one
};

// Extends the loan, all of it or nothing, after checking inside its transaction that the loan is still out and
// not overdue, that its borrower owes nothing, that no other pupil has reserved its title and that it has not
// reached the most renewals. The loan period converts as a whole number (ConversionError otherwise).
[[nodiscard]] RenewalOutcome renewLoan(const RenewalRequest& request);
