/*
 * Reads and writes the administration's settings file, keeping each default that the file does not
 * validly replace.
 */
#include "data/library/admin_settings.h"

#include "data/base/errors.h"
#include "data/library/settings_files.h"

#include <QFile>

AdminSettings readAdminSettings()
{
    AdminSettings settings;
    if (!QFile::exists(kAdminSettingsFile)) return settings;
    // value() gives an empty string for an index the list lacks: an empty folder, and a grade that
    // fails toInt and keeps the default 9.
    const QStringList lines = readLines(kAdminSettingsFile, 2);
    settings.backupFolder = lines.value(0);
    bool ok = false;
    const int grade = lines.value(1).toInt(&ok);
    // A whole number out of range, such as 0 or 14, is ignored as well.
    if (ok && grade >= kLowestLastGrade && grade <= kHighestLastGrade) settings.lastGrade = grade;
    return settings;
}

void writeAdminSettings(const AdminSettings& settings)
{
    writeLines(kAdminSettingsFile, {settings.backupFolder, QString::number(settings.lastGrade)});
}
