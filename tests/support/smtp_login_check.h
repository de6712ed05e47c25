#pragma once
// The login to the general SMTP server as the operator sets it up: typed into the settings window, saved, and used
// by the reminder pass of "&Konec"; and where its password ends up.
#include "data/mail/smtp_login.h"
#include "support/fixture.h"

#include <QStringList>
#include <functional>

// Saves a login in the settings window of a new library and sends the day's two reminders: one through the general
// server, which requires that login inside STARTTLS, one through a pupil's own server, which offers AUTH in the
// clear. Checks that both arrive, that only the general server was sent a login, that the settings window shows the
// line on the owner-only file exactly when `place` is that file, and that the password is in no box shown and in no
// file of the library folder or of `otherFolders` but HesloSmtp.cfg (mode 0600) when `place` is that file.
// `saved` is run once the login is saved, in the library folder; `boxes` are the test's.
void checkSavedLoginAndWhereThePasswordIs(MessageBoxes& boxes, PasswordPlace place,
                                          const QStringList& otherFolders = {},
                                          const std::function<void(const QString& password)>& saved = {});
