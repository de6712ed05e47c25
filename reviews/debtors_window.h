#pragma once
// TFDluznici: the customers with their current debt and total paid, ordered by the total paid, with a
// search, a filter hiding those without debt, a box showing the current customer's debt and its payment. It is
// given the desk's RezimPodrobnosti, the desk's current customer and the desk's qrUpravy for the payment.
#include "data/db/query.h"
#include "ui/handlers.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFDluznici;
}

class TFDluznici : public QDialog {
    Q_OBJECT
  public:
    // Opened in the mode "Podrobnosti", the window shows the customer whose ID_Osoby is idOsoby, when listed.
    TFDluznici(const QString& rezimPodrobnosti, const QString& idOsoby, Query& qrUpravy, QWidget* parent = nullptr);
    ~TFDluznici() override;

    // Whether a debt was paid while the window was open.
    bool paid() const { return paid_; }

    Query qrDluznici{QStringLiteral("qrDluznici")};

  private:
    void FormActivate();
    void qrDluzniciAfterScroll();
    void CheckBox1Click();
    void Edit1Change();
    void Button7Click();
    void Button8Click();

    // Which customers the list holds: all, those who owe and have paid before, or those the search finds.
    // Each selection replaces the previous one.
    enum class Selection { All, WithDebt, Search };
    // Closes the list and opens it again with the current selection.
    void openSelection();
    // An empty list leaves nobody to pay for.
    void disablePayment(bool clearAmount);
    // The grid, "Záznam nenalezen" and the navigator follow the list; an empty one leaves nobody to pay for.
    void showSelection(bool clearAmount);

    std::unique_ptr<Ui::TFDluznici> ui;
    const QString rezimPodrobnosti_;
    const QString idOsoby_;
    Query& qrUpravy;
    Selection selection_ = Selection::All;
    bool paid_ = false;
    Activation activation_{this, [this] { FormActivate(); }};
};
