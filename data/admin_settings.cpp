/*
 * Reads and writes the administrator's backup folder and last grade as two Windows-1250 lines of
 * one file. A missing file, or a grade that is unreadable or out of range, leaves the defaults of
 * AdminSettings in place. Writing replaces the whole file at once through QSaveFile.
 */
#include "data/admin_settings.h"

#include "data/errors.h"
#include "data/settings_files.h"

#include <QFile>
#include <QSaveFile>

AdminSettings readAdminSettings()
{
    AdminSettings settings;
    if (!QFile::exists(kAdminSettingsFile)) return settings;
    const QStringList lines = readLines(kAdminSettingsFile, 2);
    settings.backupFolder = lines.value(0);
    bool ok = false;
    const int grade = lines.value(1).toInt(&ok);
    // A grade outside the allowed range keeps the default rather than failing.
    if (ok && grade >= kLowestLastGrade && grade <= kHighestLastGrade) settings.lastGrade = grade;
    return settings;
}

void writeAdminSettings(const AdminSettings& settings)
{
    // A character the code page cannot hold would come back changed, so such a folder is refused
    // before anything is written.
    if (fromWindows1250(toWindows1250(settings.backupFolder)) != settings.backupFolder)
        throw FileError(QStringLiteral("Název složky \"%1\" obsahuje znaky, které nelze uložit do souboru \"%2\".")
                            .arg(settings.backupFolder, kAdminSettingsFile));
    QByteArray bytes;
    for (const QString& line : {settings.backupFolder, QString::number(settings.lastGrade)})
        bytes += toWindows1250(line) + "\r\n";
    // QSaveFile writes a temporary file and only commit replaces the old one, so a failed write
    // keeps the previous settings.
    QSaveFile file(kAdminSettingsFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(kAdminSettingsFile, file.errorString()));
}
