#include "data/library/backups.h"

#include "data/base/dates.h"
#include "data/base/error_texts.h"
#include "data/base/errors.h"
#include "data/base/status_words.h"
#include "data/db/database.h"
#include "data/db/engine.h"
#include "data/library/admin_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace {

constexpr int kKeptNewest = 10;
constexpr int kKeptMonths = 12;

struct KindName {
    BackupKind kind;
    const char* word;   // in the file name
    const char* reason; // shown
};
constexpr KindName kKindNames[] = {
    {BackupKind::Close, "zavreni", "při zavření"},
    {BackupKind::Manual, "rucni", "ručně"},
    {BackupKind::BeforeRestore, "pred-obnovou", "před obnovou"},
    {BackupKind::BeforeSchoolYear, "pred-novym-rokem", "před novým školním rokem"},
    {BackupKind::BeforeImport, "pred-importem", "před importem žáků"},
    {BackupKind::BeforeUpgrade, "pred-aktualizaci", "před aktualizací"},
};

const KindName& kindName(BackupKind kind)
{
    return *std::find_if(std::begin(kKindNames), std::end(kKindNames),
                         [kind](const KindName& k) { return k.kind == kind; });
}

// "lendora-2026-12-16-143005-" and, for a later backup of the same second, "lendora-2026-12-16-143005-2-".
QString backupNamePrefix(const BackupFile& b)
{
    const QString sequence = b.sequence > 1 ? QStringLiteral("-%1").arg(b.sequence) : QString();
    return QStringLiteral("lendora-%1%2-").arg(b.made.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), sequence);
}

std::optional<BackupFile> parseBackupName(const QFileInfo& file)
{
    static const QRegularExpression name(
        QStringLiteral("^lendora-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?-([a-z-]+)\\.sqlite$"));
    const QRegularExpressionMatch m = name.match(file.fileName());
    if (!m.hasMatch()) return std::nullopt;
    BackupFile b;
    b.path = file.filePath();
    b.made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss"));
    b.sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                   [&](const KindName& k) { return m.captured(3) == QLatin1String(k.word); });
    if (!b.made.isValid() || kind == std::end(kKindNames)) return std::nullopt;
    b.kind = kind->kind;
    return b;
}

bool newerFirst(const BackupFile& a, const BackupFile& b)
{
    return a.made != b.made ? a.made > b.made : a.sequence > b.sequence;
}

// Backs up the open database into the folder, without removing any backup.
BackupFile writeBackup(BackupKind kind, const QString& folder)
{
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Složku záloh \"%1\" nelze vytvořit.").arg(folder));
    const QTime now = QTime::currentTime();
    BackupFile b;
    b.kind = kind;
    b.made = QDateTime(today(), QTime(now.hour(), now.minute(), now.second()));
    // A backup made in the same second as another, whatever its kind, comes after it.
    const QDir dir(folder);
    while (!dir.entryList({backupNamePrefix(b) + QStringLiteral("*.sqlite")}, QDir::Files).isEmpty())
        ++b.sequence;
    b.path = dir.filePath(backupNamePrefix(b) + QLatin1String(kindName(kind).word) + QStringLiteral(".sqlite"));
    // Written under another name first: the list never shows half a backup.
    const QString part = b.path + QStringLiteral(".part");
    copyDatabase(nullptr, part);
    if (!QFile::rename(part, b.path)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("Zálohu \"%1\" nelze uložit.").arg(b.path));
    }
    return b;
}

void pruneBackups(const QString& folder)
{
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
    const QString chosen = readAdminSettings().backupFolder;
    if (!chosen.isEmpty()) return chosen;
    const QString database = databasePath();
    return QFileInfo(database.isEmpty() ? kDatabaseFile : database).absoluteDir().filePath(QStringLiteral("zalohy"));
}

std::vector<BackupFile> listBackups(const QString& folder)
{
    std::vector<BackupFile> backups;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("lendora-*.sqlite")}, QDir::Files);
    for (const QFileInfo& file : files)
        if (const auto b = parseBackupName(file)) backups.push_back(*b);
    std::sort(backups.begin(), backups.end(), newerFirst);
    return backups;
}

std::vector<BackupFile> backupsToRemove(std::vector<BackupFile> backups, const QDate& today)
{
    std::sort(backups.begin(), backups.end(), newerFirst);
    const auto monthOf = [](const QDate& d) { return d.year() * 12 + d.month() - 1; };
    std::set<int> monthsKept;
    std::vector<BackupFile> removed;
    for (size_t i = 0; i < backups.size(); ++i) {
        const int month = monthOf(backups[i].made.date());
        const int monthsAgo = monthOf(today) - month;
        const bool newestOfItsMonth = monthsAgo >= 0 && monthsAgo < kKeptMonths && monthsKept.insert(month).second;
        if (i >= kKeptNewest && !newestOfItsMonth) removed.push_back(backups[i]);
    }
    return removed;
}

BackupFile makeBackup(BackupKind kind)
{
    const QString folder = backupFolder();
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
    const EngineFile file(path, EngineFile::Access::ReadOnly);
    try {
        Statement counts(file,
                         "SELECT (SELECT count(*) FROM zakaznici), (SELECT count(*) FROM media),"
                         " (SELECT count(*) FROM historie WHERE Stav IN (?1, ?2))",
                         {stav::Vypujceno, stav::Nevraceno});
        if (!counts.step()) throw unreadable(file.error());
        return {counts.value(0).toInt(), counts.value(1).toInt(), counts.value(2).toInt()};
    } catch (const DbError& e) {
        throw unreadable(e.message());
    }
}

DatabaseCheck checkDatabaseFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) return {};
    const EngineFile file(path, EngineFile::Access::ReadOnly);
    const auto verdict = [&](int rc, const QString& why) {
        return isDamageCode(rc) ? DatabaseCheck{false, why} : DatabaseCheck{};
    };
    if (!file.opened()) return verdict(file.result(), file.error());
    try {
        Statement check(file, "PRAGMA quick_check");
        if (!check.step()) return {};
        const QString answer = check.value(0).toString();
        if (answer == QLatin1String("ok")) return {};
        return {false, answer};
    } catch (const DbError& e) {
        return verdict(e.engineCode(), e.message());
    }
}

std::optional<BackupFile> newestIntactBackup(const QString& folder)
{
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
    writeBackup(BackupKind::BeforeRestore, folder);
    try {
        restoreDatabase(EngineFile(backupPath, EngineFile::Access::ReadOnly));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Obnova ze zálohy \"%1\" selhala, databáze zůstala beze změny: %2")
                          .arg(QFileInfo(backupPath).fileName(), e.message()),
                      e.engineCode());
    }
    // Opened again, the database gets its functions as a database opened at start, and a backup of an
    // earlier version is brought up to date.
    openLibrary(database);
    pruneBackups(folder);
}

QString replaceDatabaseFile(const QString& databasePath, const QString& backupPath)
{
    const QString part = databasePath + QStringLiteral(".part");
    {
        const EngineFile source(backupPath, EngineFile::Access::ReadOnly);
        if (!source.opened())
            throw DbError(QStringLiteral("Zálohu \"%1\" nelze otevřít: %2").arg(backupPath, source.error()));
        copyDatabase(&source, part);
    }
    const QFileInfo info(databasePath);
    const QString stamp = QDateTime(today(), QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const auto asideName = [&](int n) {
        return info.dir().filePath(
            QStringLiteral("%1-poskozena-%2%3.%4")
                .arg(info.completeBaseName(), stamp, n > 1 ? QStringLiteral("-%1").arg(n) : QString(), info.suffix()));
    };
    QString aside = asideName(1);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = asideName(n);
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
        if (present) QFile::rename(aside, databasePath);
        QFile::remove(part);
        throw FileError(QStringLiteral("Zálohu nelze přesunout na místo databáze \"%1\".").arg(databasePath));
    }
    return present ? aside : QString();
}

void openLibrary(const QString& databasePath)
{
    openDatabase(databasePath, [](int) { writeBackup(BackupKind::BeforeUpgrade, backupFolder()); });
}
