#pragma once
// TFVratit: takes back one loan of the returning tab. The operator states the condition of the medium; the
// dialog writes the loan's final status and fine, adds a damage fine or the price to the debt and sets the
// medium's status. "Prodloužit" extends the loan instead (data/lending/renewals.h) and closes the dialog; a
// refused renewal is shown and the dialog stays. It is given the loan, the return date, the daily increment,
// the renewal's terms and the desk's qrUpravy and qrUpravy2; the desk reads its lists again when it has closed.
#include "data/db/query.h"
#include "data/lending/circulation.h"
#include "data/lending/renewals.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFVratit;
}

class TFVratit : public QDialog {
    Q_OBJECT
  public:
    TFVratit(const LoanToReturn& loan, const RenewalRequest& renewal, Query& qrUpravy, Query& qrUpravy2,
             QWidget* parent = nullptr);
    ~TFVratit() override;

    // The renewal that closed the dialog, when "Prodloužit" did (accepted then too).
    const std::optional<RenewalOutcome>& renewal() const { return renewed_; }

    // The loan joined with its medium.
    Query qrUpravit{QStringLiteral("qrUpravit")};

  private:
    void Button1Click();
    void Button2Click();
    void ComboBox1Change();
    void btnProdlouzitClick();

    std::unique_ptr<Ui::TFVratit> ui;
    LoanToReturn loan_;
    RenewalRequest renewal_;
    std::optional<RenewalOutcome> renewed_;
    Query& qrUpravy;
    Query& qrUpravy2;
};
