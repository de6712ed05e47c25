// Prepares a library folder: the factory settings, the current settings as their copy, today as the last run,
// and the database, filled with generated data unless an empty library is asked for. Nothing that already
// exists in the folder is overwritten.
#include "bench/generator.h"
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/library/library_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

static const char* const kUsage =
    "usage: lendora_generate [--size demo|school|large|empty] [--seed N] FOLDER\n"
    "Prepares FOLDER as a library for the desk: the factory settings, the settings as their copy, today as the\n"
    "last run, and the database lendora.sqlite filled with generated pupils, media and loans. Nothing that\n"
    "exists in FOLDER is overwritten; a folder that has a database keeps it as it is.\n"
    "  --size demo     about 40 pupils, 120 media and their loans (the default)\n"
    "  --size school   2,000 pupils, 20,000 media, 100,000 loans\n"
    "  --size large    ten times school\n"
    "  --size empty    no rows: a new library\n"
    "  --seed N        another set of generated rows (1 by default)\n"
    "  --help          this text\n";

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    initProgramLocale();
    QString sizeName = QStringLiteral("demo");
    uint32_t seed = 1;
    QString folder;
    const std::map<QString, LibrarySize> sizes = {{QStringLiteral("demo"), demoSize()},
                                                  {QStringLiteral("school"), schoolSize()},
                                                  {QStringLiteral("large"), largeSize()},
                                                  {QStringLiteral("empty"), LibrarySize{0, 0, 0, 0, 0, 0}}};
    const QStringList args = app.arguments();
    bool help = false, bad = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            help = true;
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            sizeName = args[++i];
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            bool ok = false;
            seed = args[++i].toUInt(&ok);
            bad = bad || !ok;
        } else if (args[i].startsWith(QLatin1Char('-')) || !folder.isEmpty())
            bad = true; // an unknown option, an option without its value, or a second folder
        else
            folder = args[i];
    }
    if (help || bad || folder.isEmpty() || !sizes.count(sizeName)) {
        std::fprintf(help ? stdout : stderr, "%s", kUsage);
        return help ? 0 : 2;
    }
    try {
        prepareLibraryFolder(folder); // also the files missing beside a database that is kept
        enterLibraryFolder(folder);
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
