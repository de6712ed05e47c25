#include "data/mail/smtp_login.h"

#include "data/base/errors.h"
#include "data/library/settings_files.h"

#include <QDBusConnection>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>
#include <qt6keychain/keychain.h>
#include <utility>

namespace {

// The words of the security line, in the order of SmtpSecurity.
const char* const kSecurityWords[] = {"STARTTLS", "SSL/TLS", "ZADNE"};

// Each library keeps its own password: the key is the library folder.
const QString kKeychainService = QStringLiteral("Lendora");
QString keychainKey()
{
    return QStringLiteral("SMTP ") + QDir::current().absolutePath();
}

// The thread on which the secret store is asked. Its questions may never be answered (a store that waits for its
// user, a service that never replies): they stay there, and the program goes on. It ends with the program.
class SecretStoreThread {
  public:
    SecretStoreThread()
    {
        thread_->setObjectName(QStringLiteral("secret store"));
        thread_->start();
    }
    ~SecretStoreThread()
    {
        thread_->quit();
        // A job stuck in a blocking call of the store is not waited for long; the thread is then left as it is.
        if (thread_->wait(1000)) delete thread_;
    }
    QThread* thread() const { return thread_; }

  private:
    QThread* thread_ = new QThread;
};

// Carries the store's answer from the store's thread to the asker's: a queued signal, which Qt drops when the
// receiver is gone.
class AnswerRelay : public QObject {
    Q_OBJECT
  signals:
    void answered(const SecretStoreAnswer& answer);
};

SecretStoreAnswer answerOf(QKeychain::Job* done)
{
    SecretStoreAnswer answer;
    answer.answered = true;
    const QKeychain::Error error = done->error();
    answer.refused = error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
    answer.reached = error == QKeychain::NoError || error == QKeychain::EntryNotFound || answer.refused;
    answer.errorText = done->errorString();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done); read && error == QKeychain::NoError)
        answer.password = read->textData();
    return answer;
}

void throwIfRefused(const SecretStoreAnswer& answer)
{
    if (answer.refused)
        throw AppError(
            QStringLiteral("Úložiště hesel odmítlo přístup k heslu SMTP serveru. (%1)").arg(answer.errorText));
}

// The password file readable or writable by others than its owner (a copy, a chmod) is made owner-only again;
// the text says so, once, since the file stays owner-only afterwards. Empty when it was owner-only already.
QString keepPasswordFileOwnerOnly()
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile file(kSmtpPasswordFile);
    if (!(file.permissions() & others)) return {};
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw FileError(QStringLiteral("Soubor s heslem \"%1\" mohou číst i jiní uživatelé počítače a jeho práva nelze "
                                       "omezit. (%2)")
                            .arg(QDir::current().absoluteFilePath(kSmtpPasswordFile), file.errorString()));
    return QStringLiteral("Soubor s heslem SMTP serveru \"%1\" mohli číst i jiní uživatelé počítače. Nyní ho může "
                          "číst jen jeho vlastník. Pokud k počítači mají přístup i jiní lidé, zvažte změnu hesla.")
        .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(kSmtpPasswordFile)));
}

void removePasswordFile()
{
    QFile file(kSmtpPasswordFile);
    if (file.exists() && !file.remove())
        throw FileError(QStringLiteral("Soubor \"%1\" nelze smazat. (%2)").arg(kSmtpPasswordFile, file.errorString()));
}

// Written beside the file and put in its place only when whole, readable and writable by the owner alone before
// anything is written into it.
void writePasswordFile(const QString& password)
{
    QSaveFile file(kSmtpPasswordFile);
    const auto failed = [&] {
        return FileError(QStringLiteral("Soubor \"%1\" nelze zapsat. (%2)").arg(kSmtpPasswordFile, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly)) throw failed();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) throw failed();
    const QByteArray bytes = password.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) throw failed();
}

} // namespace

SmtpLogin readSmtpLoginFile()
{
    SmtpLogin login;
    if (!QFile::exists(kSmtpLoginFile)) return login;
    const QStringList lines = readLines(kSmtpLoginFile, 2);
    login.user = lines.value(0);
    const QString word = lines.value(1);
    for (int i = 0; i < 3; ++i)
        if (word == QLatin1String(kSecurityWords[i])) login.security = static_cast<SmtpSecurity>(i);
    return login;
}

void writeSmtpLoginFile(const SmtpLogin& login)
{
    writeLines(kSmtpLoginFile, {login.user, QString::fromLatin1(kSecurityWords[static_cast<int>(login.security)])});
}

void askSecretStore(SecretStoreQuestion question, const QString& password, QObject* context,
                    std::function<void(const SecretStoreAnswer&)> done)
{
    // Without a session bus no secret store runs: said at once.
    if (!QDBusConnection::sessionBus().isConnected()) {
        done(SecretStoreAnswer{true});
        return;
    }
    static SecretStoreThread store;
    // Whichever comes first, the answer or the end of the wait, is handed over (both on the asker's thread); the
    // other is dropped.
    auto handedOver = std::make_shared<bool>(false);
    const auto handOver = [handedOver, done = std::move(done)](const SecretStoreAnswer& answer) {
        if (std::exchange(*handedOver, true)) return;
        done(answer);
    };
    auto* relay = new AnswerRelay;
    QObject::connect(relay, &AnswerRelay::answered, context, handOver);
    QTimer::singleShot(kSecretStoreWaitMs, context, [handOver] { handOver(SecretStoreAnswer{}); });
    relay->moveToThread(store.thread());
    QMetaObject::invokeMethod(relay, [relay, question, password, key = keychainKey()] {
        QKeychain::Job* job = nullptr;
        if (question == SecretStoreQuestion::Read) {
            job = new QKeychain::ReadPasswordJob(kKeychainService);
        } else if (password.isEmpty()) {
            job = new QKeychain::DeletePasswordJob(kKeychainService);
        } else {
            auto* write = new QKeychain::WritePasswordJob(kKeychainService);
            write->setTextData(password);
            job = write;
        }
        // The job deletes itself once it has finished, also when its answer came too late.
        QObject::connect(job, &QKeychain::Job::finished, relay, [relay](QKeychain::Job* finished) {
            emit relay->answered(answerOf(finished));
            relay->deleteLater();
        });
        job->setKey(key);
        job->start();
    });
}

StoredPassword passwordAfter(const SecretStoreAnswer& read)
{
    throwIfRefused(read);
    StoredPassword out;
    out.place = read.reached ? PasswordPlace::SecretStore : PasswordPlace::OwnerOnlyFile;
    if (!read.password.isEmpty()) {
        out.password = read.password;
        return out;
    }
    if (QFile::exists(kSmtpPasswordFile)) {
        out.notice = keepPasswordFileOwnerOnly();
        QFile file(kSmtpPasswordFile);
        if (!file.open(QIODevice::ReadOnly))
            throw FileError(
                QStringLiteral("Soubor \"%1\" nelze přečíst. (%2)").arg(kSmtpPasswordFile, file.errorString()));
        out.password = QString::fromUtf8(file.readAll());
    }
    return out;
}

PasswordPlace keepPasswordAfter(const SecretStoreAnswer& kept, const QString& password)
{
    throwIfRefused(kept);
    if (password.isEmpty() || kept.reached) {
        removePasswordFile();
        return kept.reached ? PasswordPlace::SecretStore : PasswordPlace::OwnerOnlyFile;
    }
    writePasswordFile(password);
    return PasswordPlace::OwnerOnlyFile;
}

namespace {

// Asks the store and waits for its answer, the caller's events going on meanwhile.
SecretStoreAnswer waitForSecretStore(SecretStoreQuestion question, const QString& password)
{
    QEventLoop loop;
    std::optional<SecretStoreAnswer> answer;
    askSecretStore(question, password, &loop, [&](const SecretStoreAnswer& a) {
        answer = a;
        loop.quit();
    });
    if (!answer) loop.exec(); // told at once where no session bus runs
    return *answer;
}

} // namespace

StoredPassword readSmtpPassword()
{
    return passwordAfter(waitForSecretStore(SecretStoreQuestion::Read, {}));
}

PasswordPlace saveSmtpPassword(const QString& password)
{
    return keepPasswordAfter(waitForSecretStore(SecretStoreQuestion::Keep, password), password);
}

SmtpLogin generalServerLogin(QString* notice)
{
    SmtpLogin login = readSmtpLoginFile();
    if (!login.sendsLogin()) return login;
    const StoredPassword stored = readSmtpPassword();
    login.password = stored.password;
    if (notice) *notice = stored.notice;
    return login;
}

#include "smtp_login.moc"
