#pragma once
// Files of the program's help opened by the desktop, and a box that says where the file is when nothing opens
// it: no browser, no xdg-open, or one that ended in failure.
#include <QObject>
#include <QUrl>

// The Czech box: the file could not be opened, its whole path (selectable), and how to open it by hand.
void tellHowToOpen(const QString& path);

// Opens a local file by the desktop's xdg-open and waits for its answer without holding the window: a missing
// xdg-open, or one that fails (no browser, no viewer for the file), is told by tellHowToOpen. The program hands
// the "file" URLs of QDesktopServices::openUrl to it.
class DesktopOpener : public QObject {
    Q_OBJECT
  public:
    ~DesktopOpener() override;

  public slots:
    void open(const QUrl& url);

  signals:
    // xdg-open has answered, or was not there; `opened` false when the box was shown.
    void answered(const QUrl& url, bool opened);
};
