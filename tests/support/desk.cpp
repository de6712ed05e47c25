#include "support/desk.h"

#include <QCoreApplication>
#include <QTest>

QStringList usualSettings() { return {"14", "1", "F", "7", "knihovna@skola.example", "", "F"}; }

void startDesk(TFHlavni& window)
{
    window.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
