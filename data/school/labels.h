#pragma once
// What the labels of the media and the library cards of the pupils carry, for the rows the librarian chooses:
// all of them, those added since a day, a range of codes (media), a class (pupils), or rows chosen in the
// records window. Plain values, window-free; ui/label_printing lays them out on sheets and paints them.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The code that a medium's label carries, as the desk takes it from a scanner.
struct MediumLabel {
    int32_t idMedia = 0;
    QString code;
    QString nazev;
    QString autor;
};

// A pupil's library card.
struct PupilCard {
    int32_t idOsoby = 0;
    QString code;
    QString prijmeni;
    QString jmeno;
    QString trida;
};

struct MediaChoice {
    enum class Kind { All, AddedSince, CodeRange, Chosen };
    Kind kind = Kind::All;
    QDate since;                 // AddedSince: added on this day or later
    QString codeFrom, codeTo;    // CodeRange: either may be empty (open); numbers compare as numbers
    std::vector<int32_t> chosen; // Chosen: ID_Media of the rows
};

struct PupilChoice {
    enum class Kind { Class, All, AddedSince, Chosen };
    Kind kind = Kind::All;
    QString trida;               // Class
    QDate since;                 // AddedSince: added (by hand or by an import) on this day or later
    std::vector<int32_t> chosen; // Chosen: ID_Osoby of the rows
};

// The media chosen, in the order of their codes (codes of digits by their value, then the others as text).
std::vector<MediumLabel> mediumLabels(const MediaChoice& choice);
// The pupils chosen, by class (as the school orders its classes), surname and first name.
std::vector<PupilCard> pupilCards(const PupilChoice& choice);

// The classes the pupils are in now, as the school orders them.
QStringList pupilClasses();
// The pupils of these classes now.
std::vector<int32_t> pupilsOfClasses(const QStringList& classes);

// "2026/2027" for a day of that school year (1 September to 31 August).
QString schoolYearText(const QDate& day);
