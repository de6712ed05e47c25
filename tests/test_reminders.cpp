// Reminder rules and the e-mail as it goes out: which reminder falls due, its texts, the server setting,
// the refused addresses and the encoded message.
#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/lending/reminders.h"
#include "data/mail/mail.h"
#include "support/fixture.h"
#include "support/mail_server.h"
#include "support/stalling_smtp_server.h"

#include <QtTest>
#include <curl/curl.h>
#include <memory>

// Registering ReminderKind as a metatype lets it be used as a QTest data column and fetched with
// QFETCH in decision().
Q_DECLARE_METATYPE(ReminderKind)

namespace {
// Every test measures from this one fixed day, so expected dates and texts do not depend on when
// the tests run; composedMessage shows it as a Wednesday.
const QDate kToday(2026, 12, 16);

// Each tail is what the body must end with after the lending date: the first reminder uses this
// one, while follow-up and periodic reminders share the next.
const QString kFirstTail =
    QStringLiteral(".  Pocinaje timto dnem, vam zacal vzrustat dluh za prodleni navraceni média. "
                   "Prosime vratte medium co nejdrive. Knihovna Lendora");
const QString kFollowUpTail =
    QStringLiteral(".  Jiz vam zacal vzrustat dluh za prodleni navraceni media. Prosime vratte "
                   "medium co nejdrive. Knihovna Lendora");

// Decodes quoted-printable as a reader would: soft breaks joined, =XX turned into the byte.
QByteArray fromQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    // A soft break "=\r\n" is dropped whole: i moves past CR and LF, and the loop's own increment
    // skips the '=' position. A plain CRLF hard break is copied unchanged.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && text.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (text[i] == '=') {
            // Two hex digits after '=' give one byte; "=C3" gives 0xC3. The i += 2 below then
            // skips both digits.
            out += static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

// Each private slot is one QtTest case; a slot with the same name plus _data supplies its rows,
// and QFETCH reads the current row's columns.
class TestReminders : public QObject {
    Q_OBJECT
  private slots:
    // initTestCase runs once before all other slots, so every test formats under the Czech default
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    void decision_data()
    {
        // Offsets are days in the past: 1 means yesterday, 0 today, and -1 tomorrow, which is a
        // due date not yet reached.
        QTest::addColumn<int>("lastClose"); // days before today
        QTest::addColumn<int>("due");       // days before today
        QTest::addColumn<int>("interval");
        QTest::addColumn<ReminderKind>("expected");
        // The worked cases with N = 7.
        // clang-format off
        QTest::newRow("due today: periodic") << 1 << 0 << 7 << ReminderKind::Periodic;
        // Overdue days that are not a multiple of the interval give no periodic reminder: with N =
        // 7, 14 does and 10 does not.
        QTest::newRow("10 days overdue: nothing") << 1 << 10 << 7 << ReminderKind::None;
        QTest::newRow("14 days overdue: periodic") << 1 << 14 << 7 << ReminderKind::Periodic;
        // The last close was 20 days ago and the due date 12 days ago, so the loan fell due after
        // the last close and gets the first reminder.
        QTest::newRow("due after the last close: first") << 20 << 12 << 7 << ReminderKind::First;
        QTest::newRow("long since the last close: follow-up") << 10 << 30 << 7 << ReminderKind::FollowUp;
        // Being 7 days overdue is a periodic day, and that wins over the first reminder the loan
        // would otherwise get.
        QTest::newRow("periodic replaces first") << 20 << 7 << 7 << ReminderKind::Periodic;
        // A last close of today means reminders already went out today, so every kind is refused,
        // whatever the due date.
        QTest::newRow("second pass of the day, due today") << 0 << 0 << 7 << ReminderKind::None;
        QTest::newRow("second pass of the day, 14 overdue") << 0 << 14 << 7 << ReminderKind::None;
        QTest::newRow("second pass of the day, first due") << 0 << -1 << 7 << ReminderKind::None;
        // Around the worked cases.
        QTest::newRow("not due yet") << 1 << -1 << 7 << ReminderKind::None;
        QTest::newRow("last close after today (clock set back)") << -3 << 14 << 7 << ReminderKind::None;
        // Seven days since the last close is not enough for a follow-up with N = 7; row 73 shows
        // eight days is.
        QTest::newRow("follow-up needs more than N days") << 7 << 30 << 7 << ReminderKind::None;
        QTest::newRow("follow-up, N + 1 days") << 8 << 30 << 7 << ReminderKind::FollowUp;
        // When the due date is the last close day, it is not after the last close and 3 days is no
        // multiple of 7, so nothing is sent.
        QTest::newRow("due on the last close day: no test holds") << 3 << 3 << 7 << ReminderKind::None;
        // An interval below 1 leaves only the due day periodic.
        QTest::newRow("interval 0, due today") << 1 << 0 << 0 << ReminderKind::Periodic;
        // With interval 5, being five days overdue is a periodic day, even though the loan fell
        // due on the last close day.
        QTest::newRow("interval 5, due on the last close day") << 5 << 5 << 5 << ReminderKind::Periodic;
        QTest::newRow("interval 0, due on the last close day") << 5 << 5 << 0 << ReminderKind::None;
        QTest::newRow("interval -3, due on the last close day") << 6 << 6 << -3 << ReminderKind::None;
        QTest::newRow("interval 0, first still works") << 9 << 5 << 0 << ReminderKind::First;
        // With interval 0, one day since the last close already exceeds the interval, so a
        // follow-up goes out on every run.
        QTest::newRow("interval 0, follow-up every day") << 1 << 5 << 0 << ReminderKind::FollowUp;
        QTest::newRow("interval 1, every day") << 1 << 5 << 1 << ReminderKind::Periodic;
        // INT_MAX days can never have passed since the last close, and 5 is not a multiple of it,
        // so nothing is due.
        QTest::newRow("huge interval") << 1 << 5 << 2147483647 << ReminderKind::None;
        // clang-format on
    }

    void decision()
    {
        QFETCH(int, lastClose);
        QFETCH(int, due);
        QFETCH(int, interval);
        QFETCH(ReminderKind, expected);
        // Each offset becomes a date by subtracting it from today; for example due = 14 gives 2
        // December 2026.
        QCOMPARE(reminderKind(kToday, kToday.addDays(-due), kToday.addDays(-lastClose), interval), expected);
    }

    void textsAsSent_data()
    {
        QTest::addColumn<int>("lastClose");
        QTest::addColumn<int>("due");
        QTest::addColumn<QString>("tail");
        // clang-format off
        QTest::newRow("first") << 20 << 12 << kFirstTail;
        QTest::newRow("follow-up") << 10 << 30 << kFollowUpTail;
        QTest::newRow("periodic") << 1 << 14 << kFollowUpTail;
        // clang-format on
    }

    void textsAsSent()
    {
        QFETCH(int, lastClose);
        QFETCH(int, due);
        QFETCH(QString, tail);
        LibraryFixture f(kToday);
        // The last close day and the interval are given as settings text, as read from storage,
        // not as a date and a number.
        ReminderRules rules(kToday, formatDate(kToday.addDays(-lastClose)), QStringLiteral("7"));
        const QDate lent(2026, 10, 5);
        const auto r =
            rules.forLoan(QStringLiteral("jan@skola.cz"), QStringLiteral("Malý princ"), kToday.addDays(-due), lent);
        QVERIFY(r);
        QCOMPARE(r->address, QStringLiteral("jan@skola.cz"));
        QCOMPARE(r->subject, QStringLiteral("Upominka nevraceneho media Malý princ"));
        const QString dueText = formatDate(kToday.addDays(-due));
        QCOMPARE(r->body,
                 QStringLiteral("Dobry den! Dnem ") + dueText +
                     QStringLiteral(" vam vyprsela vypujcni lhuta media Malý princ, zapujceneho dne 05.10.2026") +
                     tail);
        // plainText joins address, subject and body with nothing between them.
        QCOMPARE(r->plainText(), r->address + r->subject + r->body);
    }

    void datesInTheShortFormat()
    {
        LibraryFixture f(kToday);
        // The last close is yesterday and the due date 14 days ago; with interval 7 that is a
        // periodic day, which uses the follow-up tail checked below.
        ReminderRules rules(kToday, QStringLiteral("15.12.2026"), QStringLiteral("7"));
        const auto r =
            rules.forLoan(QStringLiteral("a@b.cz"), QStringLiteral("X"), QDate(2026, 12, 2), QDate(2026, 11, 18));
        QVERIFY(r);
        QVERIFY2(r->body.startsWith(QStringLiteral("Dobry den! Dnem 02.12.2026 vam vyprsela vypujcni lhuta media X, "
                                                   "zapujceneho dne 18.11.2026.")),
                 qPrintable(r->body));
        // A loan without a lending date still gets its reminder, with an empty date.
        const auto noLent = rules.forLoan(QStringLiteral("a@b.cz"), QStringLiteral("X"), QDate(2026, 12, 2), QDate());
        QVERIFY(noLent);
        QVERIFY(noLent->body.contains(QStringLiteral(", zapujceneho dne .  Jiz")));
    }

    void addressDecides()
    {
        ReminderRules rules(kToday, formatDate(kToday.addDays(-1)), QStringLiteral("7"));
        // No address gives no reminder even though the due date is today and the last close
        // yesterday, which would otherwise be a periodic day.
        QVERIFY(!rules.forLoan(QString(), QStringLiteral("X"), kToday, kToday.addDays(-20)));
        const auto spaces = rules.forLoan(QStringLiteral("  "), QStringLiteral("X"), kToday, kToday.addDays(-20));
        QVERIFY(spaces); // any text counts as an address
        QCOMPARE(spaces->address, QStringLiteral("  "));
        // An invalid due date gives no reminder either, with the same address and dates that
        // otherwise produce one.
        QVERIFY(!rules.forLoan(QStringLiteral("a@b.cz"), QStringLiteral("X"), QDate(), kToday.addDays(-20)));
    }

    // The settings texts are converted only when a row needs them, and fail there.
    void conversionsWhenFirstNeeded()
    {
        {
            ReminderRules rules(kToday, QString(), QStringLiteral("abc"));
            // A due date three days ahead is rejected before any settings text is converted, so
            // the bad interval raises nothing here.
            QVERIFY(!rules.forLoan(QStringLiteral("a@b.cz"), QStringLiteral("X"), kToday.addDays(3), QDate()));
            // An empty address is also rejected before conversion.
            QVERIFY(!rules.forLoan(QString(), QStringLiteral("X"), kToday, QDate()));
            // Only a row that passes both checks reaches the conversions, and then the
            // ConversionError escapes forLoan instead of being swallowed.
            QVERIFY_THROWS_EXCEPTION(ConversionError,
                                     rules.forLoan(QStringLiteral("a@b.cz"), QStringLiteral("X"), kToday, QDate()));
        }
        {
            // Today <= Last stops every row before the interval is needed.
            ReminderRules rules(kToday, formatDate(kToday), QStringLiteral("abc"));
            QVERIFY(!rules.forLoan(QStringLiteral("a@b.cz"), QStringLiteral("X"), kToday, QDate()));
        }
        {
            ReminderRules rules(kToday, formatDate(kToday.addDays(-1)), QStringLiteral("abc"));
            try {
                rules.forLoan(QStringLiteral("a@b.cz"), QStringLiteral("X"), kToday, QDate());
                QFAIL("a bad interval must stop the pass");
            } catch (const ConversionError& e) {
                // The error message quotes the offending settings text, so a maintainer can see
                // which value was wrong.
                QCOMPARE(e.message(), QStringLiteral("'abc' is not a valid integer value"));
            }
        }
    }

    void serverSetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: refused
        // clang-format off
        QTest::newRow("host") << "smtp.skola.cz" << "smtp://smtp.skola.cz:25";
        QTest::newRow("host:port") << "smtp.skola.cz:587" << "smtp://smtp.skola.cz:587";
        QTest::newRow("port 465: TLS from the first byte") << "smtp.skola.cz:465" << "smtps://smtp.skola.cz:465";
        QTest::newRow("spaces around") << "  127.0.0.1:2525 " << "smtp://127.0.0.1:2525";
        // An IPv6 address keeps or gains brackets, so its colons are not read as the port
        // separator; a bare "::1" gets port 25.
        QTest::newRow("ipv6 with port") << "[::1]:2525" << "smtp://[::1]:2525";
        QTest::newRow("bare ipv6") << "::1" << "smtp://[::1]:25";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("empty port") << "host:" << "";
        QTest::newRow("port 0") << "host:0" << "";
        QTest::newRow("port too big") << "host:65536" << "";
        QTest::newRow("port not a number") << "host:25x" << "";
        // A path, a user part, a line break or an inner space would change the URL built from the
        // setting, so each must be refused with MailError.
        QTest::newRow("path") << "host/evil" << "";
        QTest::newRow("user part") << "user@host" << "";
        QTest::newRow("line break") << "host\r\n" << "";
        QTest::newRow("space inside") << "smtp skola.cz" << "";
        // clang-format on
    }

    void serverSetting()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        // An empty expected URL marks a row whose setting must be refused.
        if (url.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(MailError, parseSmtpServer(text));
        } else {
            // url() returns bytes, read here as Latin-1 for the comparison.
            QCOMPARE(QString::fromLatin1(parseSmtpServer(text).url()), url);
        }
    }

    void controlCharacters_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("plain") << "jan.novak@skola.cz" << false;
        // Non-ASCII letters are allowed; only control characters are refused.
        QTest::newRow("Czech letters") << "jan.novák@škola.cz" << false;
        // A CR LF inside an address would start a new header line, here an extra Bcc.
        QTest::newRow("CR LF") << "jan@skola.cz\r\nBcc: x@y.cz" << true;
        QTest::newRow("LF") << "jan@skola.cz\nx" << true;
        QTest::newRow("CR") << "jan@skola.cz\r" << true;
        QTest::newRow("tab") << "jan@skola.cz\t" << true;
        QTest::newRow("NUL") << QString(QStringLiteral("jan@skola.cz") + QChar(0)) << true;
        // DEL, the C1 control NEL and the Unicode line separator are refused along with the ASCII
        // controls below 0x20, tab included.
        QTest::newRow("DEL") << "jan@skola.cz\x7f" << true;
        QTest::newRow("NEL") << QString(QStringLiteral("jan@skola.cz") + QChar(0x85)) << true;
        QTest::newRow("line separator") << QString(QStringLiteral("jan@skola.cz") + QChar(0x2028)) << true;
        // clang-format on
    }

    void controlCharacters()
    {
        QFETCH(QString, address);
        QFETCH(bool, refused);
        QCOMPARE(hasControlCharacter(address), refused);
    }

    // Refused before any connection: the server does not even exist.
    void refusedAddressesNeverReachTheServer()
    {
        MailSender sender;
        // Nothing is expected to listen on port 1 of loopback, so reaching the connection step
        // shows up as a connection failure.
        const QString server = QStringLiteral("127.0.0.1:1");
        // The lambda returns the MailError text, or an empty string if send succeeds.
        const auto reason = [&](const MailMessage& m) {
            try {
                sender.send(server, m);
            } catch (const MailError& e) {
                return e.message();
            }
            return QString();
        };
        // The first field is the sender and the second the recipient, as the error texts show;
        // each case breaks one field only.
        QCOMPARE(reason({"knihovna@skola.cz", "jan@skola.cz\r\nBcc: x@y.cz", "S", "B"}),
                 QStringLiteral("Adresa příjemce obsahuje konec řádku nebo jiný řídicí znak."));
        QCOMPARE(reason({"knihovna@skola.cz\r\n", "jan@skola.cz", "S", "B"}),
                 QStringLiteral("Adresa odesílatele obsahuje konec řádku nebo jiný řídicí znak."));
        QCOMPARE(reason({"", "jan@skola.cz", "S", "B"}), QStringLiteral("Adresa odesílatele není nastavena."));
        QCOMPARE(reason({"knihovna@skola.cz", "   ", "S", "B"}), QStringLiteral("Adresa příjemce je prázdná."));
        // Both addresses are valid, so this message gets past the address checks and fails only
        // when connecting.
        QVERIFY(reason({"knihovna@skola.cz", "jan@skola.cz", "S", "B"})
                    .startsWith(QStringLiteral("K SMTP serveru 127.0.0.1:1 se nelze připojit.")));
    }

    // What a reminder meets on its way, in Czech with libcurl's text in brackets. A server that cannot be reached
    // or keeps silent is not tried again by the same sender; one that refuses a recipient is.
    void failuresInCzech_data()
    {
        // Non-negative modes are StallingSmtpServer modes cast to int; the negative ones pick a
        // server setting without starting any server.
        QTest::addColumn<int>("mode"); // -1: no server listens, -2: a name that does not resolve
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("connections"); // taken by the server after two messages
        // clang-format off
        QTest::newRow("nothing listens") << -1 << "K SMTP serveru %1 se nelze připojit. (Failed to connect" << 0;
        QTest::newRow("name not found") << -2 << "Adresu SMTP serveru %1 se nepodařilo najít. (Could not resolve" << 0;
        QTest::newRow("never answers") << int(StallingSmtpServer::Mode::Silent) << "SMTP server %1 neodpověděl včas. (" << 1;
        QTest::newRow("silent after the message") << int(StallingSmtpServer::Mode::SilentAfterData) << "SMTP server %1 neodpověděl včas. (" << 1;
        QTest::newRow("refuses the recipient") << int(StallingSmtpServer::Mode::RefusesRecipient) << "SMTP server %1 odmítl adresu příjemce. (RCPT failed: 550)" << 2;
        // clang-format on
    }

    void failuresInCzech()
    {
        QFETCH(int, mode);
        QFETCH(QString, sentence);
        QFETCH(int, connections);
        std::unique_ptr<StallingSmtpServer> stalling;
        // The .invalid top-level domain is reserved and never resolves, so mode -2 keeps this
        // name.
        QString server = QStringLiteral("neexistuje.invalid");
        // A port reported free is assumed to have no listener when the send runs.
        if (mode == -1) server = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        if (mode >= 0) {
            stalling = std::make_unique<StallingSmtpServer>(static_cast<StallingSmtpServer::Mode>(mode));
            server = stalling->address();
        }
        MailSender sender({1, 1, 3});
        const MailMessage message{"knihovna@skola.cz", "jan@skola.cz", "S", "B", {}};
        QStringList reasons;
        // Two sends through the same sender show whether a failure is remembered: the second
        // reason must equal the first.
        for (int i = 0; i < 2; ++i) {
            try {
                sender.send(server, message);
            } catch (const MailError& e) {
                reasons << e.message();
            }
        }
        QCOMPARE(reasons.size(), 2);
        // %1 becomes the server setting, and the reason must end with the closing bracket of
        // libcurl's text.
        QVERIFY2(reasons[0].startsWith(sentence.arg(server)) && reasons[0].endsWith(QLatin1Char(')')),
                 qPrintable(reasons[0]));
        QCOMPARE(reasons[1], reasons[0]);
        // The connection count is checked only where a stalling server ran; a silent server must
        // be contacted once for both messages, a refusing one twice.
        if (stalling) QCOMPARE(stalling->connections(), connections);
    }

    // libcurl's results that a loopback server does not easily give, in Czech; the server's reply code is added to
    // a technical text that lacks it.
    void libcurlTextsInCzech_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("STARTTLS fails") << int(CURLE_SSL_CONNECT_ERROR) << "OpenSSL SSL_connect: SSL_ERROR_SYSCALL" << 0 << "Zabezpečené spojení (TLS) se SMTP serverem smtp.skola.cz se nepodařilo navázat. (OpenSSL SSL_connect: SSL_ERROR_SYSCALL)";
        QTest::newRow("certificate") << int(CURLE_PEER_FAILED_VERIFICATION) << "" << 0 << "Certifikát SMTP serveru smtp.skola.cz se nepodařilo ověřit. (SSL peer certificate or SSH remote key was not OK)";
        // The detail already names the reply 553, so it is not added again.
        QTest::newRow("sender refused") << int(CURLE_SEND_ERROR) << "MAIL failed: 553" << 553 << "SMTP server smtp.skola.cz odmítl adresu odesílatele. (MAIL failed: 553)";
        // With no detail, the reply code is appended to libcurl's text: "Weird server reply, 554".
        QTest::newRow("message refused") << int(CURLE_WEIRD_SERVER_REPLY) << "" << 554 << "SMTP server smtp.skola.cz zprávu odmítl. (Weird server reply, 554)";
        QTest::newRow("connection lost") << int(CURLE_RECV_ERROR) << "Connection reset by peer" << 0 << "Spojení se SMTP serverem smtp.skola.cz se přerušilo. (Connection reset by peer)";
        QTest::newRow("anything else") << int(CURLE_OUT_OF_MEMORY) << "" << 0 << "Zprávu se nepodařilo odeslat přes SMTP server smtp.skola.cz. (Out of memory)";
        // clang-format on
    }

    void libcurlTextsInCzech()
    {
        QFETCH(int, code);
        QFETCH(QString, detail);
        QFETCH(int, reply);
        QFETCH(QString, text);
        // The host has spaces around it, and the expected texts show it trimmed.
        QCOMPARE(mailFailureText(QStringLiteral(" smtp.skola.cz "), code, detail, reply), text);
    }

    void subjectEncoding()
    {
        // A subject of plain ASCII is left unencoded.
        QCOMPARE(encodeHeaderText(QStringLiteral("Upominka nevraceneho media Ostrov")),
                 QByteArray("Upominka nevraceneho media Ostrov"));
        // Czech letters, a long title and a line break in a title all become encoded words of at most 75
        // characters that give the text back.
        const QString subjects[] = {
            QStringLiteral("Upominka nevraceneho media Příliš žluťoučký kůň úpěl ďábelské ódy"),
            QStringLiteral("Upominka nevraceneho media ") + QString(40, QChar(0x10D)) + QStringLiteral("😀x"),
            QStringLiteral("Upominka nevraceneho media Titul\r\nBcc: x@y.cz"),
            QStringLiteral("=?UTF-8?B?eA==?="),
        };
        for (const QString& subject : subjects) {
            const QByteArray header = encodeHeaderText(subject);
            QString decoded;
            // Folded lines are split on LF; trimmed() removes the CR and the leading whitespace of
            // continuation lines.
            for (const QByteArray& line : header.split('\n')) {
                const QByteArray word = line.trimmed();
                // 75 is the limit on one encoded word, its delimiters included.
                QVERIFY2(word.size() <= 75, word.constData());
                QVERIFY(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
                for (const char c : word)
                    QVERIFY(c > 0x20 && c < 0x7f);
                // The 10-character prefix "=?UTF-8?B?" and the 2-character "?=" are cut off before
                // base64 decoding.
                decoded += QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)));
            }
            QCOMPARE(decoded, subject);
        }
    }

    void quotedPrintableBody()
    {
        // A hundred x characters make the body too long for one line, forcing soft breaks; the é
        // and the lone '=' must both be encoded.
        const QByteArray body = QStringLiteral("Dobry den! ").toUtf8() + QByteArray(100, 'x') +
                                QStringLiteral(" navraceni média. = konec ").toUtf8();
        const QByteArray encoded = quotedPrintable(body);
        for (const QByteArray& line : encoded.split('\n')) {
            // Splitting on LF leaves the CR on each line, hence 77.
            QVERIFY(line.size() <= 77); // 76 and the CR
            for (const char c : line)
                QVERIFY((c >= 0x20 && c < 0x7f) || c == '\r');
        }
        // é is the UTF-8 bytes C3 A9, each written as =XX.
        QVERIFY(encoded.contains("m=C3=A9dia"));
        QVERIFY(encoded.endsWith("konec=20")); // a space at the end of a line is encoded
        // Decoding must give back the original bytes, including the '=' and the soft breaks
        // introduced by the encoder.
        QCOMPARE(fromQuotedPrintable(encoded), body);
    }

    void composedMessage()
    {
        // A fixed time with a +3600 second offset, together with the given Message-ID, makes the
        // whole message predictable; the offset shows as +0100.
        const QDateTime when(QDate(2026, 12, 16), QTime(10, 5, 0), Qt::OffsetFromUTC, 3600);
        const QByteArray message = composeMessage(
            {"knihovna@skola.cz", "jan@skola.cz", "Upominka nevraceneho media Ostrov", "Dobry den! média"}, when,
            "<1@skola.cz>");
        // Headers are separated by CRLF, one empty line ends them, and the body is
        // quoted-printable with a closing CRLF.
        QCOMPARE(message, QByteArray("Date: Wed, 16 Dec 2026 10:05:00 +0100\r\n"
                                     "From: knihovna@skola.cz\r\n"
                                     "To: jan@skola.cz\r\n"
                                     "Subject: Upominka nevraceneho media Ostrov\r\n"
                                     "Message-ID: <1@skola.cz>\r\n"
                                     "MIME-Version: 1.0\r\n"
                                     "Content-Type: text/plain; charset=UTF-8\r\n"
                                     "Content-Transfer-Encoding: quoted-printable\r\n"
                                     "\r\n"
                                     "Dobry den! m=C3=A9dia\r\n"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReminders)
#include "test_reminders.moc"
