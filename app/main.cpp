// The desk works on the library in its working directory: the database and the settings files there.
// Its only options move it into a library folder before anything else (the desktop's menu uses one).
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/library/library_folder.h"
#include "data/library/library_lock.h"
#include "desk/desk_start.h"
#include "ui/desktop_opener.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

static const char* const kUsage =
    "Použití: lendora [--user-library | --library SLOŽKA | --version]\n"
    "Lendora pracuje s knihovnou (lendora.sqlite a soubory nastavení) ve složce, ve které byla spuštěna.\n"
    "  --user-library     knihovna uživatele: složka Lendora v Dokumentech\n"
    "  --library SLOŽKA   knihovna v zadané složce\n"
    "  --version          vypíše verzi programu\n"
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
    if (args == QStringList{QStringLiteral("--version")}) {
        std::fputs(QStringLiteral("Lendora %1\n").arg(programVersion()).toLocal8Bit().constData(), stdout);
        return 0;
    }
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

    // The help's files are opened by the desktop's xdg-open, whose failure is told.
    DesktopOpener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");

    // The database is checked while the desk already shows (desk/desk_start.h).
    DeskStart start;
    QObject::connect(&start, &DeskStart::ended, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    if (!start.start()) return 1;
    const int result = QApplication::exec();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    closeDatabase();
    return result;
}
