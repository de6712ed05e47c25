#include "data/library/database_check.h"

#include <QMetaObject>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The tests' hold on the checks.
std::mutex holdMutex;
std::condition_variable holdChanged;
bool checksHeld = false;

} // namespace

BackgroundCheck::BackgroundCheck(const QString& path, QObject* receiver,
                                 std::function<void(const DatabaseCheck&)> verdict)
    : receiver_(receiver), handOver_(std::move(verdict)), thread_([this, path] { run(path); })
{
}

BackgroundCheck::~BackgroundCheck()
{
    {
        const std::lock_guard lock(holdMutex);
        abandoned_ = true;
    }
    holdChanged.notify_all();
    thread_.join();
}

void BackgroundCheck::hold(bool held)
{
    {
        const std::lock_guard lock(holdMutex);
        checksHeld = held;
    }
    holdChanged.notify_all();
}

void BackgroundCheck::run(const QString& path)
{
    {
        std::unique_lock lock(holdMutex);
        holdChanged.wait(lock, [this] { return !checksHeld || abandoned_ || awaited_; });
        if (abandoned_) return;
    }
    // The desk's own start comes first where the processor is shared: the check reads the whole file.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    const DatabaseCheck check = checkDatabaseFile(path);
    // Handed over before the verdict is told to those who wait: once wait() returns, the receiver's event loop
    // has it.
    QMetaObject::invokeMethod(
        receiver_, [handOver = handOver_, check] { handOver(check); }, Qt::QueuedConnection);
    {
        const std::lock_guard lock(mutex_);
        verdict_ = check;
    }
    done_.notify_all();
}

DatabaseCheck BackgroundCheck::wait()
{
    {
        const std::lock_guard lock(holdMutex);
        awaited_ = true;
    }
    holdChanged.notify_all();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return verdict_.has_value(); });
    return *verdict_;
}

std::optional<DatabaseCheck> BackgroundCheck::verdict() const
{
    const std::lock_guard lock(mutex_);
    return verdict_;
}
