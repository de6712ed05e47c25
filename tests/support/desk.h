#pragma once
// A started desk over a fixture library: the settings files written, the main window shown and activated.
#include "desk/main_window.h"
#include "support/fixture.h"

#include <QApplication>
#include <QWidget>
#include <memory>

// The settings lines of a usual library: 14 days, 1 Kč a day, reminders off, interval 7.
QStringList usualSettings();

// Shows the main window and lets its activation run; the settings and last-run files must exist.
void startDesk(TFHlavni& window);

// A control of a window by its name; fails the test (returns null) when it does not exist.
template <class T> T* control(QWidget* window, const char* name)
{
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("no control %s", name);
    return w;
}
