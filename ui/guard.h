#pragma once
// Every handler that Qt calls runs inside this guard: an exception ends the handler and is shown in the
// default error box; Qt's own frames never see it.
#include "ui/message_boxes.h"

#include <QObject>
#include <exception>
#include <utility>

template <class F> void guarded(F&& handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        msg::showException(e);
    }
}

// Connects a signal to a handler method of the window, run inside the guard.
template <class Sender, class Signal, class Window>
QMetaObject::Connection onEvent(Sender* sender, Signal signal, Window* window, void (Window::*handler)())
{
    return QObject::connect(sender, signal, window, [window, handler] { guarded([&] { (window->*handler)(); }); });
}
