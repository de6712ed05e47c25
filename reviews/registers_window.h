#pragma once
// TFSeznamy, "Přírůstkový a úbytkový seznam": the accession register (media acquired in a period, in the order
// of acquisition) or the withdrawal register (media discarded in the period, by their numbers), counted and
// summed on screen and printed on numbered pages with the sums of each page: preview and print, or PDF.
#include "ui/register_printing.h"

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class TFSeznamy;
}

class TFSeznamy : public QDialog {
    Q_OBJECT
  public:
    TFSeznamy(const QDate& day, QWidget* parent);
    ~TFSeznamy() override;

  private:
    // Reads the register chosen for the period and says how many lines it has and what they sum to.
    void loadRegister();
    void btnNahledClick();
    void btnPdfClick();

    std::unique_ptr<Ui::TFSeznamy> ui;
    RegisterDocument document_;
};
