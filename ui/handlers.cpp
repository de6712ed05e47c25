/*
 * Activation watches its window only until the first Show event, then stops watching. It lets the
 * window handle that show itself, and then runs formActivate inside the guard, either at once or
 * from the event loop after activating the window. setEditText sets an edit's text with its
 * signals blocked and then calls the change handler once.
 */
#include "ui/handlers.h"

#include "ui/guard.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

Activation::Activation(QWidget* window, std::function<void()> formActivate, When when)
    : window_(window), formActivate_(std::move(formActivate)), when_(when)
{
    window_->installEventFilter(this);
}

bool Activation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::Show) return false;
    started_ = true;
    window_->removeEventFilter(this);
    // The window handles its show first (a dialog takes its place over its owner); the event is then done.
    static_cast<QObject*>(window_)->event(event);
    if (when_ == When::Shown) {
        guarded(formActivate_);
    } else {
        QTimer::singleShot(0, window_, [this] {
            window_->activateWindow();
            guarded(formActivate_);
        });
    }
    return true;
}

void setEditText(QLineEdit* edit, const QString& text, const std::function<void()>& changeHandler)
{
    if (edit->text() == text) return;
    {
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    }
    changeHandler();
}
