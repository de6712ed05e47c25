#pragma once
// The login to the general SMTP server: the user name and the security in PrihlaseniSmtp.cfg beside nastaveni.cfg,
// the password in the desktop's secret store, or, where no secret store runs, in a file of the library folder that
// only its owner may read. The password is never written anywhere else.
#include "data/mail/mail.h"

#include <QString>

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
    OwnerOnlyFile, // no secret store runs: kSmtpPasswordFile, mode 0600
};
struct StoredPassword {
    QString password; // empty when none is kept
    PasswordPlace place = PasswordPlace::SecretStore;
    QString notice; // to be shown: the file was readable by others and has been made owner-only again
};

// The password of this library's login: from the secret store, else from the owner-only file (one kept there
// before a secret store ran is still found). A file that others could read is made owner-only again, and said. Raises
// AppError when the secret store refuses access, FileError when the file cannot be read.
StoredPassword readSmtpPassword();
// Keeps the password in the secret store and removes the file, or, where no secret store runs, in the owner-only
// file; an empty password is removed from both. Raises AppError or FileError as readSmtpPassword does, nothing kept
// then.
PasswordPlace saveSmtpPassword(const QString& password);

// The login of the settings, its password read only when the login is sent; `notice` gets what readSmtpPassword
// had to say.
SmtpLogin generalServerLogin(QString* notice = nullptr);
