// The desk works on the library in its working directory: the database and the settings files there.
#include "data/database.h"
#include "data/dates.h"
#include "data/library_lock.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QLibraryInfo>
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

    LibraryLock lock;
    if (const QString refusal = lock.take(); !refusal.isEmpty()) {
        msg::error(refusal);
        return 1;
    }

    try {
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
