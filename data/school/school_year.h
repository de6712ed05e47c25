#pragma once
// The new school year. A class written as a grade and a letter ("5.A", "5. A", "5A", "V.A": see class_names.h)
// moves up one grade in the school's own spelling ("6.A", "6. A", "6A", "VI.A"); the last grade leaves. A leaver
// without an open loan and without debt may be removed (his loans stay in historie, as a removal keeps them); the
// others stay, in the class of this year's leavers, so that the library can still ask them for what they owe. A class
// of any other form is left as it is.
//
// It is done once a school year: a second turn would move everyone up again and remove those who have just
// reached the last grade. The library remembers the last turn in its database, so that a restored backup
// carries the turn it had.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct ClassPromotion {
    enum class Kind { MovesUp, Leaves, LeftAlone };
    Kind kind = Kind::LeftAlone;
    QString next; // the class it becomes when it moves up
};

// The school year a new school year turned on `day` begins, by the year of its first September: a turn from
// 1 April of a year to 31 March of the next prepares the school year that begins in September of the first
// (a turn at the end of June, in the holidays or late in the autumn all prepare the same one).
int schoolYearOfTurn(const QDate& day);
// "2026/2027".
QString schoolYearText(int schoolYear);

// The last new school year applied to this library.
struct SchoolYearTurn {
    int schoolYear = 0;
    QDateTime made;
    QString backup; // the backup made before it
};
std::optional<SchoolYearTurn> lastSchoolYearTurn();

// What becomes of a class when the school's last grade is `lastGrade`. Spaces around the text do not
// count; a grade of 0 or above the last grade is not a grade of this school and is left alone.
ClassPromotion promoteClass(const QString& trida, int lastGrade);

// The class of the leavers who stay on the day the year is turned ("Absolventi 2027").
QString leaversClass(const QDate& day);

struct ClassRow {
    QString trida; // as stored
    int pupils = 0;
    ClassPromotion promotion;
};

struct Leaver {
    int32_t idOsoby = 0;
    QString prijmeni;
    QString jmeno;
    QString trida;
    int32_t dluhy = 0;
    QStringList openLoans; // titles of the media he has out
    QStringList reserved;  // titles he has reserved: his removal ends the reservations
    // The same rule as the removal of a customer in the records: no debt and nothing out.
    bool removable() const { return dluhy <= 0 && openLoans.isEmpty(); }
};

struct SchoolYearPlan {
    std::vector<ClassRow> classes; // by grade, then by letter; classes left alone last
    std::vector<Leaver> leavers;   // those who owe something first, then by class, surname and first name
};

// The plan for the customers as they are now.
SchoolYearPlan planSchoolYear(int lastGrade);

struct SchoolYearResult {
    int movedUp = 0;
    int removed = 0;
    int staying = 0; // leavers kept in the leavers' class
    int leftAlone = 0;
    QStringList reservationsEnded; // the titles reserved by the pupils removed, one for each reservation
};

// The line of a summary on the reservations that went with the pupils removed: their count, and their titles when
// they are few; empty when none went.
QString reservationsEndedText(const QStringList& titles);

// What the plan does to how many pupils.
SchoolYearResult schoolYearCounts(const SchoolYearPlan& plan, bool removeFreeLeavers);

// Backs the database up, then applies the plan made anew and records the turn, inside one transaction: all of it
// or nothing. The reservations of the pupils removed go with them (the schema's trigger); copies held for them are
// held for the next pupils waiting.
SchoolYearResult applySchoolYear(int lastGrade, bool removeFreeLeavers);
