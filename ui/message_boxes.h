#pragma once
// Every message box of the program goes through here, so that a test can answer it ahead of time.
#include <QString>
#include <functional>

class QWidget;

namespace msg {

enum class Kind { Error, Information, Confirmation, Plain };

// Error box with OK.
void error(const QString& text);
// Information box with OK.
void information(const QString& text);
// Confirmation box with OK and Cancel: true only for OK. A question whose OK does something the user is to
// choose on purpose has Cancel as its default button, so that Enter does not choose it.
enum class Default { Ok, Cancel };
bool confirm(const QString& text, Default button = Default::Ok);
// The same with a button "Podrobnosti" that shows `details` (e.g. the database engine's own words).
void error(const QString& text, const QString& details);
bool confirm(const QString& text, const QString& details, Default button = Default::Ok);
// Plain message box with OK.
void plain(const QString& text);

// The application's default error box: a critical box with the exception's text.
void showException(const std::exception& e);

// Replaces the boxes: the seam is given the kind and text and returns the answer (true for OK).
using Seam = std::function<bool(Kind, const QString&)>;
void setSeam(Seam seam);

QString kindName(Kind kind);

} // namespace msg
