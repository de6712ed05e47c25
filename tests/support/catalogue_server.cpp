/*
 * Runs yaz-ztest as a child process on a loopback port taken from MailServer::freePort. Its
 * retrieval config is written into a temporary folder, and an environment variable points the
 * server at the records subfolder, where setRecord writes F.n.xml files. The constructor brings
 * the server up in three steps: the process starts, logLineWith sees the line naming the listener,
 * and a connect loop runs until the port takes a connection. Any failed step leaves error_ set and
 * running_ false. SilentListener listens on a kernel-chosen loopback port without ever accepting,
 * and closedPort hands out a port that was just free.
 */
#include "support/catalogue_server.h"

#include "support/fixture.h"
#include "support/mail_server.h"
#include "support/marc_records.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The usmarc retrieval has the backend convert the stored XML to MARC in UTF-8, while the xml
// retrieval passes the stored record through unchanged.
const char* const kConverted = R"(<yazgfs><server id="s"><retrievalinfo>
  <retrieval syntax="usmarc" name="F"><backend syntax="xml" name="F">
    <marc inputformat="xml" outputformat="marc" inputcharset="utf-8" outputcharset="utf-8"/>
  </backend></retrieval>
  <retrieval syntax="xml" name="marcxml"><backend syntax="xml" name="F"/></retrieval>
</retrievalinfo></server></yazgfs>
)";

// Both retrievals hand back the stored XML unchanged, so a usmarc request gets the file's bytes as
// they are.
const char* const kAsStored = R"(<yazgfs><server id="s"><retrievalinfo>
  <retrieval syntax="usmarc" name="F"><backend syntax="xml" name="F"/></retrieval>
  <retrieval syntax="xml" name="marcxml"><backend syntax="xml" name="F"/></retrieval>
</retrievalinfo></server></yazgfs>
)";

// A blocking connect to loopback, true only when the handshake completes; the socket is closed
// either way, so each probe is one short connection to the server.
bool acceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

CatalogueServer::CatalogueServer(Records records)
{
    port_ = MailServer::freePort();
    // The records folder must exist before the process starts, because its path goes into the
    // server's environment below.
    if (!dir_.isValid() || port_ == 0 || !QDir(dir_.path()).mkpath(QStringLiteral("records"))) {
        error_ = QStringLiteral("no folder or port for the catalogue server");
        return;
    }
    const QString config = dir_.filePath(QStringLiteral("gfs.xml"));
    writeBytes(config, records == Records::Converted ? kConverted : kAsStored);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YAZ_ZTEST_XML_FETCH"), dir_.filePath(QStringLiteral("records")) + QLatin1Char('/'));
    process_.setProcessEnvironment(env);
    // Merged channels put stderr and stdout into one stream, so logLineWith finds lines from
    // either.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("yaz-ztest"),
                   {QStringLiteral("-f"), config, QStringLiteral("tcp:127.0.0.1:%1").arg(port_)});
    if (!process_.waitForStarted(5000)) {
        error_ = QStringLiteral("yaz-ztest did not start: ") + process_.errorString();
        return;
    }
    // It names its listener before it binds it: then it is tried until it takes a connection.
    if (logLineWith(QStringLiteral("listener on tcp:127.0.0.1:%1").arg(port_)).isEmpty()) {
        error_ = QStringLiteral("yaz-ztest did not start listening: ") + log_;
        return;
    }
    // Polls every 20 ms; the assignment in the condition leaves running_ true after the first
    // probe that connects, or false once 10 s have passed.
    const QDeadlineTimer deadline(10000);
    while (!(running_ = acceptsConnections(port_)) && !deadline.hasExpired())
        QThread::msleep(20);
    if (!running_) error_ = QStringLiteral("yaz-ztest did not accept connections within 10 s");
}

// Only a process that is still running is killed, and it is given up to 5 s to be reaped.
CatalogueServer::~CatalogueServer()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

// For example, n = 3 writes records/F.3.xml, replacing any earlier file of that number; this may
// be done while the server runs.
void CatalogueServer::setRecord(int n, const QByteArray& bytes)
{
    writeBytes(dir_.filePath(QStringLiteral("records/F.%1.xml").arg(n)), bytes);
}

Catalogue CatalogueServer::catalogue(const QString& name, CatalogueProtocol protocol, RecordSyntax syntax) const
{
    return {name, QStringLiteral("127.0.0.1"), port_, QStringLiteral("Default"), protocol, syntax};
}

// Each round appends what is new to log_ and searches the whole log again, so a line printed
// before this call is found too. It gives up when the deadline passes or no more output arrives in
// the time left, for instance because the process ended.
QString CatalogueServer::logLineWith(const QString& text)
{
    const QDeadlineTimer deadline(10000);
    for (;;) {
        log_ += QString::fromLocal8Bit(process_.readAll());
        for (const QString& line : log_.split(QLatin1Char('\n')))
            if (line.contains(text)) return line;
        if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return {};
    }
}

// Binding to port 0 lets the kernel choose the port, and getsockname reads it back. Clients
// complete their connect into the backlog of 8 and then hear nothing. When any step fails, port_
// stays 0.
SilentListener::SilentListener()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    if (fd_ >= 0) ::close(fd_);
}

// freePort closes its probe socket before returning, so nothing listens on the port it gives.
int closedPort()
{
    return MailServer::freePort(); // free a moment ago, and nothing of the test listens on it
}
