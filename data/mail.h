#pragma once
// Reminder e-mails through an SMTP server (libcurl): the server setting, the message as sent, the sender.
// Window-free; the desk decides what to show when a message cannot be sent.
#include "data/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

// A message that could not be sent; the text says why.
class MailError : public AppError {
    using AppError::AppError;
};

// "host" or "host:port" (an IPv6 address in brackets: "[::1]:2525"); the port is 25 unless given.
struct SmtpServerAddress {
    QString host;
    int port = 25;
    // "smtp://host:port"
    QByteArray url() const;
};
// Raises MailError for an empty or malformed server text.
SmtpServerAddress parseSmtpServer(const QString& text);

struct MailMessage {
    QString from;
    QString to;
    QString subject;
    QString body;
};

// A line break or any other control character: such an address could add lines to the SMTP dialogue or
// to the message's headers, so it is never used.
bool hasControlCharacter(const QString& text);

// A header's text: as it is when it is printable ASCII, otherwise as RFC 2047 encoded words (UTF-8,
// base64), folded so that no encoded word exceeds 75 characters.
QByteArray encodeHeaderText(const QString& text);
// Quoted-printable (RFC 2045) with soft line breaks, lines of at most 76 characters, CR LF line ends.
QByteArray quotedPrintable(const QByteArray& bytes);
// The whole message as handed to the server: Date, From, To, Subject, Message-ID and MIME headers, and the
// body as UTF-8 plain text in quoted-printable.
QByteArray composeMessage(const MailMessage& message, const QDateTime& date, const QByteArray& messageId);

// Sends messages through SMTP servers, keeping the connection to a server open between messages.
// STARTTLS is used when the server offers it. A server that could not be reached or did not answer in
// time is not tried again by the same sender, so a pass over many reminders does not wait for it each time.
class MailSender {
public:
    explicit MailSender(long transferTimeout = kTransferTimeout);
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    // Sends one message through the server ("host" or "host:port"). Raises MailError when the sender's or
    // the recipient's address is empty or holds a control character (nothing is sent then), when the
    // server text is malformed, or when the server cannot be reached or refuses the message.
    void send(const QString& server, const MailMessage& message);

    // Seconds allowed for connecting, and for the whole of one message.
    static constexpr long kConnectTimeout = 5;
    static constexpr long kTransferTimeout = 30;

private:
    long transferTimeout_;
    void* curl_ = nullptr;
    QHash<QString, QString> unreachable_; // server text -> why
};
