#pragma once
// Backups of the library database: consistent copies made with the engine's online backup API (never a
// copy of the live file) into the backup folder, each named by the moment it was made and why it was made
// ("lendora-2026-12-16-143005-zavreni.sqlite"). Kept are the newest 10 and the newest of each of the 12
// months up to the current one; the others are removed after each new backup. Files of other names in the
// folder are not backups and are never touched.
#include "data/db/database.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

enum class BackupKind { Close, Manual, BeforeRestore, BeforeSchoolYear, BeforeImport, BeforeUpgrade };

// Why a backup was made, as the list of backups shows it ("při zavření").
QString backupReason(BackupKind kind);

struct BackupFile {
    QString path;
    QDateTime made;
    int sequence = 1; // a later backup made in the same second gets 2, and so on
    BackupKind kind = BackupKind::Manual;
};

// When it was made, as the program shows it: the short date and the time ("16.12.2026 14:30").
QString backupMadeText(const BackupFile& backup);

// "zalohy" beside the database, unless the administration's settings name another folder.
QString backupFolder();

// The backups in the folder, newest first.
std::vector<BackupFile> listBackups(const QString& folder);
// Of these backups, the ones that the keeping rule no longer keeps on `today`.
std::vector<BackupFile> backupsToRemove(std::vector<BackupFile> backups, const QDate& today);

// Backs up the open database into the backup folder, then removes the backups no longer kept (a backup
// that cannot be removed is tried again after the next one). Raises FileError or DbError; a backup that
// fails leaves no file behind.
BackupFile makeBackup(BackupKind kind);

struct BackupCounts {
    int pupils = 0;
    int media = 0;
    int openLoans = 0;
};
// Raises DbError when the file cannot be read as a library.
BackupCounts backupCounts(const QString& path);

// The engine's quick check of a database file opened read-only, so that nothing is written to it. A file
// that does not exist, or that the engine cannot look at for another reason than damage (locked, a journal
// left to roll back), is not judged here: opening the database reports that.
struct DatabaseCheck {
    bool intact = true;
    QString damage; // the engine's words when it is not
};
DatabaseCheck checkDatabaseFile(const QString& path);

// The newest backup in the folder that passes the check and reads as a library.
std::optional<BackupFile> newestIntactBackup(const QString& folder);

// Replaces the open database with the backup's content: the backup is checked, the current database is
// backed up, its content replaced in one transaction of the engine, and the database opened again.
void restoreBackup(const QString& backupPath);

// At start, before the database is opened: a copy of the backup takes the database file's place. A damaged
// file there (with a journal it may have) is kept aside under the name returned, nothing written to it; the
// name is empty when the database file was missing.
QString replaceDatabaseFile(const QString& databasePath, const QString& backupPath);

// Opens the library's database as data/db/database's openDatabase does; a library of an earlier version is
// backed up ("před aktualizací") before it is brought up to date. Raises what those raise.
void openLibrary(const QString& databasePath = kDatabaseFile);
