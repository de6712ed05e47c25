#pragma once
// What the database engine and the system report, as Czech sentences for the desk; the technical text
// follows in brackets, for whoever looks after the computer.
#include <QString>

// A failure of the database engine: its result code (primary or extended) and the engine's own text.
// A text that the library itself raised (a trigger's message) is kept as it is.
QString databaseErrorText(int engineCode, const QString& engineText);
// The same for an error that reached us through Qt's driver.
QString databaseErrorText(const class QSqlError& error);

// A failure of the system: the Czech sentence for errno, then the technical text (the system's own for
// that errno when none is given). 0 stands for a failure that the system did not explain.
QString systemErrorText(int errorNumber, const QString& technicalText = {});
