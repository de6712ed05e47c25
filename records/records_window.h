#pragma once
// TFParametry: the records window. Customers ("Zákazníci") and media ("Média") are added, edited, searched
// and removed here; every check and write goes through the desk's qrUpravy, which the window is given with the
// reason of its opening and the key of the record to show.
#include "data/db/query.h"
#include "data/lending/codes.h"
#include "ui/handlers.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFParametry;
}
class QLineEdit;

// What a medium records for the stock, as checked from the edits: empty where not given.
struct StockEdits {
    QDate acquired;
    QString way;
    std::optional<int> year;
    QString category;
};

// Puts a record's value into an edit of "Nové hodnoty", showing it from its beginning.
void showValue(QLineEdit* edit, const QString& value);

class TFParametry : public QDialog {
    Q_OBJECT
  public:
    // The opener's RezimPodrobnosti and IdPodrobnosti: why the window is opened and which record it shows.
    TFParametry(const QString& rezimPodrobnosti, int32_t idPodrobnosti, Query& qrUpravy, QWidget* parent = nullptr);
    ~TFParametry() override;

    // The opener's choice of tab, made before the window is shown; activation may choose another.
    void selectCustomersTab();

    Query Query1{QStringLiteral("Query1")}; // customers
    Query Query2{QStringLiteral("Query2")}; // media

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The window.
    void FormActivate();
    void Button3Click();

    // Customers tab.
    void Query1AfterOpen();
    void Query1AfterScroll();
    void Button1Click();
    void Button2Click();
    void Button7Click();
    void Edit7Change();

    // Media tab.
    void Query2AfterOpen();
    void Query2AfterScroll();
    void Button5Click();
    void Button6Click();
    void Button8Click();
    void btnVyraditClick();
    void Edit8Change();
    // "Podle &ISBN…" (or Enter in the ISBN field): the catalogues of the settings asked for the typed ISBN; the
    // record chosen fills "Nové hodnoty", nothing is saved until "&Přidat" or "&Upravit".
    void btnPodleIsbnClick();

    // Both tabs: the cards or labels of the rows chosen in the list.
    void btnPrukazyClick();
    void btnStitkyClick();

    void connectCustomersTab();
    void connectMediaTab();
    void connectLabelButtons();
    void fillCustomerEdits();
    void fillMediaEdits();
    // The birth date of the edits in the short date format, or nothing after the format error (focus in it).
    std::optional<QDate> checkedBirthDate();
    // The e-mail as typed, when it is empty or one well-formed address; otherwise says what is wrong.
    std::optional<QString> checkedEmail();
    // The price of the edits as it is stored, or nothing after the format or range error (focus in the price).
    std::optional<QString> checkedPrice();
    // The ISBN of the edits as it is kept (13 digits, empty for none), or nothing after the error (focus in it).
    std::optional<QString> checkedIsbn();
    // The day acquired, how, the year of publication and the category of the edits, or nothing after the error
    // (focus in the edit). A new medium without a day typed is acquired today; an edited one keeps "neuvedeno".
    std::optional<StockEdits> checkedStockEdits(bool newMedium);
    void fillStockChoices();
    // Binds the medium's edits, the checked price, ISBN and stock values to the parameters of an insert or update.
    void bindMediumEdits(Query& q, const QString& price, const QString& isbn, const StockEdits& stock);
    // The code typed into the edit for an edited record: nothing after the error for an empty one (focus in it).
    std::optional<QString> typedCode(QLineEdit* edit);
    // The code typed for a new record: empty (the record gets its own) when none is typed, or when it is the
    // code of the record the edits were filled from.
    QString newCode(QLineEdit* edit, const Query& list);
    // Binds a new record's code as :ParKod; none for an empty one, so that the schema gives the record its own.
    static void bindNewCode(Query& q, const QString& code);
    // Runs `write` in one transaction with the check that no other pupil or medium has the code; refuses
    // the code, naming who has it, and writes nothing when one has.
    bool writeWithCode(const QString& code, QLineEdit* edit, CodeHolder::Kind kind, int32_t selfId,
                       const std::function<void()>& write);
    void reloadCustomers(const QStringList& sql);
    void reloadMedia();
    // An empty list of an empty table (not merely nothing found) still lets the first record be added.
    void allowFirstRecord(const QString& table, std::initializer_list<QWidget*> edits, QWidget* addButton);

    std::unique_ptr<Ui::TFParametry> ui;
    const QString rezimPodrobnosti_;
    const int32_t idPodrobnosti_;
    Query& qrUpravy;
    Activation activation_{this, [this] { FormActivate(); }};
};
