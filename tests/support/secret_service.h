#pragma once
// A secret store of the desktop's kind for a test process: a D-Bus session bus of its own with gnome-keyring's
// Secret Service on it, its login keyring unlocked, HOME and the XDG folders in a temporary folder. Made before the
// test's QApplication, so that every connection of the process goes to this bus and never to the user's.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SecretService {
  public:
    SecretService();
    ~SecretService();
    bool running() const { return running_; }
    QString error() const { return error_; }
    // The temporary HOME, with the keyring's files.
    QString home() const { return home_.path(); }
    // The secret that the store keeps under QtKeychain's attributes (secret-tool), or why it could not be read.
    QString lookup(const QString& service, const QString& key) const;

  private:
    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
    bool running_ = false;
    QString error_;
};
