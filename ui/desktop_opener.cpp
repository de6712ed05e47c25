/*
 * Opens local files with xdg-open without blocking the window. Each open starts a QProcess owned
 * by the opener. Whichever comes first, finished or a FailedToStart error, settles that request:
 * it disconnects and deletes the process, shows tellHowToOpen's box on failure and emits answered.
 * A missing xdg-open gets the box and a false answer at once.
 */
#include "ui/desktop_opener.h"

#include "ui/message_boxes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

void tellHowToOpen(const QString& path)
{
    // A .chm file, its suffix compared without regard to case, gets the advice for a CHM viewer;
    // any other file gets the browser advice.
    const bool helpFile = QFileInfo(path).suffix().compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0;
    const QString how = helpFile ? QStringLiteral("Soubor nápovědy CHM otevře prohlížeč souborů CHM (např. balíček "
                                                  "xchm); otevřete v něm tento soubor.")
                                 : QStringLiteral("Příručku otevře kterýkoli webový prohlížeč: zkopírujte tuto cestu "
                                                  "do jeho adresního řádku, nebo soubor otevřete ze správce souborů. "
                                                  "Aby ji tlačítko „Nápověda“ otevíralo samo, nainstalujte webový "
                                                  "prohlížeč a balíček xdg-utils.");
    msg::information(QStringLiteral("Nápovědu se nepodařilo otevřít: systém nemá program, který by ji otevřel.\n\n"
                                    "Je v souboru:\n%1\n\n%2")
                         .arg(QDir::toNativeSeparators(path), how));
}

DesktopOpener::~DesktopOpener()
{
    // An xdg-open still running (a browser it started and waits for): left to run, told nothing more.
    for (QProcess* running : findChildren<QProcess*>()) {
        // Disconnected first so that the done handler, with its box and answered signal, cannot
        // run while the opener is being destroyed.
        running->disconnect();
        running->kill();
        running->waitForFinished(1000);
    }
}

void DesktopOpener::open(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        tellHowToOpen(path);
        emit answered(url, false);
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const auto done = [this, process, url, path](bool opened) {
        // Disconnected at the first answer, so a later signal from the same process cannot answer
        // the request a second time.
        process->disconnect(this);
        process->deleteLater();
        if (!opened) tellHowToOpen(path);
        emit answered(url, opened);
    };
    connect(process, &QProcess::finished, this,
            [done](int code, QProcess::ExitStatus status) { done(status == QProcess::NormalExit && code == 0); });
    connect(process, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) done(false);
    });
    process->start(xdgOpen, {url.toString()});
}
