// Prepares a library folder: the factory settings, the current settings as their copy, today as the last run,
// and the database, filled with generated data unless an empty library is asked for. Nothing that already
// exists in the folder is overwritten.
//
//   lendora_generate [--size demo|school|large|empty] [--seed N] FOLDER
#include "bench/generator.h"
#include "data/database.h"
#include "data/dates.h"
#include "data/errors.h"
#include "data/settings_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    initProgramLocale();
    QString sizeName = QStringLiteral("demo");
    uint32_t seed = 1;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            sizeName = args[++i];
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt();
        else
            folder = args[i];
    }
    const std::map<QString, LibrarySize> sizes = {{QStringLiteral("demo"), demoSize()},
                                                  {QStringLiteral("school"), schoolSize()},
                                                  {QStringLiteral("large"), largeSize()},
                                                  {QStringLiteral("empty"), LibrarySize{0, 0, 0, 0, 0, 0}}};
    if (folder.isEmpty() || !sizes.count(sizeName)) {
        std::fprintf(stderr, "usage: lendora_generate [--size demo|school|large|empty] [--seed N] FOLDER\n");
        return 2;
    }
    const QString factory = QStringLiteral(LENDORA_FACTORY_SETTINGS);
    try {
        if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) throw FileError(QStringLiteral("Složku \"%1\" nelze vytvořit").arg(folder));
        if (!QFile::exists(kFactorySettingsFile) && !QFile::copy(factory, kFactorySettingsFile))
            throw FileError(QStringLiteral("Nelze zkopírovat %1").arg(factory));
        if (!QFile::exists(kSettingsFile) && !QFile::copy(kFactorySettingsFile, kSettingsFile))
            throw FileError(QStringLiteral("Nelze vytvořit %1").arg(kSettingsFile));
        QFile::setPermissions(kSettingsFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(kFactorySettingsFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (!QFile::exists(kLastRunFile)) writeLines(kLastRunFile, {formatDate(today())});
        if (!QFile::exists(kDatabaseFile)) {
            openDatabase();
            generateLibrary(sizes.at(sizeName), seed, today());
            closeDatabase();
            std::printf("%s: %s library created\n", qPrintable(QDir::currentPath()), qPrintable(sizeName));
        } else {
            std::printf("%s: library kept as it is\n", qPrintable(QDir::currentPath()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
