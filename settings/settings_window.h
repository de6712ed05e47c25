#pragma once
// TFNastaveni: edits the seven settings, saves them to nastaveni.cfg and into the desk's fields, or fills
// the form with the factory settings of PuvodniNastaveni.cfg.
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFNastaveni> ui;
    TFHlavni* owner_;
    bool activated_ = false;
};
