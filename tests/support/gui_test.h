#pragma once
// The base of the test classes that work with windows: each test function gets a fresh message-box seam,
// and its cleanup fails a test that left a box unseen (shown and never taken, or a confirmation shown with no
// answer queued), or an answer unused, and closes what the test left open.
#include "support/fixture.h"

#include <QObject>
#include <memory>

class GuiTest : public QObject {
    Q_OBJECT

  public:
    // The seam of the running test function; a MessageBoxes the test makes itself nests inside it.
    MessageBoxes& boxes() { return *boxes_; }

  protected slots:
    void init();
    void cleanup();

  private:
    std::unique_ptr<MessageBoxes> boxes_;
};
