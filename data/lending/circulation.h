#pragma once
// The desk's writes: a lend, a return and the payment of a whole debt. Each puts its statements and their bound
// values on the queries it is given (the desk's qrUpravy and qrUpravy2, the return dialog's qrUpravit), checks
// again inside its transaction what it relies on, and writes all of it or nothing.
#include <QDate>
#include <QList>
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
    QString title;    // for the refusal
    QDate due;        // Ma_Vratit
    int holdDays = 7; // for a copy of the title that the lend frees for the next reservation
};

// Lends the medium from today until the due date: a new loan "Vypůjčeno", the medium "Vypůjčeno". Only while
// the customer is still there and owes nothing, and the medium is still there, "Nepůjčeno" and not held for
// another pupil's reservation; otherwise nothing is written and the refusal is returned (Czech, naming the
// customer or the title). The customer's reservation of the title ends with the lend. None when lent.
[[nodiscard]] std::optional<QString> lendMedium(Query& qrUpravy, const Lend& lend);

// A medium as it is now, for a scan of its code: its title and status, and the loan it is out on.
struct MediumNow {
    bool exists = false;
    int32_t idMedia = 0;
    QString code; // media.Kod
    QString title;
    QString status;         // media.Stav
    int32_t idVypujcky = 0; // the open loan, 0 when it is not out
    int32_t idOsoby = 0;    // who has it
    QString borrower;       // "Surname First name (class)"
    QDate due;              // Ma_Vratit
};
MediumNow mediumNow(int32_t idMedia);

// The open loans of the copies of a title (by its ISBN), oldest loan first.
QList<MediumNow> openLoansOfTitle(const QString& isbn13);

// A loan to take back, as the desk's list shows it, on the return date, with the daily increment of the
// settings.
struct LoanToReturn {
    int32_t idVypujcky = 0;
    QString title;     // for the refusal
    QDate returned;    // Datum_Vrac
    QString increment; // DenniPrirustekDluhu
    int holdDays = 7;  // the days a returned copy of a reserved title is held
};

// Takes the loan back in the condition "OK", "Poškozeno" or "Zničeno" (with the damage fine as typed): the
// loan's final status, return date and fine; the damage fine or the price, and the late days that no start
// has charged, added to the customer's debt; the medium "Nepůjčeno" or "Zničeno" (return_fines.h). qrUpravit
// reads the loan with its medium, qrUpravy the loan with its customer, qrUpravy2 reads and writes the debt
// and closes the loan and the medium. Only while the loan is still out; otherwise nothing is written and the
// refusal is returned (Czech, naming the title). None when returned. A value that does not convert raises
// ConversionError, an amount out of range AppError, and nothing is written then either. A copy returned to the
// shelf is held for the first pupil waiting for its title (data/lending/reservations.h); `reservedFor` gets the
// line that says so, empty when it is not held.
[[nodiscard]] std::optional<QString> returnLoan(Query& qrUpravit, Query& qrUpravy, Query& qrUpravy2,
                                                const LoanToReturn& loan, const QString& condition,
                                                const QString& damageFine, QString* reservedFor = nullptr);

// Pays the customer's whole debt as it is stored now (not as a list showed it): the debt becomes 0 and is
// added to his total paid (an empty total counts as 0), both or neither. A customer no longer there changes
// nothing.
void payWholeDebt(Query& qrUpravy, int32_t idOsoby);
