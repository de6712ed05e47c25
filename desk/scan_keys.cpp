#include "desk/scan_keys.h"

#include "ui/guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <vector>

namespace {

std::function<qint64(const QKeyEvent&)> keyTimeForTests;

qint64 keyTime(const QKeyEvent& key)
{
    if (keyTimeForTests) return keyTimeForTests(key);
    if (key.timestamp() != 0) return static_cast<qint64>(key.timestamp());
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

bool isEnter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Shift comes before every capital a scanner types; it neither ends nor slows a run.
bool onlyModifier(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// A character typed, not a shortcut: no Ctrl, Alt or Meta, unless both Ctrl and Alt (AltGr on some systems).
bool typesCharacter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers held = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held != Qt::NoModifier && held != (Qt::ControlModifier | Qt::AltModifier)) return false;
    return !key.text().isEmpty() && key.text().at(0).isPrint();
}

// A search box: an edit of its own, not the edit inside a date box.
QLineEdit* searchBox(QWidget* w)
{
    auto* box = qobject_cast<QLineEdit*>(w);
    return box && !qobject_cast<QAbstractSpinBox*>(box->parentWidget()) ? box : nullptr;
}

// A control that shows what is typed into it: its keys reach it, and are undone when they were a scan.
bool showsTyping(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

} // namespace

void setKeyTimeForTests(std::function<qint64(const QKeyEvent&)> time)
{
    keyTimeForTests = std::move(time);
}

ScanKeys::ScanKeys(QWidget* desk, std::function<std::function<void()>()> snapshot,
                   std::function<void(const Scan&)> take)
    : QObject(desk), desk_(desk), snapshot_(std::move(snapshot)), take_(std::move(take))
{
    qApp->installEventFilter(this);
}

bool ScanKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != desk_ || QApplication::activeModalWidget()) return false;
    // A key the focus did not take goes on to its parents: it is heard once, at the focus.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != widget) return false;
    bool taken = false;
    guarded([&] { taken = keyPressed(widget, static_cast<QKeyEvent*>(event)); });
    return taken;
}

void ScanKeys::forget()
{
    run_.clear();
    runTarget_ = nullptr;
    beforeRun_ = nullptr;
}

bool ScanKeys::keyPressed(QWidget* focus, QKeyEvent* key)
{
    if (onlyModifier(*key)) return false;
    if (textTarget_ != focus) {
        // The box's text began while the desk was as it may be no more.
        textTarget_ = nullptr;
        beforeText_ = nullptr;
    }
    const qint64 now = keyTime(*key);
    const bool here = runTarget_ == focus && !run_.isEmpty();
    const bool quick = here && now - lastKeyMs_ >= 0 && now - lastKeyMs_ <= kScannerGapMs;
    if (isEnter(*key)) {
        const bool taken = enterPressed(focus, quick);
        forget();
        if (taken) {
            textTarget_ = nullptr;
            beforeText_ = nullptr;
        }
        return taken;
    }
    if (!typesCharacter(*key)) {
        forget();
        return false;
    }
    const bool typing = showsTyping(focus);
    if (!typing && !here && key->key() == Qt::Key_Space) return false; // a button's or a check box's space
    if (typing ? !quick : !here) {
        // A new run: in a box, every pause begins one; elsewhere, what is typed there adds up until Enter.
        run_.clear();
        runTarget_ = focus;
        runQuick_ = true;
        beforeRun_ = typing ? snapshot_() : nullptr;
    } else if (!quick) {
        runQuick_ = false;
    }
    if (QLineEdit* box = searchBox(focus); box && (box->text().isEmpty() || box->selectedText() == box->text())) {
        // The box's text begins with this key.
        textTarget_ = box;
        beforeText_ = beforeRun_ ? beforeRun_ : snapshot_();
    }
    run_ += key->text();
    lastKeyMs_ = now;
    return !typing;
}

bool ScanKeys::enterPressed(QWidget* focus, bool quick)
{
    struct Reading {
        QString text;
        std::function<void()> back; // to the desk before the text was typed
        bool scanner;               // came as a scanner types
    };
    std::vector<Reading> readings;
    // The text of the box that has the focus afterwards is selected: the next code, scanned or typed by hand,
    // takes its place. After a dialog the desk may not be active yet: its box gets the focus back when it is.
    const auto take = [this](const Scan& scan) {
        take_(scan);
        QWidget* after = QApplication::focusWidget();
        if (!after || after->window() != desk_) after = desk_->focusWidget();
        if (QLineEdit* box = searchBox(after)) box->selectAll();
    };
    const bool here = runTarget_ == focus && !run_.isEmpty();
    if (showsTyping(focus)) {
        QLineEdit* box = searchBox(focus);
        if (here && runQuick_ && quick && (!box || box->text().endsWith(run_)))
            readings.push_back({run_, beforeRun_, true});
        if (box && box == textTarget_ && !box->text().trimmed().isEmpty())
            readings.push_back({box->text(), beforeText_, false});
    } else if (here) {
        readings.push_back({run_, nullptr, true});
    }
    for (const Reading& reading : readings) {
        const Scan scan = readScan(reading.text);
        if (scan.kind == Scan::Kind::Unknown) continue;
        if (reading.back) reading.back();
        take(scan);
        return true;
    }
    // No code: a scan all the same when a scanner typed it, or when it was typed where nothing else reads it.
    for (const Reading& reading : readings) {
        if (!reading.scanner || (showsTyping(focus) && reading.text.trimmed().size() < kShortestUnknownScan)) continue;
        if (reading.back) reading.back();
        take(readScan(reading.text));
        return true;
    }
    return false;
}
