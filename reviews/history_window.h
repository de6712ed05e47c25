#pragma once
// TFHistorie: the library's customers with their debt and total paid, and the whole loan history of the
// current customer, narrowed by two status filters and searched by text or by a date. The current
// customer's debt can be paid from here, through the desk's qrUpravy that the window is given.
#include "data/db/query.h"
#include "ui/handlers.h"

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class TFHistorie;
}

class TFHistorie : public QDialog {
    Q_OBJECT
  public:
    explicit TFHistorie(Query& qrUpravy, QWidget* parent = nullptr);
    ~TFHistorie() override;

    // Whether a debt was paid while the window was open.
    bool paid() const { return paid_; }

    Query qrZakaznici{QStringLiteral("qrZakaznici")};
    Query qrHistorieDluhu{QStringLiteral("qrHistorieDluhu")};

  private:
    void FormActivate();
    // The current customer's history with the ticked status filters, nothing else, unordered.
    void AktivujHistorie();
    // Count rule: grid or "Záznam nenalezen", both check boxes follow whether there are loans.
    void HistZadnyZaznam();

    void qrZakazniciAfterOpen();
    void qrZakazniciAfterScroll();
    void Edit3Change();
    void Edit4Change();
    void DTP1Change();
    void RadioButton1Click();
    void RadioButton2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void Button2Click();
    void Button1Click();

    // Reloads the current customer's history: the ticked status filters always, the text search when asked
    // and Edit4 is not empty, the day when valid, and the order by lending date when asked.
    void loadHistory(bool withText, const QDate& day, bool ordered);
    // The current customer's whole history in the order of lending, whatever the filters say.
    void loadWholeHistory();
    void checkBoxRule();
    void selectionRule();
    void historyRows(bool rows, std::initializer_list<QWidget*> followers);
    void allCustomers();
    // Sets the picker's date without it counting as a picked date.
    void setPickerDate(const QDate& date);

    std::unique_ptr<Ui::TFHistorie> ui;
    Query& qrUpravy;
    bool paid_ = false;
    Activation activation_{this, [this] { FormActivate(); }};
};
