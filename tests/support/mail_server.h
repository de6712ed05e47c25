#pragma once
// A real SMTP server on loopback for the tests: Debian's aiosmtpd writing every message it accepts into a
// Maildir folder. The messages are read back with Python's own mailbox and email packages, so that the
// headers and the body are decoded by a reader other than ours.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MailServer {
  public:
    struct Message {
        QByteArray raw;   // the message as stored
        QString mailFrom; // envelope sender, as the server saw it
        QString rcptTo;   // envelope recipients, as the server saw them
        QString from;     // headers
        QString to;
        QString subject; // decoded
        QString contentType;
        QString charset;
        QString date;
        QString messageId;
        QByteArray body; // decoded from its transfer encoding, the final line end removed
    };

    // Starts the server on a free port and waits (at most 10 s) until it accepts connections. It offers SMTPUTF8
    // (addresses with letters beyond ASCII) only when asked.
    enum class Offer { Ascii, SmtpUtf8 };
    explicit MailServer(Offer offer = Offer::Ascii);
    // A server that accepts only the user with the password (login_smtp_server.py): AUTH inside STARTTLS, or TLS
    // from the first byte (SMTPS), or no TLS at all with AUTH offered in the clear. Its certificate is signed by an
    // authority made for it alone (caFile()).
    enum class Login { StartTls, Smtps, Plain };
    MailServer(Login login, const QString& user, const QString& password);
    // Stops the server it started.
    ~MailServer();
    bool running() const { return running_; }
    QString error() const { return error_; }
    // "127.0.0.1:PORT", as the settings hold a server.
    QString address() const;
    int port() const { return port_; }
    // The authority that signed the certificate of a login server.
    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    // The AUTH commands that reached a login server, each as "AUTH mechanism".
    QStringList authCommands() const;
    // Every message received so far, ordered by recipient. Raises std::runtime_error when the folder
    // cannot be read.
    QList<Message> messages() const;

    // A loopback port on which nothing listens.
    static int freePort();

  private:
    void start(const QStringList& arguments);

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = freePort();
    bool running_ = false;
    QString error_;
};
