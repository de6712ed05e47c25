#pragma once
// The check of the library's database file at start (checkDatabaseFile: the engine's quick check, read-only)
// on a thread and an engine connection of its own, so that the library opens and the desk shows while the
// check reads the whole file (most of a second on a large library). Whoever starts it keeps every write to
// the library waiting for the verdict (setLibraryWriteGate, data/db/engine.h).
#include "data/library/backups.h"

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class BackgroundCheck {
  public:
    // Starts checking the file. The verdict is handed to `verdict` on the thread of `receiver`, by its event
    // loop; the receiver outlives the check.
    BackgroundCheck(const QString& path, QObject* receiver, std::function<void(const DatabaseCheck&)> verdict);
    // Waits for the check to end (a check held for a test does not begin).
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    // Blocks until the verdict is in. Once it is, the verdict's hand-over to the receiver is on its way.
    DatabaseCheck wait();
    // The verdict, when it is in.
    std::optional<DatabaseCheck> verdict() const;

    // For tests: while held, a check that is started waits before it begins until it is released or its
    // verdict is waited for; so a test looks at the desk before the verdict without depending on how long the
    // check takes.
    static void hold(bool held);

  private:
    void run(const QString& path);

    QObject* receiver_;
    std::function<void(const DatabaseCheck&)> handOver_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::optional<DatabaseCheck> verdict_;
    bool abandoned_ = false; // these two guarded by the hold's mutex
    bool awaited_ = false;
    std::thread thread_;
};
