// A secret store that never answers (one that waits for its user to create a keyring): the settings window opens
// at once and stays usable while it asks, says so, then where the password is kept, and does not ask again.
#include "data/mail/smtp_login.h"
#include "settings/settings_window.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "support/secret_service.h"
#include "support/smtp_login_check.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

class TestSilentSecretStore : public GuiTest {
    Q_OBJECT
  public:
    explicit TestSilentSecretStore(SecretService& bus) : bus_(bus) {}

  private slots:
    void settingsWindowIsNeverHeldBySilentStore()
    {
        QVERIFY2(bus_.running(), qPrintable(bus_.error()));
        SilentSecretService store;
        QVERIFY2(store.running(), qPrintable(store.error()));
        LibraryFixture f;
        f.writeSettings({"14", "1", "T", "7", "knihovna@skola.cz", "smtp.skola.cz", "F"});
        f.writeLastRun(QDate(2026, 12, 16));
        writeBytes(kSmtpPasswordFile, "Stare-Heslo"); // kept there by an earlier save: owner-only
        QVERIFY(QFile::setPermissions(kSmtpPasswordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        TFHlavni desk;
        startDesk(desk);

        QVERIFY(inWindow<TFNastaveni>(control<QPushButton>(&desk, "btnNastav"), [&](TFNastaveni* w) {
            auto* line = control<QLabel>(w, "lblHeslo");
            // Open and asking: a line says so; the rest of the window is there to be used.
            QCOMPARE(line->text(), QString("Zjišťuji heslo v úložišti hesel systému…"));
            QVERIFY(w->askingSecretStore());
            QVERIFY(!control<QPushButton>(w, "Button2")->isEnabled());
            QVERIFY(control<QLineEdit>(w, "Edit2")->isEnabled());
            waitForTheSecretStore(w);
            QVERIFY(store.calls() > 0);
            QCOMPARE(line->text(), QString("Úložiště hesel systému neodpovědělo: heslo se ukládá do souboru "
                                           "HesloSmtp.cfg v adresáři knihovny, který smí číst jen jeho vlastník."));
            QCOMPARE(control<QLineEdit>(w, "edHeslo")->text(), QString("Stare-Heslo"));
            QVERIFY(control<QLineEdit>(w, "edHeslo")->isEnabled());

            // Saved: the store is not asked again, the password goes to the owner-only file at once.
            const int asked = store.calls();
            control<QLineEdit>(w, "edUzivatel")->setText("knihovna@skola.cz");
            control<QLineEdit>(w, "edHeslo")->setText("Nove-Heslo-77");
            control<QPushButton>(w, "Button2")->click();
            QVERIFY(!w->askingSecretStore());
            QVERIFY(!w->isVisible());
            QCOMPARE(store.calls(), asked);
        }));
        QCOMPARE(bytesOf(kSmtpPasswordFile), QByteArray("Nove-Heslo-77"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(kSmtpPasswordFile).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(bytesOf(kSmtpLoginFile), QByteArray("knihovna@skola.cz\r\nSTARTTLS\r\n"));
    }

  private:
    SecretService& bus_;
};

int main(int argc, char** argv)
{
    SecretService bus(SecretService::Store::None); // before anything in the process reaches a bus
    QApplication app(argc, argv);
    TestSilentSecretStore test(bus);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_silent_secret_store.moc"
