#pragma once
// The desk's writes: a lend, a return and the payment of a whole debt. Each puts its statements and their bound
// values on the queries it is given (the desk's qrUpravy and qrUpravy2, the return dialog's qrUpravit), checks
// again inside its transaction what it relies on, and writes all of it or nothing.
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

class Query;

// A customer's debt: UPDATE zakaznici SET Dluhy, the one statement that writes it.
void writeDebt(Query& q, int32_t idOsoby, int32_t debt);

// A medium to lend and its borrower, as the desk's lists show them.
struct Lend {
    int32_t idOsoby = 0;
    QString customerName; // "Surname First name", for the refusal
    int32_t idMedia = 0;
    QString title; // for the refusal
    QDate due;     // Ma_Vratit
};

// Lends the medium from today until the due date: a new loan "Vypůjčeno", the medium "Vypůjčeno". Only while
// the customer is still there and owes nothing, and the medium is still there and "Nepůjčeno"; otherwise
// nothing is written and the refusal is returned (Czech, naming the customer or the title). None when lent.
[[nodiscard]] std::optional<QString> lendMedium(Query& qrUpravy, const Lend& lend);

// A loan to take back, as the desk's list shows it, on the return date, with the daily increment of the
// settings.
struct LoanToReturn {
    int32_t idVypujcky = 0;
    QString title;     // for the refusal
    QDate returned;    // Datum_Vrac
    QString increment; // DenniPrirustekDluhu
};

// Takes the loan back in the condition "OK", "Poškozeno" or "Zničeno" (with the damage fine as typed): the
// loan's final status, return date and fine; the damage fine or the price, and the late days that no start
// has charged, added to the customer's debt; the medium "Nepůjčeno" or "Zničeno" (return_fines.h). qrUpravit
// reads the loan with its medium, qrUpravy the loan with its customer, qrUpravy2 reads and writes the debt
// and closes the loan and the medium. Only while the loan is still out; otherwise nothing is written and the
// refusal is returned (Czech, naming the title). None when returned. A value that does not convert raises
// ConversionError, an amount out of range AppError, and nothing is written then either.
[[nodiscard]] std::optional<QString> returnLoan(Query& qrUpravit, Query& qrUpravy, Query& qrUpravy2,
                                                const LoanToReturn& loan, const QString& condition,
                                                const QString& damageFine);

// Pays the customer's whole debt as it is stored now (not as a list showed it): the debt becomes 0 and is
// added to his total paid (an empty total counts as 0), both or neither. A customer no longer there changes
// nothing.
void payWholeDebt(Query& qrUpravy, int32_t idOsoby);
