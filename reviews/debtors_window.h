#pragma once
// TFDluznici: the customers with their current debt and total paid, ordered by the total paid, with a
// search, a filter hiding those without debt, a box showing the current customer's debt and its payment.
#include "data/query.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFDluznici;
}
class TFHlavni;

class TFDluznici : public QDialog {
    Q_OBJECT
public:
    explicit TFDluznici(TFHlavni* owner);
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

protected:
    void showEvent(QShowEvent* event) override;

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
    TFHlavni* owner_;
    Vyber vyber_ = Vyber::Vsichni;
    bool activated_ = false;
    bool paid_ = false;
};
