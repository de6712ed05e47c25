/*
 * Makes, names, lists, prunes, checks and restores backup files of the library database. A
 * backup's file name carries the library identity, the second it was made, a sequence for the same
 * second and the kind word. parseBackupName reads these back, and listing, pruning and leftover
 * removal all go through it, so files named otherwise are ignored. writeBackup copies the open
 * database to a ".part" file, reads it back as a library and only then gives it its name.
 * makeBackup then prunes what backupsToRemove selects. examineBackup caches examineNow's verdict
 * per path, and restoreBackup checks afresh, backs up the current database, restores, reopens and
 * keeps the identity.
 */
#include "data/library/backups.h"

#include "data/base/dates.h"
#include "data/base/error_texts.h"
#include "data/base/errors.h"
#include "data/base/status_words.h"
#include "data/db/database.h"
#include "data/db/engine.h"
#include "data/db/query.h"
#include "data/db/schema.h"
#include "data/library/admin_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace {

// The keeping rules of backupsToRemove: the ten newest rotating backups, the newest of each month
// up to eleven months back, and three of each kind kept apart.
constexpr int kKeptNewest = 10;
constexpr int kKeptMonths = 12;
constexpr int kKeptOfEachKindApart = 3;

// One row per BackupKind. The word must fit the lowercase-and-hyphen kind group of the name
// pattern, or parseBackupName would never find the kind.
struct KindName {
    BackupKind kind;
    const char* word;   // in the file name
    const char* reason; // shown
    bool apart;         // made before a risky step: kept apart from the rotation
};
constexpr KindName kKindNames[] = {
    {BackupKind::Close, "zavreni", "při zavření", false},
    {BackupKind::Manual, "rucni", "ručně", false},
    {BackupKind::BeforeRestore, "pred-obnovou", "před obnovou", true},
    {BackupKind::BeforeSchoolYear, "pred-novym-rokem", "před novým školním rokem", true},
    {BackupKind::BeforeImport, "pred-importem", "před importem žáků", true},
    {BackupKind::BeforeUpgrade, "pred-aktualizaci", "před aktualizací", true},
};

const KindName& kindName(BackupKind kind)
{
    // The result is dereferenced without an end check, so every BackupKind needs a row in
    // kKindNames.
    return *std::find_if(std::begin(kKindNames), std::end(kKindNames),
                         [kind](const KindName& k) { return k.kind == kind; });
}

// "lendora-3f9a01c2d4e5-2026-12-16-143005-" and, for a later backup of the same second,
// "lendora-3f9a01c2d4e5-2026-12-16-143005-2-".
QString backupNamePrefix(const BackupFile& b)
{
    // An empty identity adds nothing, which gives the earlier versions' names. Sequence 1 adds
    // nothing; sequence 2 adds "-2" after the time, the optional number group the parser reads.
    const QString library = b.library.isEmpty() ? QString() : b.library + QLatin1Char('-');
    const QString sequence = b.sequence > 1 ? QStringLiteral("-%1").arg(b.sequence) : QString();
    return QStringLiteral("lendora-%1%2%3-")
        .arg(library, b.made.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), sequence);
}

// A backup's name, with the library's identity or, as earlier versions named them, without it.
std::optional<BackupFile> parseBackupName(const QString& path)
{
    // Groups: 1 the optional twelve-hex-digit identity, 2 the date and time, 3 the optional
    // sequence, 4 the kind word. A name of any other shape gives none.
    static const QRegularExpression name(
        QStringLiteral("^lendora-(?:([0-9a-f]{12})-)?(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?-([a-z-]+)\\.sqlite$"));
    const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
    if (!m.hasMatch()) return std::nullopt;
    BackupFile b;
    b.path = path;
    b.library = m.captured(1);
    // An impossible date or time fails to parse, and the name is rejected below together with an
    // unknown kind word.
    b.made = QDateTime::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd-HHmmss"));
    // A name without a sequence is the first backup of its second.
    b.sequence = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                   [&](const KindName& k) { return m.captured(4) == QLatin1String(k.word); });
    if (!b.made.isValid() || kind == std::end(kKindNames)) return std::nullopt;
    b.kind = kind->kind;
    return b;
}

bool newerFirst(const BackupFile& a, const BackupFile& b)
{
    // Newest first; within the same second, the higher sequence is the newer.
    return a.made != b.made ? a.made > b.made : a.sequence > b.sequence;
}

// "zalohy" beside the database: the library's own backup folder.
QString ownBackupFolder()
{
    const QString database = databasePath();
    // Without an open database path, the default database file's place is used.
    return QFileInfo(database.isEmpty() ? kDatabaseFile : database).absoluteDir().filePath(QStringLiteral("zalohy"));
}

bool sameFolder(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a folder that does not exist, so the cleaned absolute path
    // stands in. Two spellings of one existing folder compare equal.
    const auto path = [](const QString& folder) {
        const QFileInfo info(folder);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return path(a) == path(b);
}

// Whether a backup in the folder is the library's: named with its identity, or named by an earlier version
// in the library's own folder.
bool belongsTo(const BackupFile& b, const QString& library, bool unnamedAreOurs)
{
    // A name with an identity belongs only to that identity; one without it belongs only when
    // unnamed backups are taken for ours.
    return b.library.isEmpty() ? unnamedAreOurs : b.library == library;
}

// The files a backup of this library left half-written when it was cut short (a killed program, a full disk).
void removeLeftovers(const QString& folder, const QString& library)
{
    const bool unnamedAreOurs = sameFolder(folder, ownBackupFolder());
    const QDir dir(folder);
    for (const QString& suffix : {QStringLiteral(".part"), QStringLiteral(".part-journal")}) {
        // Each half-written file is parsed under the name it would have had, its suffix chopped,
        // so another library's is left alone.
        for (const QString& name : dir.entryList({QStringLiteral("lendora-*.sqlite") + suffix}, QDir::Files)) {
            const auto b = parseBackupName(dir.filePath(name.chopped(suffix.size())));
            if (b && belongsTo(*b, library, unnamedAreOurs)) QFile::remove(dir.filePath(name));
        }
    }
}

// Why the file is not a library this program can open, in Czech; empty when it is one. Reads only the
// schema. Raises DbError when the file cannot be read.
QString libraryShapeProblem(const EngineFile& file)
{
    Statement version(file, "PRAGMA user_version");
    const int fileVersion = version.step() ? version.value(0).toInt() : 0;
    // A newer schema is reported before any table is looked at. examineNow tells this text from
    // the others by its first word, "pochází".
    if (fileVersion > currentSchemaVersion())
        return QStringLiteral(
                   "pochází z novější verze programu (verze databáze %1, tento program zná nejvýše verzi %2)")
            .arg(fileVersion)
            .arg(currentSchemaVersion());
    QStringList missingTables, missingColumns;
    for (const LibraryTable& table : libraryCoreTables()) {
        Statement columns(file, "SELECT name FROM pragma_table_info(?1)", {table.name});
        QStringList present;
        while (columns.step())
            present << columns.value(0).toString().toLower();
        if (present.isEmpty()) {
            missingTables << table.name;
            continue;
        }
        QStringList missing;
        for (const QString& column : table.columns)
            if (!present.contains(column.toLower())) missing << column;
        if (!missing.isEmpty())
            missingColumns << QStringLiteral("%1 (%2)").arg(table.name, missing.join(QStringLiteral(", ")));
    }
    // Missing tables are reported in preference to missing columns, which are then left unsaid.
    if (!missingTables.isEmpty())
        return QStringLiteral("není databáze knihovny (chybí tabulky: %1)")
            .arg(missingTables.join(QStringLiteral(", ")));
    if (!missingColumns.isEmpty())
        return QStringLiteral("není databáze knihovny (chybí sloupce: %1)")
            .arg(missingColumns.join(QStringLiteral("; ")));
    return {};
}

BackupContent examineNow(const QString& path)
{
    // Every branch gives the long problem and the short word for the list; only an intact library
    // gets counts.
    if (!QFileInfo(path).isFile()) return {std::nullopt, QStringLiteral("neexistuje"), QStringLiteral("chybí")};
    // The quick check comes before opening, so a damaged file is shown as "poškozená" rather than
    // "nečitelná".
    const DatabaseCheck check = checkDatabaseFile(path);
    if (!check.intact)
        return {std::nullopt, QStringLiteral("je poškozená (%1)").arg(check.damage), QStringLiteral("poškozená")};
    const auto unreadable = [](const QString& why) {
        return BackupContent{std::nullopt, QStringLiteral("je nečitelná (%1)").arg(why), QStringLiteral("nečitelná")};
    };
    try {
        const EngineFile file(path, EngineFile::Access::ReadOnly);
        if (!file.opened()) return unreadable(file.error());
        const QString shape = libraryShapeProblem(file);
        if (!shape.isEmpty())
            return {std::nullopt, shape,
                    shape.startsWith(QStringLiteral("pochází")) ? QStringLiteral("novější verze")
                                                                : QStringLiteral("není knihovna")};
        // backupCounts opens the file again; a DbError it raises is caught below and shown as
        // unreadable.
        return {backupCounts(path), QString(), QString()};
    } catch (const DbError& e) {
        return unreadable(e.message());
    }
}

// Backs up the open database into the folder under the library's identity, without removing any backup.
BackupFile writeBackup(BackupKind kind, const QString& folder, const QString& library)
{
    // mkpath also succeeds for a folder that already exists.
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Složku záloh \"%1\" nelze vytvořit.").arg(folder));
    // Leftovers go before the sequence search, because the search pattern also matches ".part"
    // files: a killed backup's file would otherwise push the new one to a higher sequence.
    removeLeftovers(folder, library);
    const QTime now = QTime::currentTime();
    BackupFile b;
    b.kind = kind;
    b.library = library;
    // Milliseconds are dropped, so made equals what parseBackupName later reads from the name.
    b.made = QDateTime(today(), QTime(now.hour(), now.minute(), now.second()));
    // A backup made in the same second as another, whatever its kind, comes after it.
    const QDir dir(folder);
    // The pattern takes any kind word and suffix: after a close backup at 14:30:05, a manual one
    // in that second gets sequence 2, the next 3.
    while (!dir.entryList({backupNamePrefix(b) + QStringLiteral("*.sqlite*")}, QDir::Files).isEmpty())
        ++b.sequence;
    b.path = dir.filePath(backupNamePrefix(b) + QLatin1String(kindName(kind).word) + QStringLiteral(".sqlite"));
    // Written under another name first: the list never shows half a backup. What was written is read back
    // before it gets its name: a copy that is not whole is a failure, said as one.
    const QString part = b.path + QStringLiteral(".part");
    // A null source here, where replaceDatabaseFile passes an opened backup, copies the open
    // database.
    copyDatabase(nullptr, part);
    QString problem;
    try {
        // The copy must pass the same shape check as a backup offered for restore. An engine error
        // while reading it becomes the problem text.
        const EngineFile written(part, EngineFile::Access::ReadOnly);
        problem = written.opened() ? libraryShapeProblem(written) : written.error();
    } catch (const DbError& e) {
        problem = e.message();
    }
    // A failed rename fails the backup even with no problem found. The ".part" is removed, and the
    // problem is added in parentheses only when one is known.
    if (!problem.isEmpty() || !QFile::rename(part, b.path)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("Zálohu \"%1\" nelze uložit.%2")
                            .arg(QDir::toNativeSeparators(b.path),
                                 problem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(problem)));
    }
    return b;
}

void pruneBackups(const QString& folder)
{
    // Lists under the open library's identity, so other libraries' files never reach the rules. A
    // file that cannot be removed is simply selected again next time.
    for (const BackupFile& b : backupsToRemove(listBackups(folder), today()))
        QFile::remove(b.path);
}

void setLibraryIdentity(const QString& identity)
{
    // Sets every row of knihovna; the readers take the first row.
    eachRow(QStringLiteral("UPDATE knihovna SET Identita = ?"), {identity});
}

} // namespace

QString backupReason(BackupKind kind)
{
    // The reasons are stored as UTF-8 text.
    return QString::fromUtf8(kindName(kind).reason);
}

bool keptApart(BackupKind kind)
{
    return kindName(kind).apart;
}

QString backupMadeText(const BackupFile& backup)
{
    // The time is shown without seconds.
    return formatDate(backup.made.date()) + QLatin1Char(' ') + backup.made.time().toString(QStringLiteral("HH:mm"));
}

QString libraryIdentity()
{
    bool kept = false;
    // sqlite_master is asked first, so a database without the knihovna table does not raise on the
    // SELECT.
    eachRow(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'knihovna'"), {},
            [&](const QVariantList& row) { kept = row[0].toInt() > 0; });
    QString identity;
    if (kept)
        eachRow(QStringLiteral("SELECT Identita FROM knihovna LIMIT 1"), {},
                [&](const QVariantList& row) { identity = row[0].toString(); });
    // A missing or empty identity falls back to the one the library will be given when brought up
    // to date.
    return identity.isEmpty() ? identityForLibraryWithoutOne() : identity;
}

QString libraryIdentityOfFile(const QString& path)
{
    // Every failure gives an empty string: a missing file, one that does not open, a missing table
    // (DbError) or no row.
    if (!QFileInfo(path).isFile()) return {};
    try {
        const EngineFile file(path, EngineFile::Access::ReadOnly);
        if (!file.opened()) return {};
        Statement identity(file, "SELECT Identita FROM knihovna LIMIT 1");
        return identity.step() ? identity.value(0).toString() : QString();
    } catch (const DbError&) {
        return {};
    }
}

QString libraryOfDatabaseFile(const QString& databasePath, const QString& folder)
{
    // Example: a damaged database whose identity cannot be read, in a folder whose named backups
    // all carry one identity, gives that identity. Two identities, or only unnamed backups, give
    // an empty string.
    const QString held = libraryIdentityOfFile(databasePath);
    if (!held.isEmpty()) return held;
    std::set<QString> named;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("lendora-*.sqlite")}, QDir::Files))
        if (const auto b = parseBackupName(QDir(folder).filePath(name)); b && !b->library.isEmpty())
            named.insert(b->library);
    return named.size() == 1 ? *named.begin() : QString();
}

QString backupFolder()
{
    const QString chosen = readAdminSettings().backupFolder;
    // An empty setting means the library's own folder.
    return chosen.isEmpty() ? ownBackupFolder() : chosen;
}

std::vector<BackupFile> listBackups(const QString& folder)
{
    return listBackups(folder, libraryIdentity());
}

std::vector<BackupFile> listBackups(const QString& folder, const QString& library)
{
    // Unnamed backups are listed in any folder, but outside the own folder they are marked as of
    // an unknown library.
    const bool unnamedAreOurs = sameFolder(folder, ownBackupFolder());
    std::vector<BackupFile> backups;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("lendora-*.sqlite")}, QDir::Files);
    for (const QFileInfo& file : files) {
        std::optional<BackupFile> b = parseBackupName(file.filePath());
        // A backup named with another identity is skipped.
        if (!b || !(b->library.isEmpty() || b->library == library)) continue;
        b->ofUnknownLibrary = !belongsTo(*b, library, unnamedAreOurs);
        backups.push_back(*b);
    }
    std::sort(backups.begin(), backups.end(), newerFirst);
    return backups;
}

std::vector<BackupFile> backupsToRemove(std::vector<BackupFile> backups, const QDate& today)
{
    // The function sorts its own copy, so the caller's order does not matter; backupsRemovedByNext
    // appends to a sorted list.
    std::sort(backups.begin(), backups.end(), newerFirst);
    // Months become one running count, so January minus the previous December is 1 across the
    // year.
    const auto monthOf = [](const QDate& d) { return d.year() * 12 + d.month() - 1; };
    std::set<int> monthsKept;
    std::map<BackupKind, int> apart;
    int rotating = 0;
    std::vector<BackupFile> removed;
    for (const BackupFile& b : backups) {
        // A backup of an unknown library counts toward no limit and is never removed.
        if (b.ofUnknownLibrary) continue;
        if (keptApart(b.kind)) {
            // Example: of four backups made before a restore, the three newest stay and the fourth
            // goes, whatever their ages.
            if (++apart[b.kind] > kKeptOfEachKindApart) removed.push_back(b);
            continue;
        }
        const int month = monthOf(b.made.date());
        const int monthsAgo = monthOf(today) - month;
        // insert's second is true only for the first, newest backup seen in a month. The slot is
        // taken even by one of the ten newest. A future month, or one twelve or more months back,
        // never counts.
        const bool newestOfItsMonth = monthsAgo >= 0 && monthsAgo < kKeptMonths && monthsKept.insert(month).second;
        // rotating counts every rotating backup, kept or not. Example: if the ten newest are all
        // from this month, an eleventh from this month is removed, while the only one from three
        // months back stays.
        if (rotating++ >= kKeptNewest && !newestOfItsMonth) removed.push_back(b);
    }
    return removed;
}

std::vector<BackupFile> backupsRemovedByNext(BackupKind kind)
{
    // A pathless entry, newest of all, stands for the next backup so that the rules count it.
    std::vector<BackupFile> backups = listBackups(backupFolder());
    BackupFile next;
    next.kind = kind;
    next.library = libraryIdentity();
    next.made = QDateTime(today(), QTime::currentTime());
    // The largest sequence puts it before any backup made in the same second.
    next.sequence = std::numeric_limits<int>::max();
    backups.push_back(next);
    std::vector<BackupFile> removed = backupsToRemove(backups, today());
    std::erase_if(removed, [](const BackupFile& b) { return b.path.isEmpty(); });
    return removed;
}

BackupFile makeBackup(BackupKind kind)
{
    const QString folder = backupFolder();
    // Pruning follows only a written backup; a failed write throws before anything is removed.
    const BackupFile b = writeBackup(kind, folder, libraryIdentity());
    pruneBackups(folder);
    return b;
}

BackupCounts backupCounts(const QString& path)
{
    // Every failure, a missing table included, becomes one DbError that names the file.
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
    // What stands in the database's place and is no database is never taken for a new library.
    const QFileInfo info(path);
    // A file that does not exist counts as intact; opening the database handles that case.
    if (!info.exists()) return {};
    // A folder, or an empty file, in the database's place is reported as damage, so a new library
    // is never made over it.
    if (!info.isFile()) return {false, QStringLiteral("na jejím místě je složka nebo jiný objekt než soubor")};
    if (info.size() == 0) return {false, QStringLiteral("soubor je prázdný, 0 bajtů")};
    const EngineFile file(path, EngineFile::Access::ReadOnly);
    const QString found = QStringLiteral("databázový stroj v ní našel chyby");
    const auto verdict = [&](int rc, const QString& why) {
        // Only engine codes that mean damage condemn the file. Others, such as a lock, give the
        // default verdict and are left to opening.
        return isDamageCode(rc) ? DatabaseCheck{false, found, why} : DatabaseCheck{};
    };
    if (!file.opened()) return verdict(file.result(), file.error());
    try {
        Statement check(file, "PRAGMA quick_check");
        if (!check.step()) return {};
        const QString answer = check.value(0).toString();
        // quick_check answers "ok" when it finds nothing; otherwise its first row is the engine's
        // own words.
        if (answer == QLatin1String("ok")) return {};
        return {false, found, answer};
    } catch (const DbError& e) {
        return verdict(e.engineCode(), e.message());
    }
}

BackupContent examineBackup(const QString& path)
{
    // A backup does not change once written: what was found stands while its size and time stay.
    struct Examined {
        qint64 size;
        QDateTime modified;
        BackupContent content;
    };
    // A function-local cache keyed by absolute path, kept while the program runs. A file whose
    // size or time changed is examined again.
    static QHash<QString, Examined> examined;
    const QFileInfo info(path);
    const auto found = examined.constFind(info.absoluteFilePath());
    if (found != examined.cend() && found->size == info.size() && found->modified == info.lastModified())
        return found->content;
    BackupContent content = examineNow(path);
    examined.insert(info.absoluteFilePath(), {info.size(), info.lastModified(), content});
    return content;
}

std::optional<BackupFile> newestIntactBackup(const QString& folder, const QString& library)
{
    for (const BackupFile& b : listBackups(folder, library))
        if (!b.ofUnknownLibrary && examineBackup(b.path).counts) return b;
    return std::nullopt;
}

void restoreBackup(const BackupFile& backup)
{
    const QString name = QFileInfo(backup.path).fileName();
    // Examined afresh rather than from the cache, just before the restore.
    const BackupContent content = examineNow(backup.path);
    if (!content.counts)
        throw AppError(
            QStringLiteral("Ze zálohy \"%1\" nelze obnovit: záloha %2. Databáze knihovny zůstala beze změny.")
                .arg(name, content.problem));
    const QString folder = backupFolder();
    const QString database = databasePath();
    const QString identity = libraryIdentity();
    // The current database is backed up before anything changes; if that throws, nothing is
    // restored. Pruning waits until the restore has succeeded.
    writeBackup(BackupKind::BeforeRestore, folder, identity);
    try {
        // The engine's error is raised again with the file's name and the unchanged-database text,
        // keeping its engine code.
        restoreDatabase(EngineFile(backup.path, EngineFile::Access::ReadOnly));
    } catch (const DbError& e) {
        throw DbError(
            QStringLiteral("Obnova ze zálohy \"%1\" selhala, databáze zůstala beze změny: %2").arg(name, e.message()),
            e.engineCode());
    }
    // Opened again, the database gets its functions as a database opened at start, and a backup of an
    // earlier version is brought up to date, under the identity of the library it replaces.
    setIdentityForLibraryWithoutOne(identity);
    // The identity was set just above, before opening, so that an earlier-version backup brought
    // up to date gets the replaced library's identity.
    openLibrary(database);
    // A restored file that carries another identity is given back the replaced library's.
    if (libraryIdentity() != identity) setLibraryIdentity(identity);
    pruneBackups(folder);
}

QString replaceDatabaseFile(const QString& databasePath, const QString& backupPath)
{
    // Copied under ".part" first; the block closes the source before the renames.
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
        return info.absoluteDir().filePath(
            QStringLiteral("%1-poskozena-%2%3.%4")
                .arg(info.completeBaseName(), stamp, n > 1 ? QStringLiteral("-%1").arg(n) : QString(), info.suffix()));
    };
    QString aside = asideName(1);
    // n counts up from 2 until a name is free, so a second replacement in the same second does not
    // overwrite the first file set aside.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = asideName(n);
    const bool present = info.exists();
    // A missing database file is not renamed; present decides both the rollback and the returned
    // name.
    if (present && !QFile::rename(databasePath, aside)) {
        QFile::remove(part);
        throw FileError(QStringLiteral("Poškozenou databázi \"%1\" nelze přejmenovat.").arg(databasePath));
    }
    // A journal left beside the database belongs to the file set aside, not to the copy that takes its place.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(databasePath + QLatin1String(suffix)))
            QFile::rename(databasePath + QLatin1String(suffix), aside + QLatin1String(suffix));
    if (!QFile::rename(part, databasePath)) {
        // When the copy cannot take the database's place, the file set aside is moved back.
        if (present) QFile::rename(aside, databasePath);
        QFile::remove(part);
        throw FileError(QStringLiteral("Zálohu nelze přesunout na místo databáze \"%1\".").arg(databasePath));
    }
    return present ? aside : QString();
}

void openLibrary(const QString& databasePath)
{
    // Before an upgrade, the callback writes a "před aktualizací" backup into the current backup
    // folder under the library's identity, without pruning.
    openDatabase(databasePath, [](int) { writeBackup(BackupKind::BeforeUpgrade, backupFolder(), libraryIdentity()); });
}
