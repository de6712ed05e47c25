#pragma once
// One desk per library: a second desk over the same folder would charge the same days again. The lock is
// the file lendora.lock in the library's folder, holding the process and computer of the desk that has it.
#include <QLockFile>
#include <QString>
#include <optional>

inline const QString kLockFile = QStringLiteral("lendora.lock");

class LibraryLock {
  public:
    explicit LibraryLock(const QString& path = kLockFile);

    // Takes the lock; a lock that a desk of this computer left behind when it ended without closing is
    // taken over. None when this desk holds the lock; otherwise the Czech refusal that says why it cannot:
    // the folder cannot be written, a desk runs (its computer and process), or the lock is another
    // computer's (named, with how to release it).
    [[nodiscard]] std::optional<QString> take();

  private:
    QString path_;
    QLockFile lock_;
};
