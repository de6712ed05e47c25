#pragma once
// A started desk over a fixture library: the settings files written, the main window shown and activated.
#include "desk/main_window.h"
#include "support/fixture.h"

#include <QApplication>
#include <QWidget>
#include <memory>
#include <type_traits>

class QLineEdit;

// The settings lines of a usual library: 14 days, `increment` Kč a day, reminders off, interval 7.
QStringList usualSettings(const QString& increment = QStringLiteral("1"));

// What a ready library differs in: its today, the day of its last run (today when not given, so that the
// start charges nothing) and its settings lines.
struct ReadyLibraryFiles {
    QDate today = QDate(2026, 12, 16);
    QDate lastRun;
    QStringList settings = usualSettings();
};

// A library the desk starts over: the fixture's folder and database with the settings file and the last
// run's date written. `ReadyLibrary lib({.lastRun = QDate(2026, 12, 1)})`.
class ReadyLibrary : public LibraryFixture {
  public:
    explicit ReadyLibrary(const ReadyLibraryFiles& files = {});
};

// A library of type L (a ReadyLibrary, with the rows a test file needs) and a desk started over it.
template <class L = ReadyLibrary> struct DeskOver {
    L lib;
    TFHlavni desk;
    DeskOver();
};

// Shows the main window and lets its activation run; the settings and last-run files must exist.
void startDesk(TFHlavni& window);
// The same, waiting until the activation has filled in today's date or stopped with a box.
void startDesk(TFHlavni& window, const MessageBoxes& boxes);

template <class L> DeskOver<L>::DeskOver()
{
    startDesk(desk);
}

// Fails the running test: the window has no control of that name and type.
void failMissingControl(const QWidget* window, const char* name, const char* type);
// A hidden widget that holds the stand-ins for missing controls until the test's cleanup.
QWidget* standInHolder();

// A control of a window by its name. When it does not exist, the test fails with the control's name and
// the window's class, and a hidden stand-in of the same type comes back, so that the lines up to the
// test's next check run on it instead of on a null pointer (a throw cannot be used: Qt Test 6.4 ends the
// whole run on an exception, and one thrown inside a modal window's event loop ends the process).
template <class T> T* control(QWidget* window, const char* name)
{
    if (T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr) return found;
    failMissingControl(window, name, T::staticMetaObject.className());
    if constexpr (std::is_constructible_v<T, QWidget*>)
        return new T(standInHolder());
    else
        return nullptr;
}
template <class T> T* control(const QWidget& window, const char* name)
{
    return control<T>(const_cast<QWidget*>(&window), name);
}

// The usual moves on a window's controls, by name.
QLineEdit* edit(QWidget* window, const char* name);
void type(QWidget* window, const char* name, const QString& text);
void press(QWidget* window, const char* name);
// The text of a label.
QString labelText(QWidget* window, const char* name);
