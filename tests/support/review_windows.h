#pragma once
// The windows that the desk opens modally: opened by their button, checked while open, and closed
// afterwards whatever the checks found.
#include "support/desk.h"

#include <QAbstractButton>
#include <QScopeGuard>
#include <functional>

// Clicks the button and runs `check` on the modal window of type W that it opens; true when it opened. No clock:
// the click returns when the window has closed, or at once when none opened.
template <class W> bool inWindow(QAbstractButton* button, const std::function<void(W*)>& check)
{
    bool opened = false;
    const ModalWatch watch([&](QWidget* modal) {
        const auto closer = qScopeGuard([modal] {
            if (modal->isVisible()) modal->close();
        });
        auto* window = qobject_cast<W*>(modal);
        if (!window) return;
        opened = true;
        check(window);
    });
    button->click();
    return opened;
}
