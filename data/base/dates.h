#pragma once
// Calendar days: one short date format for showing, entering, writing and parsing dates,
// and one today() that tests can set.
#include <QDate>
#include <QString>

// The program's locale: the system's, or Czech when the system locale is C or POSIX.
void initProgramLocale();

// Today's date; the clock is asked only here.
QDate today();
// Tests fix today; an invalid date gives the clock back.
void setToday(const QDate& date);

// The locale's short date format with its year widened to four digits (Czech "dd.MM.yy" becomes "dd.MM.yyyy").
QString shortDateFormat();
QString formatDate(const QDate& date);
// Parses a date in the short date format, also as people type it: the day and the month with or without a
// leading zero, with or without a space after a separator ("1. 9. 2014" as well as "01.09.2014"); the year
// in full. Raises ConversionError "'<text>' is not a valid date".
QDate parseDate(const QString& text);

// Dates are stored as ISO text YYYY-MM-DD.
QString isoDate(const QDate& date);
QDate fromIsoDate(const QString& text);
