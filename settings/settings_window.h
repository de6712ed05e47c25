#pragma once
// TFNastaveni: edits the seven settings, saves them to nastaveni.cfg and into the desk's fields, or fills
// the form with the factory settings of PuvodniNastaveni.cfg.
#include "data/mail.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFNastaveni;
}
class TFHlavni;

class TFNastaveni : public QDialog {
    Q_OBJECT
public:
    explicit TFNastaveni(TFHlavni* owner);
    ~TFNastaveni() override;

    Ui::TFNastaveni* form() const { return ui.get(); }

    void FormActivate();
    // The reminder controls are usable exactly while reminders are switched on.
    void ckbEmailViditelne();
    void CheckBox1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The login to the general SMTP server: "&Vyzkoušet" sends a test message with what is typed, saved or not.
    void btnVyzkousetClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The login's controls: filled from its file and the password's store, checked and saved with the settings.
    void fillSmtpLogin();
    bool saveSmtpLogin();
    SmtpLogin typedSmtpLogin() const;
    void cbZabezpeceniChange();

    std::unique_ptr<Ui::TFNastaveni> ui;
    TFHlavni* owner_;
    bool activated_ = false;
    QString savedPassword_;
};
