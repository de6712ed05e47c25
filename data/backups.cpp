/*
 * Makes, lists, prunes, checks and restores backups of the library database. Each backup is an
 * SQLite file whose name carries its time, a sequence for backups made in the same second, and a
 * kind word. Copies go through the SQLite online backup API into a ".part" file, which is renamed
 * only once complete. makeBackup writes and then prunes. restoreBackup checks the chosen file,
 * backs up the live database, copies the backup into the open connection and reopens it.
 * replaceDatabaseFile swaps files on disk instead, setting the old file aside.
 */
#include "data/backups.h"

#include "data/admin_settings.h"
#include "data/database.h"
#include "data/dates.h"
#include "data/error_texts.h"
#include "data/errors.h"
#include "data/status_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <set>
#include <sqlite3.h>

namespace {

// The ten newest backups are always kept; older ones survive only as the newest of one of the last
// twelve months.
constexpr int kKeptNewest = 10;
constexpr int kKeptMonths = 12;

struct KindName {
    BackupKind kind;
    const char* word;   // in the file name
    const char* reason; // shown
};
// The words are parsed back from file names, so changing one leaves older backups of that kind out
// of the list.
constexpr KindName kKindNames[] = {
    {BackupKind::Close, "zavreni", "při zavření"},
    {BackupKind::Manual, "rucni", "ručně"},
    {BackupKind::BeforeRestore, "pred-obnovou", "před obnovou"},
    {BackupKind::BeforeSchoolYear, "pred-novym-rokem", "před novým školním rokem"},
    {BackupKind::BeforeImport, "pred-importem", "před importem žáků"},
};

// Expects the kind to have a row in kKindNames.
const KindName& kindName(BackupKind kind)
{
    return *std::find_if(std::begin(kKindNames), std::end(kKindNames),
                         [kind](const KindName& k) { return k.kind == kind; });
}

// "lendora-2026-12-16-143005-" and, for a later backup of the same second, "lendora-2026-12-16-143005-2-".
QString backupNamePrefix(const BackupFile& b)
{
    // The first backup of a second carries no number; the second gets "-2".
    const QString sequence = b.sequence > 1 ? QStringLiteral("-%1").arg(b.sequence) : QString();
    return QStringLiteral("lendora-%1%2-").arg(b.made.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), sequence);
}

std::optional<BackupFile> parseBackupName(const QFileInfo& file)
{
    // Captures the time, the optional sequence and the kind word; files that do not match are
    // skipped.
    static const QRegularExpression name(
        QStringLiteral("^lendora-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?-([a-z-]+)\\.sqlite$"));
    const QRegularExpressionMatch m = name.match(file.fileName());
    if (!m.hasMatch()) return std::nullopt;
    BackupFile b;
    b.path = file.filePath();
    b.made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss"));
    // No sequence means 1, as backupNamePrefix writes it.
    b.sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                   [&](const KindName& k) { return m.captured(3) == QLatin1String(k.word); });
    // An impossible time such as month 13, or an unknown word, gives no entry.
    if (!b.made.isValid() || kind == std::end(kKindNames)) return std::nullopt;
    b.kind = kind->kind;
    return b;
}

bool newerFirst(const BackupFile& a, const BackupFile& b)
{
    // Newest first: by time, and within the same second by the higher sequence.
    return a.made != b.made ? a.made > b.made : a.sequence > b.sequence;
}

// A database file opened by the engine alone, closed when it goes out of scope.
class EngineFile {
  public:
    EngineFile(const QString& path, int flags)
    {
        // The result code is kept for the caller; the destructor closes whatever handle the engine
        // returned.
        rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    }
    ~EngineFile() { sqlite3_close(db_); }
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    sqlite3* handle() const { return db_; }
    int openResult() const { return rc_; }
    QString error() const
    {
        // A null handle means the engine could not allocate one, hence the out-of-memory text.
        return db_ ? databaseErrorText(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)))
                   : QStringLiteral("nedostatek paměti");
    }

  private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

// A statement of an engine file, finalized when it goes out of scope.
class EngineStatement {
  public:
    EngineStatement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~EngineStatement() { sqlite3_finalize(stmt_); }
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;

    bool prepared() const { return rc_ == SQLITE_OK && stmt_; }
    int result() const { return rc_; }
    void bind(int i, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because utf8 is gone
        // when bind returns.
        sqlite3_bind_text(stmt_, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    // True for a row; the result code tells the rest.
    bool step()
    {
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)));
    }
    int integer(int column) const { return sqlite3_column_int(stmt_, column); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

bool isDamage(int rc)
{
    // Masks an extended code to its primary code, so every variant of corrupt or not-a-database
    // counts as damage.
    return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

// Copies a whole database into a new file through the online backup API: one consistent state of the source.
void copyDatabase(sqlite3* source, const QString& target)
{
    // The copy goes into a fresh file, not over an older one.
    QFile::remove(target);
    int rc;
    QString why;
    {
        // dest is closed at the end of this block, before the failed target and its journal are
        // removed.
        EngineFile dest(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        rc = dest.openResult();
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(dest.handle(), "main", source, "main");
            if (backup) {
                // -1 copies all pages in one step; finish returns any error of that step.
                sqlite3_backup_step(backup, -1);
                rc = sqlite3_backup_finish(backup);
            } else {
                rc = sqlite3_errcode(dest.handle());
            }
        }
        // The error text is taken while the handle is still open.
        if (rc != SQLITE_OK) why = dest.error();
    }
    if (rc == SQLITE_OK) return;
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    throw DbError(QStringLiteral("Kopii databáze \"%1\" nelze vytvořit: %2").arg(target, why));
}

// Backs up the open database into the folder, without removing any backup.
BackupFile writeBackup(BackupKind kind, const QString& folder)
{
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Složku záloh \"%1\" nelze vytvořit.").arg(folder));
    const QTime now = QTime::currentTime();
    BackupFile b;
    b.kind = kind;
    // Milliseconds are dropped so that the time matches the second-precision name.
    b.made = QDateTime(today(), QTime(now.hour(), now.minute(), now.second()));
    // A backup made in the same second as another, whatever its kind, comes after it.
    const QDir dir(folder);
    // A name taken by any kind raises the sequence. Example: a manual backup at 14:30:05 makes a
    // close backup of the same second "-2-".
    while (!dir.entryList({backupNamePrefix(b) + QStringLiteral("*.sqlite")}, QDir::Files).isEmpty())
        ++b.sequence;
    b.path = dir.filePath(backupNamePrefix(b) + QLatin1String(kindName(kind).word) + QStringLiteral(".sqlite"));
    // Written under another name first: the list never shows half a backup.
    const QString part = b.path + QStringLiteral(".part");
    copyDatabase(databaseHandle(), part);
    if (!QFile::rename(part, b.path)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("Zálohu \"%1\" nelze uložit.").arg(b.path));
    }
    return b;
}

void pruneBackups(const QString& folder)
{
    // Removes exactly the files that backupsToRemove chooses from the current list.
    for (const BackupFile& b : backupsToRemove(listBackups(folder), today()))
        QFile::remove(b.path);
}

} // namespace

QString backupReason(BackupKind kind)
{
    return QString::fromUtf8(kindName(kind).reason);
}

QString backupMadeText(const BackupFile& backup)
{
    return formatDate(backup.made.date()) + QLatin1Char(' ') + backup.made.time().toString(QStringLiteral("HH:mm"));
}

QString backupFolder()
{
    // Without a chosen folder, "zalohy" beside the open database is used, or beside kDatabaseFile
    // when none is open.
    const QString chosen = readAdminSettings().backupFolder;
    if (!chosen.isEmpty()) return chosen;
    const QString database = databasePath();
    return QFileInfo(database.isEmpty() ? kDatabaseFile : database).absoluteDir().filePath(QStringLiteral("zalohy"));
}

std::vector<BackupFile> listBackups(const QString& folder)
{
    std::vector<BackupFile> backups;
    // Only names that parseBackupName accepts are listed, newest first.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("lendora-*.sqlite")}, QDir::Files);
    for (const QFileInfo& file : files)
        if (const auto b = parseBackupName(file)) backups.push_back(*b);
    std::sort(backups.begin(), backups.end(), newerFirst);
    return backups;
}

std::vector<BackupFile> backupsToRemove(std::vector<BackupFile> backups, const QDate& today)
{
    // Sorted here, so callers may pass backups in any order.
    std::sort(backups.begin(), backups.end(), newerFirst);
    // A running month count: monthsAgo 0 is the current month and 11 the oldest kept; a backup
    // dated in the future is never kept beyond the ten newest.
    const auto monthOf = [](const QDate& d) { return d.year() * 12 + d.month() - 1; };
    std::set<int> monthsKept;
    std::vector<BackupFile> removed;
    for (size_t i = 0; i < backups.size(); ++i) {
        const int month = monthOf(backups[i].made.date());
        const int monthsAgo = monthOf(today) - month;
        // Months are claimed even by the ten newest. So with twelve backups all from this month,
        // the 11th and 12th are removed because their month is already taken.
        const bool newestOfItsMonth = monthsAgo >= 0 && monthsAgo < kKeptMonths && monthsKept.insert(month).second;
        if (i >= kKeptNewest && !newestOfItsMonth) removed.push_back(backups[i]);
    }
    return removed;
}

BackupFile makeBackup(BackupKind kind)
{
    const QString folder = backupFolder();
    // Writing before pruning counts the new backup among the newest.
    const BackupFile b = writeBackup(kind, folder);
    pruneBackups(folder);
    return b;
}

BackupCounts backupCounts(const QString& path)
{
    const auto unreadable = [&](const QString& why) {
        return DbError(QStringLiteral("Zálohu \"%1\" nelze přečíst: %2").arg(QFileInfo(path).fileName(), why));
    };
    if (!QFileInfo(path).isFile()) throw unreadable(QStringLiteral("soubor neexistuje"));
    const EngineFile file(path, SQLITE_OPEN_READONLY);
    if (file.openResult() != SQLITE_OK) throw unreadable(file.error());
    // A file lacking these tables fails to prepare, so a database that is not a library is refused
    // as unreadable.
    EngineStatement counts(file.handle(), "SELECT (SELECT count(*) FROM zakaznici), (SELECT count(*) FROM media),"
                                          " (SELECT count(*) FROM historie WHERE Stav IN (?1, ?2))");
    if (!counts.prepared()) throw unreadable(file.error());
    counts.bind(1, stav::Vypujceno);
    counts.bind(2, stav::Nevraceno);
    if (!counts.step()) throw unreadable(file.error());
    return {counts.integer(0), counts.integer(1), counts.integer(2)};
}

DatabaseCheck checkDatabaseFile(const QString& path)
{
    // A missing file gives the same result as a passing check.
    if (!QFileInfo(path).isFile()) return {};
    const EngineFile file(path, SQLITE_OPEN_READONLY);
    // Only damage codes mark the file as damaged; other failures, such as a busy or inaccessible
    // file, give the passing result.
    const auto verdict = [&](int rc) { return isDamage(rc) ? DatabaseCheck{false, file.error()} : DatabaseCheck{}; };
    if (file.openResult() != SQLITE_OK) return verdict(file.openResult());
    EngineStatement check(file.handle(), "PRAGMA quick_check");
    if (!check.prepared()) return verdict(check.result());
    if (!check.step()) return verdict(check.result());
    const QString answer = check.text(0);
    // quick_check answers a single "ok" when sound; otherwise only its first reported problem is
    // kept.
    if (answer == QLatin1String("ok")) return {};
    return {false, answer};
}

std::optional<BackupFile> newestIntactBackup(const QString& folder)
{
    // Newest first: the first backup that passes the check and holds the library tables is
    // returned.
    for (const BackupFile& b : listBackups(folder)) {
        if (!checkDatabaseFile(b.path).intact) continue;
        try {
            backupCounts(b.path);
            return b;
        } catch (const DbError&) {
            continue; // not a library
        }
    }
    return std::nullopt;
}

void restoreBackup(const QString& backupPath)
{
    const DatabaseCheck check = checkDatabaseFile(backupPath);
    if (!check.intact)
        throw AppError(QStringLiteral("Záloha \"%1\" je poškozená (%2), obnovit z ní nelze.")
                           .arg(QFileInfo(backupPath).fileName(), check.damage));
    backupCounts(backupPath); // a file that is no library is refused before anything changes
    const QString folder = backupFolder();
    const QString database = databasePath();
    // This safety backup is made only after both checks pass, and before the live database is
    // touched.
    writeBackup(BackupKind::BeforeRestore, folder);
    {
        const EngineFile source(backupPath, SQLITE_OPEN_READONLY);
        sqlite3* live = databaseHandle();
        QString why = source.openResult() != SQLITE_OK ? source.error() : QString();
        if (why.isEmpty()) {
            // The backup API overwrites the open connection's pages, so the database file is
            // replaced without closing it.
            sqlite3_backup* backup = sqlite3_backup_init(live, "main", source.handle(), "main");
            if (backup) sqlite3_backup_step(backup, -1);
            if (!backup || sqlite3_backup_finish(backup) != SQLITE_OK) why = QString::fromUtf8(sqlite3_errmsg(live));
        }
        if (!why.isEmpty())
            throw DbError(QStringLiteral("Obnova ze zálohy \"%1\" selhala, databáze zůstala beze změny: %2")
                              .arg(QFileInfo(backupPath).fileName(), why));
    }
    // Opened again, the database gets its tables and functions as a database opened at start.
    openDatabase(database);
    // Pruning afterwards counts the before-restore backup among the newest.
    pruneBackups(folder);
}

QString replaceDatabaseFile(const QString& databasePath, const QString& backupPath)
{
    // The backup is copied completely before any file on disk is moved.
    const QString part = databasePath + QStringLiteral(".part");
    {
        const EngineFile source(backupPath, SQLITE_OPEN_READONLY);
        if (source.openResult() != SQLITE_OK)
            throw DbError(QStringLiteral("Zálohu \"%1\" nelze otevřít: %2").arg(backupPath, source.error()));
        copyDatabase(source.handle(), part);
    }
    const QFileInfo info(databasePath);
    const QString stamp = QDateTime(today(), QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const auto asideName = [&](int n) {
        return info.dir().filePath(
            QStringLiteral("%1-poskozena-%2%3.%4")
                .arg(info.completeBaseName(), stamp, n > 1 ? QStringLiteral("-%1").arg(n) : QString(), info.suffix()));
    };
    // A free name is searched: "<base>-poskozena-<stamp>.<suffix>", then "-2", "-3" and so on.
    QString aside = asideName(1);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = asideName(n);
    // When no database file exists, nothing is set aside and an empty path is returned.
    const bool present = info.exists();
    if (present && !QFile::rename(databasePath, aside)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("Poškozenou databázi \"%1\" nelze přejmenovat.").arg(databasePath));
    }
    // A journal left beside the database belongs to the file set aside, not to the copy that takes its place.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(databasePath + QLatin1String(suffix)))
            QFile::rename(databasePath + QLatin1String(suffix), aside + QLatin1String(suffix));
    if (!QFile::rename(part, databasePath)) {
        // If the copy cannot take its place, the old file is put back under its own name.
        if (present) QFile::rename(aside, databasePath);
        QFile::remove(part);
        throw FileError(QStringLiteral("Zálohu nelze přesunout na místo databáze \"%1\".").arg(databasePath));
    }
    return present ? aside : QString();
}
