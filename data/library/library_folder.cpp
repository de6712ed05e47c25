/*
 * Finds the default library folder, fills a new library folder with its settings files, makes a
 * library folder the working directory, and finds the manual's start page. enterLibraryFolder
 * calls prepareLibraryFolder only when the database file is absent, so an existing library's files
 * are never filled in again. After that call, relative names such as kSettingsFile resolve inside
 * the folder. Each failure is raised as FileError with a Czech message.
 */
#include "data/library/library_folder.h"

#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/library/settings_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString userLibraryFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Lendora"));
}

void prepareLibraryFolder(const QString& folder)
{
    const QDir dir(folder);
    // mkpath also succeeds for a folder that already exists, so only a real failure to create it
    // throws.
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Složku \"%1\" nelze vytvořit.").arg(folder));
    const auto copyOnce = [&](const QString& from, const QString& name) {
        const QString to = dir.filePath(name);
        if (QFile::exists(to)) return;
        if (!QFile::copy(from, to)) throw FileError(QStringLiteral("Soubor \"%1\" nelze vytvořit.").arg(to));
        // A copy of the program's resource is read-only; the settings window rewrites nastaveni.cfg.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    };
    copyOnce(QStringLiteral(":/PuvodniNastaveni.cfg"), kFactorySettingsFile);
    // The order matters here: nastaveni.cfg is copied from the factory file placed on disk just
    // before, so on a new library both start identical.
    copyOnce(dir.filePath(kFactorySettingsFile), kSettingsFile);
    if (!QFile::exists(dir.filePath(kLastRunFile))) writeLines(dir.filePath(kLastRunFile), {formatDate(today())});
}

void enterLibraryFolder(const QString& folder)
{
    if (!QFile::exists(QDir(folder).filePath(kDatabaseFile))) prepareLibraryFolder(folder);
    if (!QDir::setCurrent(folder))
        throw FileError(QStringLiteral("Složku \"%1\" nelze otevřít.").arg(QDir::toNativeSeparators(folder)));
}

QString manualFile()
{
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LENDORA_MANUAL_INSTALLED));
    // The installed location wins; the source-tree folder is tried only when the installed one has
    // no index.html.
    for (const QString& folder : {installed, QStringLiteral(LENDORA_MANUAL_SOURCE)}) {
        const QString index = QDir(folder).filePath(QStringLiteral("index.html"));
        if (QFile::exists(index)) return QDir::cleanPath(index);
    }
    throw FileError(QStringLiteral("Příručka nebyla nalezena ve složce \"%1\".").arg(QDir::cleanPath(installed)));
}

QString programVersion()
{
    return QStringLiteral(LENDORA_VERSION);
}
