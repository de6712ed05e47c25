#pragma once
// The login to the general SMTP server: the user name and the security in PrihlaseniSmtp.cfg beside nastaveni.cfg,
// the password in the desktop's secret store, or, where no secret store runs, in a file of the library folder that
// only its owner may read. The password is never written anywhere else.
#include "data/mail/mail.h"

#include <QObject>
#include <QString>
#include <functional>

inline const QString kSmtpLoginFile = QStringLiteral("PrihlaseniSmtp.cfg");
inline const QString kSmtpPasswordFile = QStringLiteral("HesloSmtp.cfg");

// Line 1 the user name, line 2 the security: "STARTTLS", "SSL/TLS" or "ZADNE" (Windows-1250, CR LF). Without the
// file there is no login and the security is STARTTLS; an unknown word reads as STARTTLS. The password stays empty.
// Raises FileError when the file cannot be read.
SmtpLogin readSmtpLoginFile();
// Writes the user name and the security, never the password. Raises FileError.
void writeSmtpLoginFile(const SmtpLogin& login);

// Where the password is kept.
enum class PasswordPlace {
    SecretStore,   // the desktop's secret store
    OwnerOnlyFile, // no secret store runs, or it did not answer: kSmtpPasswordFile, mode 0600
};
struct StoredPassword {
    QString password; // empty when none is kept
    PasswordPlace place = PasswordPlace::SecretStore;
    QString notice; // to be shown: the file was readable by others and has been made owner-only again
};

// How long the program waits for the secret store before it takes it as one that does not run. A store that
// asks its user something first (to create a keyring) does not answer within it.
inline constexpr int kSecretStoreWaitMs = 3000;

// The secret store's answer to one question about this library's password.
struct SecretStoreAnswer {
    bool answered = false; // false: no answer within kSecretStoreWaitMs
    bool reached = false;  // the store runs: it had the entry, had none, or refused access
    bool refused = false;  // it refused access
    QString password;      // the password read
    QString errorText;     // the store's own words on a refusal
};
enum class SecretStoreQuestion { Read, Keep };

// Asks the secret store on a thread of its own, so that no window waits for it: to read the password, or to keep
// `password` (an empty one is removed). `done` runs once, on the thread of `context` (never once context is gone),
// with the answer or, after kSecretStoreWaitMs, with none; without a session bus at once, before this returns.
void askSecretStore(SecretStoreQuestion question, const QString& password, QObject* context,
                    std::function<void(const SecretStoreAnswer&)> done);

// The password after the store's answer to a read: the store's, else the owner-only file's (one kept there before
// a secret store ran is still found). Raises AppError when the store refused access, FileError when the file
// cannot be read.
StoredPassword passwordAfter(const SecretStoreAnswer& read);
// Where the password is kept after the store's answer to keeping it: in the store, the file removed, or, where the
// store was not reached, in the owner-only file; an empty password is removed from both. Raises AppError or
// FileError as passwordAfter does, nothing kept then.
PasswordPlace keepPasswordAfter(const SecretStoreAnswer& kept, const QString& password);

// The same, the caller waiting for the store's answer (at most kSecretStoreWaitMs): for the sending of mail.
StoredPassword readSmtpPassword();
PasswordPlace saveSmtpPassword(const QString& password);

// The login of the settings, its password read only when the login is sent; `notice` gets what readSmtpPassword
// had to say.
SmtpLogin generalServerLogin(QString* notice = nullptr);
