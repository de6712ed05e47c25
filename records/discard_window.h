#pragma once
// TFVyradit, "Vyřazení média": discards one medium from the stock with a reason the law allows (a note with
// "jiný důvod") and the day; the medium stays in the database as "Vyřazeno" and goes into the withdrawal
// register. A refusal (a lent medium, a wrong date) is shown and the window stays open to be mended or left.
#include "data/school/stock.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFVyradit;
}

class TFVyradit : public QDialog {
    Q_OBJECT
  public:
    TFVyradit(int32_t idMedia, const QString& title, QWidget* parent = nullptr);
    ~TFVyradit() override;

  private:
    void cbDuvodChange();
    void btnVyraditClick();

    std::unique_ptr<Ui::TFVyradit> ui;
    const int32_t idMedia_;
};
