#pragma once
// The desk's ear for scans. A barcode scanner is a keyboard: it types a code a few milliseconds a key and
// ends it with Enter, into whatever control of the desk has the focus. This filter of the application's keys
// hears a text ended by Enter and hands it on as a scan when it is one:
//   - in a search box: the keys that came in one quick run (a scanner) or the box's whole text (a code typed
//     by hand) when either is a code; a quick run that is no code is an unknown code; a text typed by hand
//     that is no code stays a search, as without a scanner;
//   - in a date box: a quick run;
//   - in any other control (a grid, a button): every character typed there is kept for the scan and reaches
//     the control no more (a grid would move to the row it spells, a button would be pressed by a space
//     that begins a scan). A space or an Enter with nothing typed before it goes to the control.
// What the keys changed in a search or date box is undone before the scan is taken: the desk gives a way
// back to how it was when the run or the box's text began.
#include "data/lending/codes.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

class ScanKeys : public QObject {
  public:
    // `snapshot` returns the way back to the desk as it is now; `take` acts on a scan.
    ScanKeys(QWidget* desk, std::function<std::function<void()>()> snapshot, std::function<void(const Scan&)> take);

    // Keys that follow one another within this many milliseconds come from a scanner.
    static constexpr qint64 kScannerGapMs = 35;
    // A quick run that is no code counts as a scan from this many characters on (two quick keys and Enter may
    // be a fast hand).
    static constexpr int kShortestUnknownScan = 3;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keyPressed(QWidget* focus, QKeyEvent* key);
    bool enterPressed(QWidget* focus, bool quick);
    void forget();

    QWidget* desk_;
    std::function<std::function<void()>()> snapshot_;
    std::function<void(const Scan&)> take_;
    // The current run of keys: where it goes, what it typed, when its last key came, and the way back to
    // before it.
    QPointer<QWidget> runTarget_;
    QString run_;
    qint64 lastKeyMs_ = 0;
    bool runQuick_ = true; // every key of the run came quickly after the one before
    std::function<void()> beforeRun_;
    // The search box whose whole text began empty while watched, and the way back to before it.
    QPointer<QWidget> textTarget_;
    std::function<void()> beforeText_;
};

// When a key was pressed, in milliseconds: as the system stamped the event (a scan's keys come stamped a few
// milliseconds apart even while the desk is busy with each of them), or by a steady clock when it stamps
// none. Tests set a clock of their own, stepped as they type (empty: the usual one again).
void setKeyTimeForTests(std::function<qint64(const QKeyEvent&)> time);
