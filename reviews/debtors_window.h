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

    Ui::TFDluznici* form() const { return ui.get(); }
    // Whether a debt was paid while the window was open.
    bool paid() const { return paid_; }

    Query qrDluznici{QStringLiteral("qrDluznici")};

    void FormActivate();
    void qrDluzniciAfterScroll();
    void CheckBox1Click();
    void Edit1Change();
    void Button7Click();
    void Button8Click();

  private:
    // Which customers the list holds; each selection replaces the previous one.
    enum class Vyber { Vsichni, SDluhem, Hledani };
    // Closes the list and opens it again with the current selection.
    void otevriVyber();
    // An empty list leaves nobody to pay for.
    void prazdnaCastka(bool clearAmount);
    // The grid, "Záznam nenalezen" and the navigator follow the list; an empty one leaves nobody to pay for.
    void ukazVyber(bool clearAmount);

    std::unique_ptr<Ui::TFDluznici> ui;
    const QString rezimPodrobnosti_;
    const QString idOsoby_;
    Query& qrUpravy;
    Vyber vyber_ = Vyber::Vsichni;
    bool paid_ = false;
    Activation activation_{this, [this] { FormActivate(); }};
};
