#pragma once
// The base of the test classes that work with windows: each test function gets a fresh message-box seam,
// and its cleanup fails a test that left a box unseen (shown and never taken, or a confirmation shown with no
// answer queued), or an answer unused, and closes what the test left open.
#include "support/fixture.h"

#include <QObject>
#include <memory>
#include <stdexcept>
#include <typeinfo>

class GuiTest : public QObject {
    Q_OBJECT

  public:
    // The seam of the running test function; a MessageBoxes the test makes itself nests inside it.
    MessageBoxes& boxes() { return *boxes_; }

    // What the functions of a test file share (a library with the file's rows, a desk over it): made by the
    // first call in a test function and ended by its cleanup(), before the boxes are checked. A function that
    // needs something else does not call it. `auto& [lib, desk] = fixture<DeskOver<Library>>();`
    template <class T> T& fixture()
    {
        if (!fixture_) {
            fixture_ = std::make_shared<T>();
            fixtureType_ = &typeid(T);
        }
        if (*fixtureType_ != typeid(T)) throw std::logic_error("one fixture type per test function");
        return *static_cast<T*>(fixture_.get());
    }

  protected slots:
    void init();
    void cleanup();

  private:
    std::unique_ptr<MessageBoxes> boxes_;
    std::shared_ptr<void> fixture_;
    const std::type_info* fixtureType_ = nullptr;
};
