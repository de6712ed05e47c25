#pragma once
// TFNastaveni: edits the seven settings it is given, saves them to nastaveni.cfg and hands the saved ones back,
// or fills the form with the factory settings of PuvodniNastaveni.cfg; beside them the login to the SMTP server,
// how the desk takes a scanned medium and the rules of renewals and reservations (files of their own) and the
// catalogues that a look-up by ISBN asks.
#include "data/library/loan_settings.h"
#include "data/library/scan_settings.h"
#include "data/library/settings_files.h"
#include "data/mail/mail.h"
#include "data/mail/smtp_login.h"
#include "ui/handlers.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFNastaveni;
}

class TFNastaveni : public QDialog {
    Q_OBJECT
  public:
    explicit TFNastaveni(const Settings& settings, QWidget* parent = nullptr);
    ~TFNastaveni() override;

    // The settings as "Uložit" saved them; until then, the ones the window was given.
    const Settings& settings() const { return settings_; }
    // How a scanned medium is taken, as "Uložit" saved it (or as its file held it).
    const ScanSettings& scanSettings() const { return scanSettings_; }
    // The most renewals and the days a reserved copy is held, as "Uložit" saved them (or as their file held them).
    const LoanSettings& loanSettings() const { return loanSettings_; }

    // The secret store is being asked (the password read at the opening, or kept at "&Uložit"): the line under
    // the login says so, and the window goes on meanwhile.
    bool askingSecretStore() const { return asking_; }

  signals:
    // The secret store has answered, or the wait for it has ended; the line says where the password is kept.
    void secretStoreAnswered();

  private:
    void FormActivate();
    // The reminder controls are usable exactly while reminders are switched on.
    void ckbEmailViditelne();
    void CheckBox1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The login to the general SMTP server: "&Vyzkoušet" sends a test message with what is typed, saved or not.
    void btnVyzkousetClick();
    // The catalogues of the look-up by ISBN, edited in their own window and saved there.
    void btnKatalogyClick();

    // The controls show the settings; the settings as the controls hold them.
    void showSettings(const Settings& settings);
    void showLoanSettings(const LoanSettings& loan);
    Settings typedSettings() const;
    // The login's controls: filled from its file and the password's store, checked and saved with the settings.
    void fillSmtpLogin();
    void showPassword(const SecretStoreAnswer& read);
    // Saves the login and then the settings, once the password is kept.
    void saveSmtpLoginAndSettings(const Settings& typed, const LoanSettings& loan);
    void saveLoginAndSettings(const Settings& typed, const LoanSettings& loan);
    SmtpLogin typedSmtpLogin() const;
    void cbZabezpeceniChange();
    // The line under the login: where the password is kept, or that the store is being asked.
    void showPasswordPlace(PasswordPlace place, bool storeAnswered);
    void askSecretStoreAbout(SecretStoreQuestion question, const QString& password,
                             std::function<void(const SecretStoreAnswer&)> answered);
    void showCatalogues();

    std::unique_ptr<Ui::TFNastaveni> ui;
    Settings settings_;
    ScanSettings scanSettings_;
    LoanSettings loanSettings_;
    Activation activation_{this, [this] { FormActivate(); }};
    QString savedPassword_;
    bool asking_ = false;
    // A store that was not reached once (it does not run, or did not answer) is not asked again while the window
    // is open: its answer stands, and the password goes to the owner-only file.
    std::optional<SecretStoreAnswer> unreachedStore_;
};
