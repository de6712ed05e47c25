// The password of the SMTP login in the desktop's secret store: a Secret Service (gnome-keyring) on a session bus
// of the test's own keeps it, and no file that the program writes holds it.
#include "support/gui_test.h"
#include "support/secret_service.h"
#include "support/smtp_login_check.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

class TestSmtpSecretStore : public GuiTest {
    Q_OBJECT
  public:
    explicit TestSmtpSecretStore(SecretService& service) : service_(service) {}

  private slots:
    void savedLoginWithASecretStore()
    {
        QVERIFY2(service_.running(), qPrintable(service_.error()));
        // The store holds it under the library's own key.
        checkSavedLoginAndWhereThePasswordIs(
            boxes(), PasswordPlace::SecretStore, {service_.home()}, [&](const QString& password) {
                QCOMPARE(service_.lookup(QStringLiteral("Lendora"),
                                         QStringLiteral("SMTP ") + QDir::current().absolutePath()),
                         password);
            });
    }

  private:
    SecretService& service_;
};

int main(int argc, char** argv)
{
    SecretService service; // before anything in the process reaches a bus
    QApplication app(argc, argv);
    TestSmtpSecretStore test(service);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_smtp_secret_store.moc"
