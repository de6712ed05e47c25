/*
 * Decides at start whether the library database may be opened. A missing file with no intact
 * backup is taken as a new library; an intact file passes. A missing or damaged file with an
 * intact backup is described with that backup's date, reason and counts, and the user may restore
 * it. `checkWithNote` performs the check itself; for a large file it first shows a splash note and
 * a busy cursor.
 */
#include "admin/startup_check.h"

#include "data/library/backups.h"
#include "ui/busy_cursor.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>

namespace {

// From this size on the check takes a second or more: a note says what is going on meanwhile.
constexpr qint64 kNoticedSize = 32 * 1024 * 1024;

DatabaseCheck checkWithNote(const QString& databasePath)
{
    // Below 32 MB the check runs without any note.
    if (QFileInfo(databasePath).size() < kNoticedSize) return checkDatabaseFile(databasePath);
    // The note is a local widget, so it disappears when the function returns with the verdict.
    QLabel note(QStringLiteral("Kontroluje se databáze knihovny…"));
    note.setWindowFlags(Qt::SplashScreen);
    note.setMargin(24);
    note.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        note.move(screen->availableGeometry().center() - note.rect().center());
    note.show();
    // Lets the note paint before the check blocks the event loop.
    QApplication::processEvents();
    const BusyCursor busy;
    return checkDatabaseFile(databasePath);
}

} // namespace

bool checkDatabaseAtStart(const QString& databasePath, const std::optional<DatabaseCheck>& verdict)
{
    const bool missing = !QFileInfo::exists(databasePath);
    // A missing file is not checked; a verdict already made is used as given, and otherwise the
    // file is checked now.
    const DatabaseCheck check = missing ? DatabaseCheck{} : verdict ? *verdict : checkWithNote(databasePath);
    if (check.intact && !missing) return true;
    const QString folder = backupFolder();
    // The backup is looked for among those of this database's library in the backup folder.
    const std::optional<BackupFile> backup = newestIntactBackup(folder, libraryOfDatabaseFile(databasePath, folder));
    const QString file = QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath());
    if (missing && !backup) return true; // a new library
    const QString what = missing
                             ? QStringLiteral("Databáze knihovny \"%1\" nebyla nalezena.").arg(file)
                             : QStringLiteral("Databáze knihovny \"%1\" je poškozená (%2).").arg(file, check.damage);
    // A damaged file with no intact backup ends the program.
    if (!backup) {
        msg::error(what + QStringLiteral("\n\nVe složce záloh \"%1\" není žádná neporušená záloha. Program se "
                                         "ukončí a databázi ponechá beze změny.")
                              .arg(QDir::toNativeSeparators(folder)),
                   check.engineText);
        return false;
    }
    const BackupCounts counts = backupCounts(backup->path);
    const QString made = backupMadeText(*backup);
    const QString offer =
        QStringLiteral("\n\nNejnovější neporušená záloha je z %1 (%2; žáků: %3, médií: %4, "
                       "vypůjčeno: %5), soubor \"%6\".\n\nObnovit knihovnu z této zálohy? ")
            .arg(made, backupReason(backup->kind), QString::number(counts.pupils), QString::number(counts.media),
                 QString::number(counts.openLoans), QDir::toNativeSeparators(backup->path));
    const QString otherwise = missing ? QStringLiteral("Při zrušení se založí nová prázdná knihovna.")
                                      : QStringLiteral("Poškozený soubor se ponechá pod jiným jménem. Při zrušení se "
                                                       "program ukončí a databázi ponechá beze změny.");
    // On cancel, a missing file still lets the program start with a new empty library; a damaged
    // one ends it.
    if (!msg::confirm(what + offer + otherwise, check.engineText)) return missing;
    const QString aside = replaceDatabaseFile(databasePath, backup->path);
    QString done = QStringLiteral("Knihovna je obnovena ze zálohy z %1. Co se změnilo po jejím vytvoření, bude třeba "
                                  "zadat znovu.")
                       .arg(made);
    // A non-empty path tells where the replaced damaged file was kept.
    if (!aside.isEmpty())
        done += QStringLiteral("\n\nPoškozená databáze je uložena jako \"%1\".").arg(QDir::toNativeSeparators(aside));
    msg::information(done);
    return true;
}
