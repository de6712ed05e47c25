#pragma once
// TFVratit: takes back one loan of the returning tab. The operator states the condition of the medium; the
// dialog writes the loan's final status and fine, adds a damage fine or the price to the debt and sets the
// medium's status. It is given the loan, the return date, the daily increment and the desk's qrUpravy and
// qrUpravy2; the desk reads its lists again when it has closed.
#include "data/db/query.h"
#include "data/lending/circulation.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFVratit;
}

class TFVratit : public QDialog {
    Q_OBJECT
  public:
    TFVratit(const LoanToReturn& loan, Query& qrUpravy, Query& qrUpravy2, QWidget* parent = nullptr);
    ~TFVratit() override;

    // The loan joined with its medium.
    Query qrUpravit{QStringLiteral("qrUpravit")};

  private:
    void Button1Click();
    void Button2Click();
    void ComboBox1Change();

    std::unique_ptr<Ui::TFVratit> ui;
    LoanToReturn loan_;
    Query& qrUpravy;
    Query& qrUpravy2;
};
