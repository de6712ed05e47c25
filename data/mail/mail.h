#pragma once
// Reminder e-mails through an SMTP server (libcurl): the server setting, the message as sent, the sender.
// Window-free; the desk decides what to show when a message cannot be sent.
#include "data/base/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <atomic>

// A message that could not be sent; the text says why.
class MailError : public AppError {
    using AppError::AppError;
};

// "host" or "host:port" (an IPv6 address in brackets: "[::1]:2525"); the port is 25 unless given. Port 465 speaks
// TLS from the first byte (SMTPS).
struct SmtpServerAddress {
    QString host;
    int port = 25;
    bool implicitTls = false;
    // "smtp://host:port", or "smtps://host:port" with implicit TLS
    QByteArray url() const;
};
// Raises MailError for an empty or malformed server text.
SmtpServerAddress parseSmtpServer(const QString& text);

// How the connection to a server is secured, and whether the login is sent.
enum class SmtpSecurity {
    StartTls, // STARTTLS: required when a login is sent, used when the server offers it otherwise
    SslTls,   // TLS from the first byte (SMTPS), as on port 465
    None,     // no TLS and no login
};

// The login to a server. The password is sent only over TLS whose certificate was verified.
struct SmtpLogin {
    QString user; // empty: no login
    QString password;
    SmtpSecurity security = SmtpSecurity::StartTls;
    bool sendsLogin() const { return !user.isEmpty() && security != SmtpSecurity::None; }
};

struct MailMessage {
    QString from;
    QString to;
    QString subject;
    QString body;
    // "<...@...>"; empty: a new unique one.
    QByteArray messageId;
};

// "<key@domain>", the domain being the sender's when it is a plain host name: the identifier of a message that
// is known by its key, so that a copy sent again can be recognised.
QByteArray messageIdFor(const QString& key, const QString& from);

// A line break or any other control character: such an address could add lines to the SMTP dialogue or
// to the message's headers, so it is never used.
bool hasControlCharacter(const QString& text);

// Why the text is not one well-formed e-mail address, as a Czech phrase ("obsahuje více než jednu adresu",
// "chybí zavináč (@)", "obsahuje nepovolený znak „>“"); empty when it is one. Letters beyond ASCII are allowed
// on both sides of the @ (an international address); an empty text is no address.
QString emailAddressProblem(const QString& address);
// Whether the address has letters beyond ASCII before the @: only a server that offers SMTPUTF8 takes it (a
// domain beyond ASCII is sent in its ASCII form).
bool needsSmtpUtf8(const QString& address);

// A header's text: as it is when it is printable ASCII, otherwise as RFC 2047 encoded words (UTF-8,
// base64), folded so that no encoded word exceeds 75 characters.
QByteArray encodeHeaderText(const QString& text);
// Quoted-printable (RFC 2045) with soft line breaks, lines of at most 76 characters, CR LF line ends.
QByteArray quotedPrintable(const QByteArray& bytes);
// The whole message as handed to the server: Date, From, To, Subject, Message-ID and MIME headers, and the
// body as UTF-8 plain text in quoted-printable.
QByteArray composeMessage(const MailMessage& message, const QDateTime& date, const QByteArray& messageId);

// Seconds allowed to connect, for each reply of the server (the one to QUIT among them) and for the whole of one
// message from connecting to QUIT.
struct MailTimeouts {
    long connect = 5;
    long reply = 5;
    long message = 15;
};

// Why a message could not be sent, as a Czech sentence with libcurl's own text in brackets: from libcurl's result
// code, its error text and the server's last reply code (0 when there was none).
QString mailFailureText(const QString& server, int curlCode, const QString& detail, long serverReply);

// Why a message was not sent when the sending was cancelled.
inline const QString kMailCancelled = QStringLiteral("Odesílání bylo zrušeno.");

// Sends messages through SMTP servers, each message over a connection of its own that is closed with QUIT before
// send() returns, so that no wait is left for later. STARTTLS is used when the server offers it, and required when
// a login is sent; the server's certificate is always verified against the system's certificate authorities. A server
// that could not be reached or did not answer in time is not tried again by the same sender, so a pass over many
// reminders does not wait for it each time. One message at a time, from any one thread at a time; cancel() may be
// called from any thread.
class MailSender {
  public:
    explicit MailSender(MailTimeouts timeouts = {});
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    // Sends one message through the server ("host" or "host:port") with the login, if it has one. Raises MailError
    // when the sender's or the recipient's address or the user name is empty or holds a control character, when an
    // address is not one well-formed address (nothing is sent then), when an address needs SMTPUTF8 and the server
    // does not offer it (stopped before any address is sent), when the server text is malformed, when the server cannot
    // be reached, does not answer in time, offers no TLS for the login, has a certificate that does not verify, refuses
    // the login or the message, and when the sender has been cancelled.
    void send(const QString& server, const MailMessage& message, const SmtpLogin& login = {});

    // Stops the message being sent (within a second) and refuses every later one.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    // Certificates are verified against this file of certificate authorities instead of the system's. Only code
    // sets it (the tests, for their own authority); nothing the user can edit does.
    static void setCaFile(const QString& path);

  private:
    MailTimeouts timeouts_;
    void* curl_ = nullptr;
    std::atomic<bool> cancelled_ = false;
    QHash<QString, QString> unreachable_; // server text -> why
};

// Sends one message on a thread of its own while the caller's events go on (a "Zrušit" that cancels the sender among
// them); returns why the message was not sent, or an empty text.
QString sendAside(MailSender& sender, const QString& server, const MailMessage& message, const SmtpLogin& login = {});
