#include "data/mail/smtp_login.h"

#include "data/base/errors.h"
#include "data/library/settings_files.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// The words of the security line, in the order of SmtpSecurity.
const char* const kSecurityWords[] = {"STARTTLS", "SSL/TLS", "ZADNE"};

// Each library keeps its own password: the key is the library folder.
const QString kKeychainService = QStringLiteral("Lendora");
QString keychainKey()
{
    return QStringLiteral("SMTP ") + QDir::current().absolutePath();
}

// A secret store that has not answered by then is taken as one that does not run.
constexpr int kKeychainWaitMs = 20000;

struct KeychainResult {
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString text;
    // The store answered, with the entry or without it.
    bool reached() const
    {
        return answered && (error == QKeychain::NoError || error == QKeychain::EntryNotFound ||
                            error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser);
    }
};

// Runs a job of the secret store and waits for its answer, the caller's events going on meanwhile. The job deletes
// itself once it has finished, also when its answer came too late.
KeychainResult runKeychainJob(QKeychain::Job* job)
{
    KeychainResult result;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        result.answered = true;
        result.error = done->error();
        result.errorText = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) result.text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(kKeychainWaitMs, &loop, &QEventLoop::quit);
    job->setKey(keychainKey());
    job->start();
    loop.exec();
    if (result.error == QKeychain::AccessDenied || result.error == QKeychain::AccessDeniedByUser)
        throw AppError(
            QStringLiteral("Úložiště hesel odmítlo přístup k heslu SMTP serveru. (%1)").arg(result.errorText));
    return result;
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

StoredPassword readSmtpPassword()
{
    const KeychainResult stored = runKeychainJob(new QKeychain::ReadPasswordJob(kKeychainService));
    StoredPassword out;
    out.place = stored.reached() ? PasswordPlace::SecretStore : PasswordPlace::OwnerOnlyFile;
    if (stored.error == QKeychain::NoError) {
        out.password = stored.text;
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

PasswordPlace saveSmtpPassword(const QString& password)
{
    if (password.isEmpty()) {
        const KeychainResult removed = runKeychainJob(new QKeychain::DeletePasswordJob(kKeychainService));
        removePasswordFile();
        return removed.reached() ? PasswordPlace::SecretStore : PasswordPlace::OwnerOnlyFile;
    }
    auto* job = new QKeychain::WritePasswordJob(kKeychainService);
    job->setTextData(password);
    if (runKeychainJob(job).reached()) {
        removePasswordFile();
        return PasswordPlace::SecretStore;
    }
    writePasswordFile(password);
    return PasswordPlace::OwnerOnlyFile;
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
