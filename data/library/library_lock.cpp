/*
 * Guards a library folder with a QLockFile and turns a refused lock into a Czech explanation. The
 * constructor fixes the absolute path for messages and turns off takeover by age. take() makes one
 * attempt, then tells a lock file that cannot be created apart from one that another process
 * holds, on this computer or another.
 */
#include "data/library/library_lock.h"

#include "data/base/error_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>
#include <cerrno>

LibraryLock::LibraryLock(const QString& path) : path_(QFileInfo(path).absoluteFilePath()), lock_(path)
{
    // A lock is never taken over for its age: only when its desk is known to have ended.
    lock_.setStaleLockTime(0);
}

std::optional<QString> LibraryLock::take()
{
    if (lock_.tryLock(0)) return std::nullopt;
    const QString folder = QDir::toNativeSeparators(QFileInfo(path_).absolutePath());
    const QString file = QDir::toNativeSeparators(path_);
    if (lock_.error() != QLockFile::LockFailedError) {
        // The lock file could not be made: the folder refuses it, or there is no room for it.
        const QStorageInfo storage(folder);
        // The causes are checked in this order: read-only storage, then a folder without write
        // permission, then zero free bytes. When none applies, why stays 0 and the message gives
        // general advice instead of a system error text.
        const int why = storage.isReadOnly()              ? EROFS
                        : !QFileInfo(folder).isWritable() ? EACCES
                        : storage.bytesAvailable() == 0   ? ENOSPC
                                                          : 0;
        return QStringLiteral("Do složky knihovny „%1“ nelze zapisovat: Lendora v ní nemůže založit soubor „%2“. %3")
            .arg(folder, QFileInfo(path_).fileName(),
                 why ? systemErrorText(why)
                     : QStringLiteral("Zkontrolujte, zda je na disku místo a zda do složky smíte zapisovat."));
    }
    qint64 pid = 0;
    QString host;
    QString application;
    // The lock is held but its owner cannot be read, so the user is told to delete the file by
    // hand.
    if (!lock_.getLockInfo(&pid, &host, &application))
        return QStringLiteral("Knihovnu v této složce drží zámek „%1“, o kterém nelze zjistit, komu patří. Pokud s ní "
                              "Lendora nikde nepracuje, smažte tento soubor a spusťte Lendoru znovu.")
            .arg(file);
    // On the same computer the message names the process and gives no deletion advice. For another
    // host it does give that advice, since this computer cannot see whether that process still
    // runs.
    if (host == QSysInfo::machineHostName())
        return QStringLiteral("Lendora už s knihovnou v této složce pracuje (počítač „%1“, proces %2). Druhou kopii "
                              "nelze spustit.")
            .arg(host)
            .arg(pid);
    return QStringLiteral("S knihovnou v této složce pracuje Lendora na počítači „%1“ (proces %2). Ukončete ji tam. "
                          "Pokud tam už neběží (počítač se vypnul nebo spadl dřív, než se zavřela), smažte soubor "
                          "„%3“ a spusťte Lendoru znovu.")
        .arg(host)
        .arg(pid)
        .arg(file);
}
