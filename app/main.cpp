// The desk works on the library in its working directory: the database and the settings files there.
#include "data/database.h"
#include "data/dates.h"
#include "data/search_index.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLockFile>
#include <QProgressDialog>
#include <QTranslator>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lendora"));
    initProgramLocale();
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    // One desk per library: a second copy would charge the same days again.
    QLockFile lock(QStringLiteral("lendora.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        msg::error(QStringLiteral("Lendora už s knihovnou v této složce pracuje. Druhou kopii nelze spustit."));
        return 1;
    }

    try {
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
        openDatabase();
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
