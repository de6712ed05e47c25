#pragma once
// Backups of the library database: consistent copies made with the engine's online backup API (never a
// copy of the live file) into the backup folder, each named by the library it was made of, the moment it was
// made and why ("lendora-3f9a01c2d4e5-2026-12-16-143005-zavreni.sqlite"). The library's identity in the name
// keeps libraries that share a backup folder (a USB stick, a shared drive) apart: each lists, prunes and
// offers only its own.
//
// Two pools are kept. Backups made at a close or by hand rotate: the newest 10 and the newest of each of the
// 12 months up to the current one. Backups made before a risky step (a restore, a new school year, an import,
// an update of the program) are kept apart: the newest 3 of each of these kinds, whatever their age, so that
// neither a close nor "Zálohovat nyní" nor a restore ever pushes them out. The others are removed after each
// new backup, as are the files a backup of this library left half-written. Files of other names in the folder,
// and other libraries' backups, are never touched.
//
// Backups named by earlier versions carry no identity ("lendora-2026-12-16-143005-zavreni.sqlite"). In the
// library's own folder ("zalohy" beside the database) they are taken for this library's, as only it wrote
// there. In a folder chosen in the settings they may be another library's: they are listed with a note, can
// be restored after a warning, are never removed and never offered at start.
#include "data/db/database.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

enum class BackupKind { Close, Manual, BeforeRestore, BeforeSchoolYear, BeforeImport, BeforeUpgrade };

// Why a backup was made, as the list of backups shows it ("při zavření").
QString backupReason(BackupKind kind);
// Made before a risky step: kept apart from the rotation.
bool keptApart(BackupKind kind);

struct BackupFile {
    QString path;
    QDateTime made;
    int sequence = 1; // a later backup made in the same second gets 2, and so on
    BackupKind kind = BackupKind::Manual;
    QString library; // the identity in its name; empty in the names of earlier versions
    // Named by an earlier version, outside the library's own folder: perhaps another library's.
    bool ofUnknownLibrary = false;
};

// When it was made, as the program shows it: the short date and the time ("16.12.2026 14:30").
QString backupMadeText(const BackupFile& backup);

// The identity of the open library (twelve hex digits). A library of a version before identities were kept
// reads the identity it will be given when it is brought up to date.
QString libraryIdentity();
// The identity a library file holds, read without writing to it; empty when it holds none or cannot be read.
QString libraryIdentityOfFile(const QString& path);

// The library a database file that may be damaged belongs to: the identity it holds, or, when it cannot be
// read, the one library whose backups are in the folder; empty when that is not known.
QString libraryOfDatabaseFile(const QString& databasePath, const QString& folder);

// "zalohy" beside the database, unless the administration's settings name another folder.
QString backupFolder();

// The backups of the library `library` in the folder, newest first, and those named by earlier versions (see
// above). Without `library`, the open library's.
std::vector<BackupFile> listBackups(const QString& folder);
std::vector<BackupFile> listBackups(const QString& folder, const QString& library);
// Of one library's backups, the ones that the keeping rules no longer keep on `today`. Backups of an unknown
// library are never among them.
std::vector<BackupFile> backupsToRemove(std::vector<BackupFile> backups, const QDate& today);
// The backups that a new backup of the kind, made now, would have removed.
std::vector<BackupFile> backupsRemovedByNext(BackupKind kind);

// Backs up the open database into the backup folder, then removes the backups no longer kept (a backup
// that cannot be removed is tried again after the next one). Raises FileError or DbError; a backup that
// fails leaves no file behind, and one that was not written whole is never taken for made.
BackupFile makeBackup(BackupKind kind);

struct BackupCounts {
    int pupils = 0;
    int media = 0;
    int openLoans = 0;
};
// Raises DbError when the file cannot be read as a library.
BackupCounts backupCounts(const QString& path);

// What a backup file holds, as the list of backups shows it and before a restore: a library with its counts,
// or why it cannot be restored (damaged, not a library, of a newer version, unreadable), in Czech.
struct BackupContent {
    std::optional<BackupCounts> counts; // only for an intact library
    QString problem;                    // empty for an intact library
    QString shortProblem;               // the same in a word or two, for the list: "poškozená", "není knihovna"
};
BackupContent examineBackup(const QString& path);

// The engine's quick check of a database file opened read-only, so that nothing is written to it. A file
// that does not exist, or that the engine cannot look at for another reason than damage (locked, a journal
// left to roll back), is not judged here: opening the database reports that.
struct DatabaseCheck {
    bool intact = true;
    QString damage;     // what is wrong, in Czech, when it is not
    QString engineText; // the engine's own words on it, shown only under "Podrobnosti"
};
DatabaseCheck checkDatabaseFile(const QString& path);

// The newest backup of the library `library` in the folder that passes the check and holds a library.
std::optional<BackupFile> newestIntactBackup(const QString& folder, const QString& library);

// Replaces the open database with the backup's content: the backup is checked (intact, a library, not of a
// newer version), the current database is backed up, its content replaced in one transaction of the engine,
// and the database opened again. The library keeps its identity. Raises AppError in Czech, the library as it
// was, when the backup cannot be restored.
void restoreBackup(const BackupFile& backup);

// At start, before the database is opened: a copy of the backup takes the database file's place. A damaged
// file there (with a journal it may have) is kept aside under the name returned, nothing written to it; the
// name is empty when the database file was missing.
QString replaceDatabaseFile(const QString& databasePath, const QString& backupPath);

// Opens the library's database as data/db/database's openDatabase does; a library of an earlier version is
// backed up ("před aktualizací") before it is brought up to date. Raises what those raise.
void openLibrary(const QString& databasePath = kDatabaseFile);
