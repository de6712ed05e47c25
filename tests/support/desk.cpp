#include "support/desk.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

QStringList usualSettings(const QString& increment)
{
    return {"14", increment, "F", "7", "knihovna@skola.example", "", "F"};
}

ReadyLibrary::ReadyLibrary(const ReadyLibraryFiles& files) : LibraryFixture(files.today)
{
    writeSettings(files.settings);
    // An invalid lastRun is replaced by today, so the desk finds no days to charge when it starts.
    writeLastRun(files.lastRun.isValid() ? files.lastRun : files.today);
}

void startDesk(TFHlavni& window)
{
    window.show();
    QCoreApplication::processEvents();
    // A second round handles events that were posted while the first round ran.
    QCoreApplication::processEvents();
}

// Waits at most 5 s until the date label shows more than its bare prefix or a box has been
// recorded. The wait's result is dropped, so a timeout returns quietly and the test's later checks
// report it.
void startDesk(TFHlavni& window, const MessageBoxes& boxes)
{
    window.show();
    auto* date = control<QLabel>(window, "lblDatum");
    (void)QTest::qWaitFor([&] { return date->text() != QStringLiteral("Dnešní datum: ") || !boxes.shown().isEmpty(); },
                          5000);
}

void failMissingControl(const QWidget* window, const char* name, const char* type)
{
    const QString what =
        QStringLiteral("no control \"%1\" (%2) in %3")
            .arg(QString::fromLatin1(name), QString::fromLatin1(type),
                 window ? QString::fromLatin1(window->metaObject()->className()) : QStringLiteral("no window"));
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

// Made on first use and deleted via deleteLater when the application quits; GuiTest::cleanup
// deletes its children between tests.
QWidget* standInHolder()
{
    static QWidget* holder = nullptr;
    if (!holder) {
        holder = new QWidget;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, holder, &QObject::deleteLater);
    }
    return holder;
}

QLineEdit* edit(QWidget* window, const char* name)
{
    return control<QLineEdit>(window, name);
}
void type(QWidget* window, const char* name, const QString& text)
{
    edit(window, name)->setText(text);
}
void press(QWidget* window, const char* name)
{
    control<QPushButton>(window, name)->click();
}
QString labelText(QWidget* window, const char* name)
{
    return control<QLabel>(window, name)->text();
}
