#pragma once
// TFVratit: takes back the returning tab's current loan. The operator states the condition of the medium;
// the dialog writes the loan's final status and fine, adds a damage fine or the price to the debt and sets the
// medium's status; the desk then reads its lists again.
#include "data/query.h"

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TFVratit;
}
class TFHlavni;

class TFVratit : public QDialog {
    Q_OBJECT
  public:
    explicit TFVratit(TFHlavni* desk);
    ~TFVratit() override;

    Ui::TFVratit* form() const { return ui.get(); }

    // The customer's debt as last read by QrUpravy2NactiDluhy.
    int32_t AktualniDluh = 0;
    // The loan joined with its medium.
    Query qrUpravit{QStringLiteral("qrUpravit")};

    void Button1Click();
    void Button2Click();
    void ComboBox1Change();
    void QrUpravy2NactiDluhy();
    void QrUpravy2PrepisDluhy();

  private:
    std::unique_ptr<Ui::TFVratit> ui;
    TFHlavni* desk_;
    int32_t idOsoby_ = 0; // the loan's customer, whose debt the two procedures read and write
};
