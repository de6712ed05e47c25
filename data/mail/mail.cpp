/*
 * Checks, composes and sends reminder e-mails over SMTP through libcurl. Server text and addresses
 * are validated first. The message bytes are built from RFC 5322 headers, a subject as RFC 2047
 * encoded words and a quoted-printable body, then streamed to libcurl through readUpload.
 * MailSender reuses one easy handle, resetting it before and after each message, and reads the
 * atomic cancel flag from a progress callback. When an address needs SMTPUTF8, it watches the EHLO
 * dialogue and may stop before MAIL FROM. Failures become Czech sentences via kMailFailures,
 * unreachable servers are remembered per sender, and the CA file is process-wide under a mutex.
 */
#include "data/mail/mail.h"

#include "data/base/dates.h"

#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace {

// The function-local static is initialised by the lambda exactly once, and C++ makes that
// initialisation thread-safe, so concurrent senders never call curl_global_init twice.
void initCurlOnce()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    Q_UNUSED(done);
}

// An empty text counts as printable; tab and DEL fall outside 0x20..0x7e, so a subject holding
// them is encoded.
bool isPrintableAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// RFC 5322 date, English names whatever the program's locale: "Wed, 16 Dec 2026 10:15:00 +0100".
QByteArray rfc5322Date(const QDateTime& date)
{
    // The offset comes in seconds and is turned into minutes: +3600 gives 60, printed "+0100";
    // -16200 gives -270, absolute 270, printed "-0430".
    const int offset = date.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    return (QLocale::c().toString(date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) +
            QLatin1Char(offset < 0 ? '-' : '+') +
            QStringLiteral("%1%2")
                .arg(absolute / 60, 2, 10, QLatin1Char('0'))
                .arg(absolute % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

// The domain of an address when it is a plain host name, for the message's identifier.
QByteArray idDomain(const QString& address)
{
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    const QString domain = address.section(QLatin1Char('@'), -1).trimmed();
    if (address.contains(QLatin1Char('@')) && hostName.match(domain).hasMatch()) return domain.toLatin1();
    return QByteArrayLiteral("lendora.invalid");
}

// Lives on send()'s stack and is handed to libcurl by pointer, so it must outlive
// curl_easy_perform.
struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// Copies at most size*count bytes per call and returns 0 once everything was read, which libcurl
// takes as the end of the upload: 10000 bytes with a 4096-byte buffer go as 4096, 4096, 1808, then
// 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* upload = static_cast<Upload*>(userdata);
    const qsizetype left = upload->data.size() - upload->offset;
    const qsizetype chunk = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, upload->data.constData() + upload->offset, static_cast<size_t>(chunk));
    upload->offset += chunk;
    return static_cast<size_t>(chunk);
}

// A server that cannot be reached, or that keeps the sender waiting, would do the same to the next message.
bool isUnreachable(CURLcode code)
{
    // Only these codes make send() remember the server in unreachable_; refusals and TLS failures
    // are tried again.
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_OPERATION_TIMEDOUT;
}

// libcurl asks at least once a second, also while it waits for the server; a non-zero answer ends the transfer.
int stopWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // The flag is atomic because cancel() may run on another thread; a 1 makes curl_easy_perform
    // return CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

// What the server offered in its answer to the last EHLO (after STARTTLS the client asks again).
struct ServerOffer {
    // Cleared on each outgoing EHLO, so the answer after STARTTLS replaces the one given before
    // TLS.
    bool smtpUtf8 = false;
    bool needsSmtpUtf8 = false; // an address of the message needs it
};

int watchDialogue(CURL*, curl_infotype type, char* data, size_t size, void* offer)
{
    auto* seen = static_cast<ServerOffer*>(offer);
    // Trimmed and upper-cased, so "250-smtputf8\r\n" becomes "250-SMTPUTF8", and mid(4) skips the
    // code and its '-' or ' ' separator to leave "SMTPUTF8".
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size)).trimmed().toUpper();
    if (type == CURLINFO_HEADER_OUT && line.startsWith("EHLO")) seen->smtpUtf8 = false;
    if (type == CURLINFO_HEADER_IN && line.size() > 4 && line.startsWith("250") && line.mid(4) == "SMTPUTF8")
        seen->smtpUtf8 = true;
    // libcurl requires the debug callback to return 0.
    return 0;
}

// Called once the server has greeted, answered EHLO and taken the login, before MAIL FROM: a message whose address
// needs SMTPUTF8 stops there when the server does not offer it.
int refuseWithoutSmtpUtf8(void* offer, char*, char*, int, int)
{
    const auto* seen = static_cast<const ServerOffer*>(offer);
    // An abort surfaces as CURLE_ABORTED_BY_CALLBACK, the same code as a cancellation; send()
    // tells them apart by cancelled_.
    return seen->needsSmtpUtf8 && !seen->smtpUtf8 ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// The failures a message can meet, in Czech. A refusal of one command is told by the beginning of libcurl's
// error text; an empty beginning matches any text.
struct MailFailure {
    CURLcode code;
    const char* detail;
    const char* sentence; // %1: the server
};
// The first row whose code matches and whose detail begins the error text wins. The specific
// CURLE_SEND_ERROR rows therefore precede the empty catch-all: "RCPT failed: 550" picks the
// recipient sentence.
const MailFailure kMailFailures[] = {
    {CURLE_COULDNT_RESOLVE_HOST, "", "Adresu SMTP serveru %1 se nepodařilo najít."},
    {CURLE_COULDNT_CONNECT, "", "K SMTP serveru %1 se nelze připojit."},
    {CURLE_OPERATION_TIMEDOUT, "", "SMTP server %1 neodpověděl včas."},
    {CURLE_SEND_ERROR, "MAIL failed", "SMTP server %1 odmítl adresu odesílatele."},
    {CURLE_SEND_ERROR, "RCPT failed", "SMTP server %1 odmítl adresu příjemce."},
    {CURLE_SEND_ERROR, "DATA failed", "SMTP server %1 odmítl přijmout zprávu."},
    {CURLE_SEND_ERROR, "", "Spojení se SMTP serverem %1 se přerušilo."},
    {CURLE_RECV_ERROR, "", "Spojení se SMTP serverem %1 se přerušilo."},
    {CURLE_GOT_NOTHING, "", "Spojení se SMTP serverem %1 se přerušilo."},
    {CURLE_WEIRD_SERVER_REPLY, "", "SMTP server %1 zprávu odmítl."},
    {CURLE_LOGIN_DENIED, "", "SMTP server %1 odmítl přihlášení."},
    {CURLE_USE_SSL_FAILED, "",
     "SMTP server %1 nenabízí zabezpečené spojení (STARTTLS); bez něj se přihlašovací údaje neodesílají."},
    {CURLE_SSL_CONNECT_ERROR, "", "Zabezpečené spojení (TLS) se SMTP serverem %1 se nepodařilo navázat."},
    {CURLE_PEER_FAILED_VERIFICATION, "", "Certifikát SMTP serveru %1 se nepodařilo ověřit."},
    {CURLE_SSL_CACERT_BADFILE, "", "Certifikát SMTP serveru %1 se nepodařilo ověřit."},
};

// setCaFile is static and may be called from any thread while send() reads the path; send copies
// it under the lock so the transfer runs unlocked.
QMutex caFileLock;
QString caFile; // empty: the system's certificate authorities

} // namespace

QString mailFailureText(const QString& server, int curlCode, const QString& detail, long serverReply)
{
    // Kept when no row of kMailFailures matches.
    QString sentence = QStringLiteral("Zprávu se nepodařilo odeslat přes SMTP server %1.");
    for (const MailFailure& f : kMailFailures) {
        if (f.code == curlCode && detail.startsWith(QLatin1String(f.detail))) {
            sentence = QString::fromUtf8(f.sentence);
            break;
        }
    }
    // libcurl's error buffer is preferred; when it stayed empty, the generic text of the code
    // stands in.
    QString technical =
        detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(curlCode))) : detail;
    // The reply code is appended only when not already in the text: "RCPT failed: 550" with 550
    // stays as is, while "Login denied" with 535 becomes "Login denied, 535".
    if (serverReply > 0 && !technical.contains(QString::number(serverReply)))
        technical += QStringLiteral(", %1").arg(serverReply);
    return sentence.arg(server.trimmed()) + QStringLiteral(" (") + technical + QLatin1Char(')');
}

QByteArray SmtpServerAddress::url() const
{
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return (implicitTls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) + shownHost.toLatin1() + ':' +
           QByteArray::number(port);
}

SmtpServerAddress parseSmtpServer(const QString& text)
{
    const QString server = text.trimmed();
    const MailError malformed(QStringLiteral("Neplatná adresa SMTP serveru: \"%1\"").arg(server));
    // Checked on the untrimmed text, so a trailing line break is refused rather than trimmed away.
    if (hasControlCharacter(text)) throw malformed;
    if (server.isEmpty()) throw MailError(QStringLiteral("SMTP server není nastaven."));

    SmtpServerAddress address;
    QString portText;
    static const QRegularExpression bracketed(QStringLiteral("^\\[([0-9A-Fa-f:.]+)\\](?::(.*))?$"));
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_])?$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    // "[::1]:2525" gives host "::1" and port 2525; "[::1]:" has a port group that starts but is
    // empty, so it is malformed.
    if (const auto m = bracketed.match(server); m.hasMatch()) {
        address.host = m.captured(1);
        portText = m.captured(2);
        if (m.capturedStart(2) >= 0 && portText.isEmpty()) throw malformed;
    } else if (server.count(QLatin1Char(':')) > 1) {
        // More than one colon without brackets can only be a bare IPv6 address, so no port can be
        // given: "fe80::1" uses port 25.
        if (!ipv6.match(server).hasMatch()) throw malformed; // a bare IPv6 address, port 25
        address.host = server;
    } else {
        // "mail.example.cz:587" splits into host and "587"; "mail.example.cz:" is refused, and
        // "a:b:c" never reaches here.
        address.host = server.section(QLatin1Char(':'), 0, 0);
        if (server.contains(QLatin1Char(':'))) {
            portText = server.section(QLatin1Char(':'), 1);
            if (portText.isEmpty()) throw malformed;
        }
        if (!hostName.match(address.host).hasMatch()) throw malformed;
    }
    if (!portText.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        // At most five digits keeps toInt from overflowing; the range check then refuses 0 and
        // values such as 70000.
        if (!digits.match(portText).hasMatch()) throw malformed;
        address.port = portText.toInt();
        if (address.port < 1 || address.port > 65535) throw malformed;
    }
    // Only the port decides here; send() also forces implicit TLS when the login asks for SSL/TLS.
    address.implicitTls = address.port == 465;
    return address;
}

// The checks run in a fixed order, so the first problem found is the phrase shown.
// isLetterOrNumber admits letters beyond ASCII on both sides of the @.
QString emailAddressProblem(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty()) return QStringLiteral("je prázdná");
    if (text.count(QLatin1Char('@')) > 1 || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char(';')))
        return QStringLiteral("obsahuje více než jednu adresu");
    if (hasControlCharacter(text)) return QStringLiteral("obsahuje konec řádku nebo jiný řídicí znak");
    for (const QChar c : text)
        if (c.isSpace()) return QStringLiteral("obsahuje mezeru");
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0) return QStringLiteral("chybí zavináč (@)");
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.isEmpty()) return QStringLiteral("chybí část před zavináčem");
    if (domain.isEmpty()) return QStringLiteral("chybí doména za zavináčem");
    static const QString allowed = QStringLiteral("!#$%&'*+/=?^_`{|}~.-");
    for (const QChar c : local)
        if (!c.isLetterOrNumber() && !allowed.contains(c))
            return QStringLiteral("obsahuje nepovolený znak „%1“").arg(c);
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) || local.contains(QStringLiteral("..")))
        return QStringLiteral("má před zavináčem tečku na začátku, na konci nebo dvě za sebou");
    if (local.size() > 64) return QStringLiteral("má před zavináčem více než 64 znaků");
    const QStringList labels = domain.split(QLatin1Char('.'));
    // Needs at least two labels and 253 characters overall, so "a@b" is refused. Each label must
    // be 1 to 63 characters without a leading or trailing hyphen, so "a@b..cz" is refused for its
    // empty label. A forbidden character is reported before the domain as a whole.
    bool wellFormed = labels.size() >= 2 && domain.size() <= 253;
    for (const QString& label : labels) {
        wellFormed = wellFormed && !label.isEmpty() && label.size() <= 63 && !label.startsWith(QLatin1Char('-')) &&
                     !label.endsWith(QLatin1Char('-'));
        for (const QChar c : label)
            if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
                return QStringLiteral("obsahuje nepovolený znak „%1“").arg(c);
    }
    if (!wellFormed) return QStringLiteral("doména „%1“ není platná").arg(domain);
    return {};
}

bool needsSmtpUtf8(const QString& address)
{
    const QString local = address.trimmed().section(QLatin1Char('@'), 0, 0);
    return std::any_of(local.begin(), local.end(), [](QChar c) { return c.unicode() > 0x7F; });
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const auto category = c.category();
        // Other_Control covers CR, LF and tab; Other_Format covers invisible marks such as
        // zero-width and direction characters.
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

QByteArray encodeHeaderText(const QString& text)
{
    // "=?" is kept out of the plain path so the text is never read as an encoded word. Longer
    // texts are encoded so that they can be folded over several lines.
    if (isPrintableAscii(text) && !text.contains(QLatin1String("=?")) && text.size() <= 900) return text.toLatin1();
    // Each encoded word carries at most 45 bytes (60 base64 characters): 75 characters with its frame.
    // A word never splits a character.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken whole so its four UTF-8 bytes never straddle two words. A
        // subject of thirty "č" (60 bytes) splits into words of 44 and 16 bytes, since a 45th and
        // 46th byte would exceed the limit.
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        if (chunk.size() + character.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += character;
        i += length;
    }
    if (!chunk.isEmpty() || words.isEmpty()) words << chunk;
    QByteArray out;
    for (const QByteArray& word : words) {
        // Words are joined by CR LF and a space, a folded header line that readers unfold.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

QByteArray quotedPrintable(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int lineLength = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool last = i + 1 == bytes.size();
        QByteArray token;
        // Printable ASCII other than '=' stays literal. A space stays literal unless it is the
        // last byte, where it would be trailing whitespace. CR, LF, tab and all bytes above 126
        // become "=XX": "é" (C3 A9) gives "=C3=A9", and the body's line breaks travel as "=0D=0A".
        if ((byte >= 33 && byte <= 126 && byte != '=') || (byte == ' ' && !last))
            token = QByteArray(1, static_cast<char>(byte));
        else
            token = QByteArray{"="} + hex[byte >> 4] + hex[byte & 0x0f];
        // A line holds at most 76 characters, the "=" of a soft break included.
        if (lineLength + token.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        // A line that begins with a dot is left to the SMTP layer, which doubles it.
        out += token;
        lineLength += static_cast<int>(token.size());
    }
    return out;
}

// From and To go out as raw UTF-8, which the server reads only with SMTPUTF8, hence the offer
// check in send().
QByteArray composeMessage(const MailMessage& message, const QDateTime& date, const QByteArray& messageId)
{
    QByteArray out;
    out += "Date: " + rfc5322Date(date) + "\r\n";
    out += "From: " + message.from.trimmed().toUtf8() + "\r\n";
    out += "To: " + message.to.trimmed().toUtf8() + "\r\n";
    out += "Subject: " + encodeHeaderText(message.subject) + "\r\n";
    out += "Message-ID: " + messageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "\r\n";
    out += quotedPrintable(message.body.toUtf8()) + "\r\n";
    return out;
}

QByteArray messageIdFor(const QString& key, const QString& from)
{
    return '<' + key.toUtf8() + '@' + idDomain(from) + '>';
}

MailSender::MailSender(MailTimeouts timeouts) : timeouts_(timeouts)
{
    initCurlOnce();
    // May be null; send() then refuses with its own message instead of crashing.
    curl_ = curl_easy_init();
}

MailSender::~MailSender()
{
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_)); // no connection is left open
}

void MailSender::setCaFile(const QString& path)
{
    const QMutexLocker lock(&caFileLock);
    caFile = path;
}

// Every address and server check runs before any network use. A cached failure of the same URL is
// thrown without connecting, and the handle is reset both before and after the transfer.
void MailSender::send(const QString& server, const MailMessage& message, const SmtpLogin& login)
{
    if (hasControlCharacter(message.from))
        throw MailError(QStringLiteral("Adresa odesílatele obsahuje konec řádku nebo jiný řídicí znak."));
    if (hasControlCharacter(message.to))
        throw MailError(QStringLiteral("Adresa příjemce obsahuje konec řádku nebo jiný řídicí znak."));
    const QString from = message.from.trimmed();
    const QString to = message.to.trimmed();
    if (from.isEmpty()) throw MailError(QStringLiteral("Adresa odesílatele není nastavena."));
    if (to.isEmpty()) throw MailError(QStringLiteral("Adresa příjemce je prázdná."));
    if (const QString problem = emailAddressProblem(from); !problem.isEmpty())
        throw MailError(QStringLiteral("Adresa odesílatele \"%1\" není platná: %2.").arg(from, problem));
    if (const QString problem = emailAddressProblem(to); !problem.isEmpty())
        throw MailError(QStringLiteral("Adresa příjemce \"%1\" není platná: %2.").arg(to, problem));
    if (hasControlCharacter(login.user))
        throw MailError(QStringLiteral("Uživatelské jméno obsahuje konec řádku nebo jiný řídicí znak."));
    if (cancelled_) throw MailError(kMailCancelled);
    SmtpServerAddress address = parseSmtpServer(server);
    // Forces smtps even on port 587 when the login asks for SSL/TLS, which also changes the
    // unreachable_ key.
    if (login.security == SmtpSecurity::SslTls) address.implicitTls = true;
    const QString key = QString::fromLatin1(address.url());
    if (const auto it = unreachable_.constFind(key); it != unreachable_.constEnd()) throw MailError(*it);
    if (!curl_) throw MailError(QStringLiteral("Knihovnu pro odesílání pošty nelze spustit."));

    auto* curl = static_cast<CURL*>(curl_);
    const QByteArray messageId = message.messageId.isEmpty()
                                     ? messageIdFor(QUuid::createUuid().toString(QUuid::WithoutBraces), from)
                                     : message.messageId;
    // The date is today's date with the current time of day.
    Upload upload{composeMessage(message, QDateTime(today(), QTime::currentTime()), messageId)};
    const QByteArray url = address.url();
    const QByteArray mailFrom = '<' + from.toUtf8() + '>';
    const QByteArray rcpt = '<' + to.toUtf8() + '>';
    // The list must live until perform ends; it is detached from the handle before being freed
    // below.
    curl_slist* recipients = curl_slist_append(nullptr, rcpt.constData());
    // Zero-filled, so it reads as empty when libcurl writes nothing and mailFailureText falls back
    // to the code's generic text.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
    // A login travels only inside TLS; without one TLS is used when the server offers it, unless it is switched off.
    // The certificate is verified in every case (libcurl's default, never changed here).
    const bool sendsLogin = login.sendsLogin();
    // STARTTLS without a user stays TRY; any login, or implicit TLS, requires TLS. NONE is chosen
    // only for SmtpSecurity::None without implicit TLS.
    long useSsl = CURLUSESSL_TRY;
    if (address.implicitTls || sendsLogin)
        useSsl = CURLUSESSL_ALL;
    else if (login.security == SmtpSecurity::None)
        useSsl = CURLUSESSL_NONE;
    curl_easy_setopt(curl, CURLOPT_USE_SSL, useSsl);
    const QByteArray user = login.user.toUtf8();
    const QByteArray password = login.password.toUtf8();
    if (sendsLogin) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    QByteArray trusted;
    {
        const QMutexLocker lock(&caFileLock);
        trusted = QFile::encodeName(caFile);
    }
    if (!trusted.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts_.connect);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeouts_.reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeouts_.message);
    // The connection is closed, with QUIT, within the message's own time: a connection kept for the next message
    // would wait for its QUIT at cleanup outside every bound, and one whose reply was lost would answer the next
    // message's commands with the last one's replies.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // Needed because send() runs on worker threads, where libcurl must not use signals for its
    // timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The transfer-info callback is only called when progress is switched on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled_);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    ServerOffer offer;
    offer.needsSmtpUtf8 = needsSmtpUtf8(from) || needsSmtpUtf8(to);
    if (offer.needsSmtpUtf8) {
        // The dialogue is watched for the server's offer only when an address needs it.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchDialogue);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &offer);
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, refuseWithoutSmtpUtf8);
        curl_easy_setopt(curl, CURLOPT_PREREQDATA, &offer);
    }
    const CURLcode code = curl_easy_perform(curl);
    // The error buffer and the recipient list are local, so the handle must stop pointing at them
    // before they go out of scope.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(recipients);
    curl_easy_reset(curl); // the login is not kept by libcurl beyond this message
    if (code == CURLE_OK) return;

    // An abort with the offer missing and no cancellation means the prerequisite check stopped it.
    // The address that needs SMTPUTF8 is named, the recipient first.
    if (code == CURLE_ABORTED_BY_CALLBACK && offer.needsSmtpUtf8 && !offer.smtpUtf8 && !cancelled_)
        throw MailError(QStringLiteral("SMTP server %1 nepřijímá adresy s písmeny s diakritikou před zavináčem "
                                       "(nenabízí SMTPUTF8), zpráva na adresu \"%2\" nebyla odeslána.")
                            .arg(server, needsSmtpUtf8(to) ? to : from));
    if (code == CURLE_ABORTED_BY_CALLBACK) throw MailError(kMailCancelled);
    long reply = 0;
    // Stays 0 when the server never replied.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    const QString why = mailFailureText(server, code, QString::fromUtf8(errorText), reply);
    // Cached per sender object, so later messages in the same pass fail at once.
    if (isUnreachable(code)) unreachable_.insert(key, why);
    throw MailError(why);
}

// The lambda captures by reference, which holds because the caller blocks in loop.exec and wait
// until the thread is done. Exceptions are turned into text because one leaving a thread function
// would end the program.
QString sendAside(MailSender& sender, const QString& server, const MailMessage& message, const SmtpLogin& login)
{
    QString failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            sender.send(server, message, login);
        } catch (const std::exception& e) { // nothing may leave the thread's function
            failure = QString::fromUtf8(e.what());
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // Makes sure the thread has fully stopped before the unique_ptr deletes it.
    worker->wait();
    return failure;
}
