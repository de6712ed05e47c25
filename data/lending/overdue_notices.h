#pragma once
// The paper notices of overdue loans that class teachers hand to their pupils: which loans are overdue on a
// day, on which slip each goes, and in what order the slips come. Window-free: the notices window makes the
// printed document from these values.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

struct OverdueLoan {
    int32_t idVypujcky = 0;
    QString nazev;
    QDate datumPujc;
    QDate maVratit;
    int32_t daysOverdue = 0;
};

// One slip: a pupil and one of his overdue loans, or all of them.
struct OverdueNotice {
    int32_t idOsoby = 0;
    QString trida;
    QString prijmeni;
    QString jmeno;
    int32_t dluhy = 0; // the pupil's whole debt
    std::vector<OverdueLoan> loans;
};

enum class NoticeGrouping { PerLoan, PerPupil };

// The open loans due before `day`, as slips grouped by class (classes in natural order, "2.A" before
// "10.A", pupils without a class last), within a class by surname and first name in the locale's order,
// a pupil's loans by due date.
std::vector<OverdueNotice> overdueNotices(const QDate& day, NoticeGrouping grouping);
