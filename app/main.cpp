// The desk works on the library in its working directory: the database and the settings files there.
#include "data/database.h"
#include "data/dates.h"
#include "desk/main_window.h"
#include "admin/startup_check.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLockFile>
#include <QTranslator>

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
        if (!checkDatabaseAtStart()) return 1;
        openDatabase();
    } catch (const std::exception& e) {
        msg::showException(e);
        return 1;
    }

    TFHlavni window;
    window.show();
    const int result = QApplication::exec();
    closeDatabase();
    return result;
}
