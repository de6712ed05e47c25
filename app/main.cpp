// The desk works on the library in its working directory: the database and the settings files there.
// Its only options move it into a library folder before anything else (the desktop's menu uses one).
#include "admin/startup_check.h"
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/db/search_index.h"
#include "data/library/backups.h"
#include "data/library/library_folder.h"
#include "data/library/library_lock.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QProgressDialog>
#include <QTranslator>
#include <cstdio>
#include <memory>

static const char* const kUsage =
    "Použití: lendora [--user-library | --library SLOŽKA]\n"
    "Lendora pracuje s knihovnou (lendora.sqlite a soubory nastavení) ve složce, ve které byla spuštěna.\n"
    "  --user-library     knihovna uživatele: složka Lendora v Dokumentech\n"
    "  --library SLOŽKA   knihovna v zadané složce\n"
    "Složka bez databáze se při prvním spuštění založí jako prázdná knihovna s původním nastavením.\n";

int main(int argc, char* argv[])
{
    // The options are read before the display is reached, so that the usage is printed without one too.
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const bool userLibrary = args == QStringList{QStringLiteral("--user-library")};
    QString folder = args.size() == 2 && args[0] == QLatin1String("--library") ? args[1] : QString();
    if (!args.isEmpty() && !userLibrary && folder.isEmpty()) {
        const bool help = args == QStringList{QStringLiteral("--help")};
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lendora"));
    QApplication::setDesktopFileName(QStringLiteral("lendora"));
    QIcon icon; // every window carries it: the pictures of each size drawn from resources/icons/lendora.svg
    for (const QFileInfo& picture : QDir(QStringLiteral(":/icons")).entryInfoList())
        icon.addFile(picture.filePath());
    QApplication::setWindowIcon(icon);
    initProgramLocale();
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    if (userLibrary) folder = userLibraryFolder();
    try {
        if (!folder.isEmpty()) enterLibraryFolder(folder);
    } catch (const std::exception& e) {
        msg::showException(e);
        return 1;
    }

    // One desk per library: a second copy would charge the same days again.
    LibraryLock lock;
    if (const std::optional<QString> refusal = lock.take()) {
        msg::error(*refusal);
        return 1;
    }

    try {
        if (!checkDatabaseAtStart()) return 1;
        // Building the search indexes of a library that has none takes seconds on a large one: it is shown.
        std::unique_ptr<QProgressDialog> building;
        setSearchIndexProgress([&building](qint64 done, qint64 total) {
            if (!building) {
                building = std::make_unique<QProgressDialog>(QStringLiteral("Připravuje se rejstřík pro vyhledávání…"),
                                                             QString(), 0, 100);
                building->setWindowTitle(QStringLiteral("Lendora"));
                building->setCancelButton(nullptr);
                building->setMinimumDuration(0);
                building->setWindowModality(Qt::ApplicationModal);
            }
            building->setValue(static_cast<int>(done * 100 / total));
        });
        openLibrary();
        setSearchIndexProgress(nullptr);
    } catch (const std::exception& e) {
        setSearchIndexProgress(nullptr);
        msg::showException(e);
        return 1;
    }

    TFHlavni window;
    window.show();
    const int result = QApplication::exec();
    closeDatabase();
    return result;
}
