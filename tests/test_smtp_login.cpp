// The login to the general SMTP server, where no secret store runs: "Vyzkoušet" in the settings window against real
// servers on loopback that require a login over TLS, and the password saved in the owner-only file of the library.
#include "data/mail/smtp_login.h"
#include "settings/settings_window.h"
#include "support/gui_test.h"
#include "support/mail_server.h"
#include "support/review_windows.h"
#include "support/smtp_login_check.h"
#include "support/stalling_smtp_server.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace {

const QString kSender = QStringLiteral("knihovna@skola.cz");
const QString kPassword = QStringLiteral("Tajne-Heslo-4821");
const QString kSent = QStringLiteral("Zkušební zpráva byla odeslána na adresu knihovna@skola.cz.");
const QString kFailed = QStringLiteral("Zkušební zprávu se nepodařilo odeslat: ");

// The settings of a library whose reminders go out from kSender through the server.
QStringList sendingThrough(const QString& server = {})
{
    return {"14", "1", "T", "7", kSender, server, "F"};
}

} // namespace

Q_DECLARE_METATYPE(std::optional<MailServer::Login>)

class TestSmtpLogin : public GuiTest {
    Q_OBJECT
  private slots:
    // What is typed, not saved, is tried; each outcome is told in Czech, and nothing is saved.
    void vyzkousetReports_data()
    {
        using L = MailServer::Login;
        QTest::addColumn<std::optional<MailServer::Login>>("server"); // none: nothing listens
        QTest::addColumn<int>("security");                            // the index in cbZabezpeceni
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("trusted"); // the test's authority trusted
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("logins"); // AUTH commands that reached the server
        using O = std::optional<MailServer::Login>;
        const QString wrong = QStringLiteral("Spatne-Heslo");
        // clang-format off
        QTest::newRow("STARTTLS, the right login") << O(L::StartTls) << 0 << kPassword << true << kSent << 1;
        QTest::newRow("STARTTLS, a wrong password") << O(L::StartTls) << 0 << wrong << true << kFailed + "SMTP server %1 odmítl přihlášení. (" << 1;
        QTest::newRow("no STARTTLS offered: no password sent") << O(L::Plain) << 0 << kPassword << true << kFailed + "SMTP server %1 nenabízí zabezpečené spojení (STARTTLS); bez něj se přihlašovací údaje neodesílají. (" << 0;
        QTest::newRow("SSL/TLS on its own port") << O(L::Smtps) << 1 << kPassword << true << kSent << 1;
        QTest::newRow("STARTTLS, certificate not trusted") << O(L::StartTls) << 0 << kPassword << false << kFailed + "Certifikát SMTP serveru %1 se nepodařilo ověřit. (" << 0;
        QTest::newRow("SSL/TLS, certificate not trusted") << O(L::Smtps) << 1 << kPassword << false << kFailed + "Certifikát SMTP serveru %1 se nepodařilo ověřit. (" << 0;
        QTest::newRow("server unreachable") << O() << 0 << kPassword << true << kFailed + "K SMTP serveru %1 se nelze připojit. (" << 0;
        QTest::newRow("Žádné: no login sent") << O(L::StartTls) << 2 << kPassword << true << kFailed + "SMTP server %1 odmítl adresu odesílatele. (" << 0;
        // clang-format on
    }

    void vyzkousetReports()
    {
        QFETCH(std::optional<MailServer::Login>, server);
        QFETCH(int, security);
        QFETCH(QString, password);
        QFETCH(bool, trusted);
        QFETCH(QString, report);
        QFETCH(int, logins);
        std::optional<MailServer> mail;
        QString address = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        if (server) {
            mail.emplace(*server, kSender, kPassword);
            QVERIFY2(mail->running(), qPrintable(mail->error()));
            address = mail->address();
            if (trusted) MailSender::setCaFile(mail->caFile());
        }
        const auto trustNoMore = qScopeGuard([] { MailSender::setCaFile({}); });
        ReadyLibrary lib({.settings = sendingThrough()});
        TFHlavni desk;
        startDesk(desk);

        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "edSMTP")->setText(address);
            control<QLineEdit>(w, "edUzivatel")->setText(kSender);
            control<QLineEdit>(w, "edHeslo")->setText(password);
            control<QComboBox>(w, "cbZabezpeceni")->setCurrentIndex(security);
            // Without security no login is sent, so none can be typed.
            QCOMPARE(control<QLineEdit>(w, "edHeslo")->isEnabled(), security != 2);
            boxes().answer(true);
            control<QPushButton>(w, "btnVyzkouset")->click();
            QVERIFY(w->isVisible());
        }));
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, report == kSent ? msg::Kind::Information : msg::Kind::Error);
        QVERIFY2(shown[0].text.startsWith(QString(report).replace("%1", address)), qPrintable(shown[0].text));
        QVERIFY(!shown[0].text.contains(password));

        if (mail) {
            QCOMPARE(mail->authCommands().size(), logins);
            const auto arrived = mail->messages();
            QCOMPARE(arrived.size(), report == kSent ? 1 : 0);
            for (const auto& m : arrived) {
                QCOMPARE(m.rcptTo, kSender);
                QCOMPARE(m.from, kSender);
            }
        }
        // A test saves nothing.
        QVERIFY(!QFile::exists(kSmtpLoginFile));
        QVERIFY(!QFile::exists(kSmtpPasswordFile));
        QCOMPARE(desk.settings.SmtpServer, QString());
    }

    // The window goes on answering while the test message waits for a silent server; closing it gives the message
    // up, and nothing is reported.
    void vyzkousetLeavesTheWindowFree()
    {
        StallingSmtpServer server(StallingSmtpServer::Mode::Silent);
        ReadyLibrary lib({.settings = sendingThrough(server.address())});
        TFHlavni desk;
        startDesk(desk);
        QString during;
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            auto* test = control<QPushButton>(w, "btnVyzkouset");
            QTimer::singleShot(0, w, [&] {
                QVERIFY(QTest::qWaitFor([&] { return server.connections() == 1; }, 5000));
                during = QStringLiteral("%1 %2").arg(test->isEnabled()).arg(test->text());
                control<QPushButton>(w, "Button1")->click();
            });
            test->click();
            QVERIFY(!w->isVisible());
        }));
        QCOMPARE(during, QStringLiteral("0 Odesílám…"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // The login file keeps each security and a user name in Czech; what it does not know reads as the default.
    void loginFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("security");
        // clang-format off
        QTest::newRow("STARTTLS") << QByteArray("knihovna@skola.cz\r\nSTARTTLS\r\n") << "knihovna@skola.cz" << int(SmtpSecurity::StartTls);
        QTest::newRow("SSL/TLS, a Czech user name") << QByteArray("knihovna-\x9Akola\r\nSSL/TLS\r\n") << "knihovna-škola" << int(SmtpSecurity::SslTls);
        QTest::newRow("none") << QByteArray("\r\nZADNE\r\n") << "" << int(SmtpSecurity::None);
        // clang-format on
    }

    void loginFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, user);
        QFETCH(int, security);
        LibraryFixture f;
        writeSmtpLoginFile({user, kPassword, SmtpSecurity(security)});
        QFile file(kSmtpLoginFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        file.close();
        const SmtpLogin read = readSmtpLoginFile();
        QCOMPARE(read.user, user);
        QCOMPARE(int(read.security), security);
        QCOMPARE(read.password, QString());
    }

    void loginFileWithoutAKnownSecurity()
    {
        LibraryFixture f;
        QCOMPARE(int(readSmtpLoginFile().security), int(SmtpSecurity::StartTls)); // no file
        QFile file(kSmtpLoginFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("knihovna@skola.cz\r\nTLS1.3\r\n");
        file.close();
        QCOMPARE(readSmtpLoginFile().user, QStringLiteral("knihovna@skola.cz"));
        QCOMPARE(int(readSmtpLoginFile().security), int(SmtpSecurity::StartTls));
    }

    // A user name the file cannot hold is refused on "&Uložit", named, with the focus in its box; nothing is saved.
    void userNameTheFileCannotHoldIsRefused()
    {
        ReadyLibrary lib({.settings = sendingThrough()});
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            control<QLineEdit>(w, "edUzivatel")->setText(QStringLiteral("knihovna@øresund.dk"));
            control<QLineEdit>(w, "edHeslo")->setText(kPassword);
            control<QLineEdit>(w, "Edit2")->setText(QStringLiteral("21"));
            boxes().answer(true);
            control<QPushButton>(w, "Button2")->click();
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, msg::Kind::Error);
            QCOMPARE(shown[0].text, QStringLiteral("Uživatelské jméno: Znak „ø“ (U+00F8) nelze uložit: soubory "
                                                   "nastavení jsou v kódování Windows-1250."));
            QVERIFY(w->isVisible());
            QCOMPARE(w->focusWidget(), control<QWidget>(w, "edUzivatel"));
        }));
        QVERIFY(!QFile::exists(kSmtpLoginFile));
        QVERIFY(!QFile::exists(kSmtpPasswordFile));
        QCOMPARE(desk.settings.DobaVypujcky, QStringLiteral("14"));
    }

    // Without a user name there is no login: the kept password is forgotten.
    void clearedUserForgetsThePassword()
    {
        ReadyLibrary lib({.settings = sendingThrough()});
        writeSmtpLoginFile({kSender, QString(), SmtpSecurity::StartTls});
        QCOMPARE(saveSmtpPassword(kPassword), PasswordPlace::OwnerOnlyFile);
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            QCOMPARE(control<QLineEdit>(w, "edHeslo")->text(), kPassword);
            control<QLineEdit>(w, "edUzivatel")->clear();
            control<QPushButton>(w, "Button2")->click();
            QVERIFY(!w->isVisible());
        }));
        QVERIFY(!QFile::exists(kSmtpPasswordFile));
        QCOMPARE(readSmtpPassword().password, QString());
        QCOMPARE(readSmtpLoginFile().user, QString());
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }

    // No secret store runs here: the settings window says so, and the password is kept in the library's owner-only
    // file and nowhere else.
    void savedLoginWithoutASecretStore()
    {
        checkSavedLoginAndWhereThePasswordIs(boxes(), PasswordPlace::OwnerOnlyFile);
    }
};

QTEST_MAIN(TestSmtpLogin)
#include "test_smtp_login.moc"
