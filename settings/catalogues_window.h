#pragma once
// TFKatalogy: the catalogues that a look-up by ISBN asks, in order, edited as a list and saved to their own file
// beside the settings ("Uložit"); "Původní katalogy" puts back the two of the National Library.
#include "data/catalogue/catalogues.h"
#include "ui/handlers.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class TFKatalogy;
}

class TFKatalogy : public QDialog {
    Q_OBJECT
  public:
    explicit TFKatalogy(QWidget* parent = nullptr);
    ~TFKatalogy() override;

  private:
    void FormActivate();
    void btnPridatClick();
    void btnOdebratClick();
    void btnNahoruClick();
    void btnDoluClick();
    void btnPuvodniClick();
    void btnUlozitClick();

    // The table shows the list; the edits below it show the selected catalogue and change it as they are typed in.
    void showList(int selected);
    void showSelected();
    void selectedEdited();
    void move(int by);
    int selected() const;

    std::unique_ptr<Ui::TFKatalogy> ui;
    std::vector<Catalogue> catalogues_;
    bool filling_ = false;
    Activation activation_{this, [this] { FormActivate(); }};
};
