/*
 * Runs the settings window and the reminder send end to end against two real SMTP servers, one
 * that requires a login inside STARTTLS and one that offers AUTH in the clear. The steps run in
 * order: start both servers and trust the login server's authority, build a library with one
 * customer per server, save the login in the settings window, reopen the window to see what was
 * kept, then send the reminders. It then checks each server's messages and AUTH commands, and
 * finally searches the library folder and the extra folders for the password's bytes.
 */
#include "support/smtp_login_check.h"

#include "settings/settings_window.h"
#include "support/mail_server.h"
#include "support/review_windows.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

namespace {

// A fixed day keeps the run independent of the real clock.
const QDate kToday(2026, 12, 16);
const QString kUser = QStringLiteral("knihovna@skola.cz");
const QString kPassword = QStringLiteral("Tajne-Heslo-4821");

// The files under the folders whose bytes hold the password, as UTF-8 or UTF-16.
QStringList filesHoldingThePassword(const QStringList& folders)
{
    QStringList out;
    // The password as UTF-16 in host byte order: two bytes for each QChar.
    const QByteArray utf16(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2);
    for (const QString& folder : folders) {
        // Hidden files are included and subfolders searched, so a dotfile holding the password is
        // still found.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) {
                // An unreadable file is listed, so it makes the final comparison fail instead of
                // escaping the search.
                out << file.fileName() + QStringLiteral(" (unreadable)");
                continue;
            }
            const QByteArray bytes = file.readAll();
            if (bytes.contains(kPassword.toUtf8()) || bytes.contains(utf16)) out << file.fileName();
        }
    }
    return out;
}

} // namespace

void checkSavedLoginAndWhereThePasswordIs(MessageBoxes& boxes, PasswordPlace place, const QStringList& otherFolders,
                                          const std::function<void(const QString& password)>& saved)
{
    MailServer general(MailServer::Login::StartTls, kUser, kPassword);
    MailServer own(MailServer::Login::Plain, kUser, kPassword);
    QVERIFY2(general.running(), qPrintable(general.error()));
    QVERIFY2(own.running(), qPrintable(own.error()));
    MailSender::setCaFile(general.caFile());
    // The guard clears the authority on every return, including the early ones after a failed
    // check.
    const auto trustNoMore = qScopeGuard([] { MailSender::setCaFile({}); });

    ReadyLibrary f({.today = kToday,
                    .lastRun = kToday.addDays(-1),
                    .settings = {"14", "1", "T", "7", kUser, general.address(), "T"}});
    const int jan = f.addCustomer("5.A", "Novák", "Jan", 0, 0, "jan@skola.cz");
    f.addLoan(jan, f.addMedium("Kniha A"), QDate(2026, 12, 2), kToday, "Nevráceno");
    const int petr = f.addCustomer("5.A", "Černý", "Petr", 0, 0, "petr@skola.cz");
    f.addLoan(petr, f.addMedium("Kniha B"), QDate(2026, 12, 2), kToday, "Nevráceno");
    // Gives the second customer a server of their own, so that reminder goes through the server
    // without TLS.
    LibraryFixture::exec("UPDATE zakaznici SET SMTP = ? WHERE id_osoby = ?", {own.address(), petr});

    TFHlavni desk;
    startDesk(desk);
    // The password line of the settings window shows only when the password goes to the owner-only
    // file.
    const bool fileLine = place == PasswordPlace::OwnerOnlyFile;
    QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
        QCOMPARE(control<QLabel>(w, "lblHeslo")->isVisibleTo(w), fileLine);
        control<QLineEdit>(w, "edUzivatel")->setText(kUser);
        control<QLineEdit>(w, "edHeslo")->setText(kPassword);
        QCOMPARE(control<QComboBox>(w, "cbZabezpeceni")->currentText(), QStringLiteral("STARTTLS"));
        control<QPushButton>(w, "Button2")->click();
        QVERIFY(!w->isVisible());
    }));
    // A QVERIFY or QCOMPARE inside the lambda returns only from the lambda, so the failure is
    // checked here before going on.
    if (QTest::currentTestFailed()) return;
    QFile loginFile(kSmtpLoginFile);
    QVERIFY(loginFile.open(QIODevice::ReadOnly));
    // The login file holds the user and the security mode, separated by CRLF, and not the
    // password.
    QCOMPARE(loginFile.readAll(), QByteArray("knihovna@skola.cz\r\nSTARTTLS\r\n"));
    if (saved) saved(kPassword);
    if (QTest::currentTestFailed()) return;

    // The window opens again on the saved login, the password masked.
    QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
        QCOMPARE(control<QLineEdit>(w, "edUzivatel")->text(), kUser);
        QCOMPARE(control<QLineEdit>(w, "edHeslo")->text(), kPassword);
        QCOMPARE(control<QLineEdit>(w, "edHeslo")->echoMode(), QLineEdit::Password);
        QCOMPARE(control<QLabel>(w, "lblHeslo")->isVisibleTo(w), fileLine);
    }));
    if (QTest::currentTestFailed()) return;

    boxes.answer(true);
    control<QPushButton>(&desk, "Button1")->click();
    const auto shown = boxes.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Odesláno upomínek: 2 z 2"));
    const auto toGeneral = general.messages();
    QCOMPARE(toGeneral.size(), 1);
    QCOMPARE(toGeneral[0].rcptTo, QStringLiteral("jan@skola.cz"));
    // One AUTH PLAIN on the STARTTLS server; the empty list for the server without TLS shows that
    // no credentials were sent over the unencrypted connection.
    QCOMPARE(general.authCommands(), QStringList{"AUTH PLAIN"});
    const auto toOwn = own.messages();
    QCOMPARE(toOwn.size(), 1);
    QCOMPARE(toOwn[0].rcptTo, QStringLiteral("petr@skola.cz"));
    QCOMPARE(own.authCommands(), QStringList());

    const QString passwordFile = QDir(f.path()).filePath(kSmtpPasswordFile);
    const QStringList holding = filesHoldingThePassword(QStringList{f.path()} + otherFolders);
    // An exact match: only the password file when that is the place, otherwise no file at all.
    QVERIFY2(holding == (fileLine ? QStringList{passwordFile} : QStringList()), qPrintable(holding.join(", ")));
    if (fileLine) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(passwordFile).constData(), &info), 0);
        // Masking with 07777 drops the file-type bits and keeps the permission bits, which must be
        // exactly 0600.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
    }
}
