/*
 * Installs one shared filter on every button of a window, so that an ambiguous shortcut, one whose
 * mnemonic letter several buttons carry, clicks a button instead of cycling the focus. The filter
 * looks through the window's visible, enabled buttons for those whose mnemonic equals the pressed
 * key. It prefers one inside a tab widget and otherwise keeps the first one found. Shortcuts that
 * are not ambiguous pass through untouched. Buttons created after the call get no filter, because
 * the buttons are collected only once.
 */
#include "ui/accelerators.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QTabWidget>

namespace {

// A visible button inside a tab widget is on its current page: the other pages are hidden.
bool onTabPage(const QWidget* button, const QWidget* window)
{
    // The walk stops at the window itself, so a tab widget that encloses the whole window does not
    // count.
    for (const QWidget* w = button->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<const QTabWidget*>(w)) return true;
    return false;
}

class SharedAccelerator : public QObject {
  public:
    SharedAccelerator(QWidget* window) : QObject(window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a shortcut that Qt reports as ambiguous is taken over; a unique one reaches its
        // button as usual.
        if (event->type() != QEvent::Shortcut || !static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return QObject::eventFilter(watched, event);
        QAbstractButton* target = nullptr;
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || QKeySequence::mnemonic(button->text()) != key) continue;
            // A later match replaces the kept one only when it sits on a tab page and the kept one
            // does not, so among equals the earlier in findChildren order wins.
            if (!target || (onTabPage(button, window_) && !onTabPage(target, window_))) target = button;
        }
        if (!target) return QObject::eventFilter(watched, event);
        target->setFocus(Qt::ShortcutFocusReason);
        target->animateClick();
        // Returning true consumes the event, so Qt does not also move the focus on to the next
        // candidate.
        return true;
    }

  private:
    QWidget* window_;
};

} // namespace

void clickOnSharedAccelerator(QWidget* window)
{
    // The filter is parented to the window and so lives as long as the window; one filter serves
    // all of its buttons.
    auto* filter = new SharedAccelerator(window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        button->installEventFilter(filter);
}
