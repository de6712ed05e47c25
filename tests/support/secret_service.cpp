/*
 * Gives a test process a private desktop secret store. SecretService points HOME and the XDG
 * folders at a temporary folder, writes a bus configuration and starts its own dbus-daemon, and
 * publishes that daemon's address in DBUS_SESSION_BUS_ADDRESS. Unless asked for the bus alone, it
 * then starts gnome-keyring-daemon and polls until the Secret Service name has an owner.
 * SilentSecretService relies on that environment to join the same bus and take the name itself, so
 * SecretService(Store::None) must come first. Each failure stops construction, with the reason in
 * error_ and running_ left false.
 */
#include "support/secret_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace {

// The permissive default policy lets any connection own any name, which SilentSecretService needs
// to take org.freedesktop.secrets; %1 becomes the run folder, where the bus socket is placed.
const char* const kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Asks the bus daemon through dbus-send, which finds the bus through DBUS_SESSION_BUS_ADDRESS, so
// it only works after that variable is set; a timeout or any reply without "boolean true" counts
// as not owned.
bool nameOwned(const QString& name)
{
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
    return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
}

} // namespace

SecretService::SecretService(Store store)
{
    if (!home_.isValid()) {
        error_ = QStringLiteral("no temporary HOME");
        return;
    }
    const QDir home(home_.path());
    for (const char* folder : {"run", "data", "config", "cache"})
        home.mkpath(QString::fromLatin1(folder));
    // The XDG base directory specification expects XDG_RUNTIME_DIR to be owned by the user with
    // mode 0700.
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // These variables change this process's environment, so every child started afterwards, and
    // every later D-Bus connection, sees the temporary HOME and the XDG folders.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("run"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qunsetenv("DISPLAY");

    QFile config(home.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(kBusConfig).arg(home.filePath(QStringLiteral("run"))).toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write the bus configuration");
        return;
    }
    config.close();
    // --nofork keeps the daemon as this QProcess's child so the destructor can stop it;
    // --print-address=1 writes the bus address on standard output.
    bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                               QStringLiteral("--config-file=") + config.fileName()});
    // waitForReadyRead waits for that address line, which is read next.
    if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + bus_.errorString() +
                 QString::fromLocal8Bit(bus_.readAllStandardError());
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.readLine().trimmed());
    if (store == Store::None) {
        running_ = true;
        return;
    }

    // The login keyring is made and unlocked with the password given on standard input, as a desktop login does.
    keyring_.setProcessChannelMode(QProcess::MergedChannels);
    keyring_.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                            QStringLiteral("--components=secrets")});
    if (!keyring_.waitForStarted(5000)) {
        error_ = QStringLiteral("gnome-keyring-daemon did not start: ") + keyring_.errorString();
        return;
    }
    keyring_.write("keyring-of-the-test");
    keyring_.waitForBytesWritten(5000); // no event loop runs yet to hand it over
    keyring_.closeWriteChannel();
    // Polls every 50 ms for up to 10 s, but each poll runs dbus-send, which may itself wait 5 s,
    // so the whole wait can last longer than 10 s.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (keyring_.state() != QProcess::Running) {
            error_ = QStringLiteral("gnome-keyring-daemon ended: ") + QString::fromLocal8Bit(keyring_.readAll());
            return;
        }
        if (nameOwned(QStringLiteral("org.freedesktop.secrets"))) {
            running_ = true;
            return;
        }
        QThread::msleep(50);
    }
    error_ = QStringLiteral("no Secret Service on the bus within 10 s: ") + QString::fromLocal8Bit(keyring_.readAll());
}

SecretService::~SecretService()
{
    // The keyring, a client of the bus, is stopped before the bus; each process gets 3 s to end
    // after terminate before it is killed.
    for (QProcess* p : {&keyring_, &bus_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

// Returns secret-tool's output unchanged, or an explanatory text when it does not finish within 10
// s, so callers compare the result with the password they expect.
QString SecretService::lookup(const QString& service, const QString& key) const
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key});
    if (!tool.waitForFinished(10000)) return QStringLiteral("secret-tool did not answer");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Registered at "/" with SubPath, so calls on every object path reach handleMessage.
class SilentSecretService::Object : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true marks the call as handled, so the bus never sends an error back and each
    // caller waits until its own timeout.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override
    {
        ++calls;
        return true; // taken, and never replied to
    }
    int calls = 0;
};

namespace {
// A named connection separate from the application's default session connection, so the destructor
// closes only this one.
const QString kSilentConnection = QStringLiteral("silent secret store");
}

SilentSecretService::SilentSecretService() : object_(std::make_unique<Object>())
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kSilentConnection);
    if (!bus.isConnected()) {
        error_ = QStringLiteral("no session bus: ") + bus.lastError().message();
        return;
    }
    if (!bus.registerVirtualObject(QStringLiteral("/"), object_.get(), QDBusConnection::SubPath)) {
        error_ = QStringLiteral("cannot register the object: ") + bus.lastError().message();
        return;
    }
    // The name is requested without queueing or replacing, so this fails when another connection
    // already owns it.
    if (!bus.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        error_ = QStringLiteral("cannot own org.freedesktop.secrets: ") + bus.lastError().message();
        return;
    }
    running_ = true;
}

// Disconnecting gives up the name and the registration; object_ is destroyed only after this body
// runs, so it stays alive while still registered.
SilentSecretService::~SilentSecretService()
{
    QDBusConnection::disconnectFromBus(kSilentConnection);
}

int SilentSecretService::calls() const
{
    return object_->calls;
}
