#pragma once
// TFNastaveni: edits the seven settings it is given, saves them to nastaveni.cfg and hands the saved ones back,
// or fills the form with the factory settings of PuvodniNastaveni.cfg; beside them the login to the SMTP server.
#include "data/library/settings_files.h"
#include "data/mail/mail.h"
#include "ui/handlers.h"

#include <QDialog>
#include <memory>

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

    // The controls show the settings; the settings as the controls hold them.
    void showSettings(const Settings& settings);
    Settings typedSettings() const;
    // The login's controls: filled from its file and the password's store, checked and saved with the settings.
    void fillSmtpLogin();
    bool saveSmtpLogin();
    SmtpLogin typedSmtpLogin() const;
    void cbZabezpeceniChange();

    std::unique_ptr<Ui::TFNastaveni> ui;
    Settings settings_;
    Activation activation_{this, [this] { FormActivate(); }};
    QString savedPassword_;
};
