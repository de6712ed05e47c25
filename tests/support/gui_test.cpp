/*
 * Per-function setup and teardown for window tests. init gives each test function its own
 * MessageBoxes. cleanup ends the shared fixture, collects leftover boxes, unused answers and an
 * open modal window into one failure, and closes or deletes whatever windows remain.
 */
#include "support/gui_test.h"

#include "support/desk.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void GuiTest::init()
{
    boxes_ = std::make_unique<MessageBoxes>();
}

void GuiTest::cleanup()
{
    // The fixture ends first, so boxes shown while it tears down are still recorded and checked
    // below.
    fixture_.reset();
    QStringList faults;
    // Leftovers count only when the test has not already failed, so that one fault is not reported
    // twice.
    if (boxes_ && !boxes_->settled() && !QTest::currentTestFailed()) {
        if (boxes_->unansweredConfirmation())
            faults << QStringLiteral("a confirmation was shown with no answer queued");
        faults << QStringLiteral("boxes the test did not take, answers it did not use:\n") + boxes_->describe();
    }
    boxes_.reset();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        faults << QStringLiteral("a modal window was left open: %1")
                      .arg(QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->close();
    qDeleteAll(standInHolder()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // One event round lets the close and deleteLater calls take effect before the next test
    // function starts.
    QCoreApplication::processEvents();
    if (!faults.isEmpty()) QTest::qFail(qPrintable(faults.join(QLatin1Char('\n'))), __FILE__, __LINE__);
}
