/*
 * Runs an SMTP server for the tests as a Python child process on the loopback port held in port_.
 * It is either aiosmtpd delivering into a Maildir, or a login script from the source tree in one
 * of three modes. start waits until the port accepts connections, or records in error_ why it did
 * not. messages runs an inline Python reader over the Maildir and turns its JSON into Message
 * values, and authCommands reads the log the login script writes. freePort is also used by the
 * catalogue server.
 */
#include "support/mail_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Debian's Python modules belong to this interpreter, not to whatever python3 comes first on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The same probe as the catalogue server's: one blocking loopback connect, closed at once.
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

// Reads each message of the Maildir named by argv[1]. The raw message and the body travel
// base64-encoded, so any bytes survive JSON. One trailing line break is dropped from the body, and
// the Subject is decoded from its encoded words. The list is sorted by recipient and then subject,
// so the order does not depend on Maildir keys.
const char* const kReader = R"(
import base64, email, email.header, email.policy, json, mailbox, sys
out = []
box = mailbox.Maildir(sys.argv[1], create=False)
for key in box.keys():
    raw = box.get_bytes(key)
    m = email.message_from_bytes(raw)
    # The envelope as the server wrote it and the addresses of the headers, in UTF-8 where SMTPUTF8 was used.
    envelope = email.message_from_bytes(raw, policy=email.policy.default)
    subject = m.get('Subject')
    body = m.get_payload(decode=True) or b''
    if body.endswith(b'\r\n'): body = body[:-2]
    elif body.endswith(b'\n'): body = body[:-1]
    out.append({
        'raw': base64.b64encode(raw).decode(),
        'mailFrom': str(envelope.get('X-MailFrom', '')), 'rcptTo': str(envelope.get('X-RcptTo', '')),
        'from': str(envelope.get('From', '')), 'to': str(envelope.get('To', '')),
        'subject': str(email.header.make_header(email.header.decode_header(subject))) if subject else '',
        'contentType': m.get_content_type(), 'charset': m.get_content_charset() or '',
        'date': m.get('Date', ''), 'messageId': m.get('Message-ID', ''),
        'body': base64.b64encode(body).decode(),
    })
out.sort(key=lambda d: (d['rcptTo'], d['subject']))
json.dump(out, sys.stdout)
)";

} // namespace

// Binding port 0 lets the kernel pick a free loopback port, which is read back before the socket
// is closed; the result is 0 when socket or bind fails. The port is only known to be free at that
// moment, before a server binds it.
int MailServer::freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

MailServer::MailServer(Offer offer)
{
    QStringList arguments = {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                             QStringLiteral("-l"), address()};
    // -u is added only when SMTPUTF8 is to be offered; mail is delivered into the mail subfolder
    // that messages() reads.
    if (offer == Offer::SmtpUtf8) arguments << QStringLiteral("-u");
    start(arguments + QStringList{QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"),
                                  dir_.filePath(QStringLiteral("mail"))});
}

// The mode string is picked by the enum's value, so the array's order must match the enumerators:
// the second one runs "smtps". The script path comes from the source-folder environment variable.
MailServer::MailServer(Login login, const QString& user, const QString& password)
{
    const char* const modes[] = {"starttls", "smtps", "plain"};
    start({QDir(qEnvironmentVariable("LENDORA_SOURCE_DIR"))
               .filePath(QStringLiteral("tests/support/login_smtp_server.py")),
           dir_.path(), QString::number(port_), QString::fromLatin1(modes[static_cast<int>(login)]), user, password});
}

void MailServer::start(const QStringList& arguments)
{
    // Each early return leaves running_ false, so callers check running() and report error().
    if (!dir_.isValid() || port_ == 0) {
        error_ = QStringLiteral("no folder or port for the mail server");
        return;
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(kPython, arguments);
    if (!process_.waitForStarted(5000)) {
        error_ = QStringLiteral("aiosmtpd did not start: ") + process_.errorString();
        return;
    }
    // Each round first checks that the process is still alive, so a server that failed at startup
    // is reported with its output rather than after a 10 s wait; probes come every 50 ms.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (process_.state() != QProcess::Running) {
            error_ = QStringLiteral("aiosmtpd ended: ") + QString::fromLocal8Bit(process_.readAll());
            return;
        }
        if (acceptsConnections(port_)) {
            running_ = true;
            return;
        }
        QThread::msleep(50);
    }
    error_ = QStringLiteral("aiosmtpd did not accept connections within 10 s");
}

MailServer::~MailServer()
{
    // Only a process that is still running is killed, and it is given up to 5 s to be reaped.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

QString MailServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

// Empty when the login script has not written auth.log; otherwise one entry for each non-empty
// line.
QStringList MailServer::authCommands() const
{
    QFile log(dir_.filePath(QStringLiteral("auth.log")));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<MailServer::Message> MailServer::messages() const
{
    QProcess reader;
    reader.start(kPython, {QStringLiteral("-c"), QString::fromLatin1(kReader), dir_.filePath(QStringLiteral("mail"))});
    // The reader has 20 s; on a timeout or a nonzero exit it is killed and reaped before its error
    // output is put into the exception.
    if (!reader.waitForFinished(20000) || reader.exitCode() != 0) {
        reader.kill();
        reader.waitForFinished(2000);
        // An unread folder must never pass for an empty one.
        throw std::runtime_error("reading the Maildir failed: " + reader.readAllStandardError().toStdString());
    }
    QList<Message> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        Message m;
        // raw and body are decoded from base64 back to bytes; the other fields are the text the
        // reader produced.
        m.raw = QByteArray::fromBase64(o[QStringLiteral("raw")].toString().toLatin1());
        m.mailFrom = o[QStringLiteral("mailFrom")].toString();
        m.rcptTo = o[QStringLiteral("rcptTo")].toString();
        m.from = o[QStringLiteral("from")].toString();
        m.to = o[QStringLiteral("to")].toString();
        m.subject = o[QStringLiteral("subject")].toString();
        m.contentType = o[QStringLiteral("contentType")].toString();
        m.charset = o[QStringLiteral("charset")].toString();
        m.date = o[QStringLiteral("date")].toString();
        m.messageId = o[QStringLiteral("messageId")].toString();
        m.body = QByteArray::fromBase64(o[QStringLiteral("body")].toString().toLatin1());
        out << m;
    }
    return out;
}
