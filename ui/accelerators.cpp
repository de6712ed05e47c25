#include "ui/accelerators.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeySequence>
#include <QShortcutEvent>

namespace {

class SharedAccelerator : public QObject {
public:
    SharedAccelerator(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || !static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return QObject::eventFilter(watched, event);
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == key) {
                button->setFocus(Qt::ShortcutFocusReason);
                button->animateClick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

} // namespace

void clickFirstOnSharedAccelerator(QWidget* window)
{
    auto* filter = new SharedAccelerator(window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) button->installEventFilter(filter);
}
