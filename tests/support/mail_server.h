#pragma once
// A real SMTP server on loopback for the tests: Debian's aiosmtpd writing every message it accepts into a
// Maildir folder. The messages are read back with Python's own mailbox and email packages, so that the
// headers and the body are decoded by a reader other than ours.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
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

    // Starts the server on a free port and waits (at most 10 s) until it accepts connections.
    MailServer();
    // Stops the server it started.
    ~MailServer();
    bool running() const { return running_; }
    QString error() const { return error_; }
    // "127.0.0.1:PORT", as the settings hold a server.
    QString address() const;
    int port() const { return port_; }
    // Every message received so far, ordered by recipient. Raises std::runtime_error when the folder
    // cannot be read.
    QList<Message> messages() const;

    // A loopback port on which nothing listens.
    static int freePort();

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    bool running_ = false;
    QString error_;
};
