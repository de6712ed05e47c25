#pragma once
// A secret store of the desktop's kind for a test process: a D-Bus session bus of its own with gnome-keyring's
// Secret Service on it, its login keyring unlocked, HOME and the XDG folders in a temporary folder. Made before the
// test's QApplication, so that every connection of the process goes to this bus and never to the user's.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class SecretService {
  public:
    enum class Store {
        GnomeKeyring, // gnome-keyring's Secret Service on the bus
        None,         // the bus alone: the test puts a service of its own on it (SilentSecretService)
    };
    explicit SecretService(Store store = Store::GnomeKeyring);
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

// A secret store that never answers, as one that waits for its user to create a keyring: it owns the Secret
// Service's name on the session bus (the private one of SecretService(Store::None)), takes every call and
// replies to none. Made after the test's QApplication; it serves the calls while the test's events run.
class SilentSecretService {
  public:
    SilentSecretService();
    ~SilentSecretService();
    bool running() const { return running_; }
    QString error() const { return error_; }
    // The calls it has taken so far.
    int calls() const;

  private:
    class Object;
    std::unique_ptr<Object> object_;
    bool running_ = false;
    QString error_;
};
