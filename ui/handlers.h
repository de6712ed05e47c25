#pragma once
// Handlers that a window runs besides its controls' signals (those are connected by onEvent, ui/guard.h): its
// activation when it is first shown, and an edit's change handler when code sets the edit's text.
#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

// A window's activation handler (FormActivate), run once, inside the guard, when the window is first shown.
// Showing it again, or closing a modal window or a message box over it, does not run it again.
class Activation : public QObject {
  public:
    enum class When {
        Shown,   // as the window is shown, after its own show handling: a modal window, filled before it is used
        OnScreen // once the window is on screen, made the program's active window: the main window
    };
    Activation(QWidget* window, std::function<void()> formActivate, When when = When::Shown);
    // The window has been shown, so its activation has run or is on its way.
    bool started() const { return started_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    std::function<void()> formActivate_;
    When when_;
    bool started_ = false;
};

// Sets an edit's text as the user would: when the text changes, the change handler runs once, for the whole
// new text. Its exceptions travel on to the caller.
void setEditText(QLineEdit* edit, const QString& text, const std::function<void()>& changeHandler);
