#pragma once
// TFHlavni: the lending desk. Customer pane, the tabs "Půjčit" and "Vrátit", the toolbar, and the fields
// whose values it hands to the windows it opens.
#ifndef LENDORA_DESK
#error "Only the desk, the program and the tests include the desk: a window takes values in and hands results out."
#endif
#include "data/db/query.h"
#include "data/library/settings_files.h"
#include "ui/handlers.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TFHlavni;
}
class TFVratit;

class TFHlavni : public QWidget {
    Q_OBJECT
  public:
    explicit TFHlavni(QWidget* parent = nullptr);
    ~TFHlavni() override;

    // The settings and the last run (the settings files).
    Settings settings;
    QString DatumPoslednihoSpusteni;
    // Which record a detail window is to show, and why.
    QString RezimPodrobnosti;
    int32_t IdPodrobnosti = 0;

    // Customers, media to lend, the customer's loans, and the auxiliary queries that it hands to other windows.
    Query Query1{QStringLiteral("Query1")};
    Query Query2{QStringLiteral("Query2")};
    Query Query3{QStringLiteral("Query3")};
    Query qrUpravy{QStringLiteral("qrUpravy")};
    Query qrUpravy2{QStringLiteral("qrUpravy2")};

    // Shows a window of the desk modally and returns how it ended (accepted or not); when it closes, the desk
    // is the active window again, as the desktop makes it on every platform with a window manager.
    int showModal(class QDialog& window);
    // After a window that can change customers, media or loans: the searches run again with the texts on
    // screen, and the desk comes back to the same customer, medium and loan where they are still listed.
    void refreshLists();
    bool activated() const { return activation_.started(); }

    // Sends one reminder and reports how it went; the reminder pass does not use it.
    void Odesilani(const QString& adresa, const QString& predmet, const QString& telo);

    // The return dialog while it is open.
    TFVratit* FVratit = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Start and close.
    void FormActivate();
    void FormClose();
    void NactiNastaveni();
    // Marks the overdue loans and charges the days not yet charged; run once, at the first activation.
    void AktualizujDluhy();
    void aktivujQrUpravy();

    // The debt box's "&Uhradit".
    void Button7Click();

    // Toolbar.
    void Button1Click();
    // The reminder pass that "&Konec" runs before closing.
    void reminderPass();
    void Button2Click();
    void Button4Click();
    // The history, debtors and settings windows; "Pod&robně" of the debt box opens the debtors on the
    // current customer.
    void Button6Click();
    void Button3Click();
    void btnNastavClick();
    void Button11Click();
    // The administration window; after a restore or a change of customers the desk shows the database anew.
    void btnSpravaClick();

    // Detail buttons of the customer pane and the two tabs: the records window at that record.
    void Button12Click();
    void Button13Click();
    void Button14Click();

    // Customer pane.
    void Edit1Change();
    void query1ZmenaEditu();
    void Query1AfterOpen();
    void Query1AfterScroll();

    // Lending tab.
    void query2Omez();
    void AktivujQr2() { query2Omez(); }
    void Edit3Change();
    void CheckBox2Click();
    void Query2AfterOpen();
    void Query2AfterScroll();
    void btnPujcPovolit();
    void qr2ZadnyZaznam();
    void NesplacenyDluhy();
    void DTP1Change();
    void Button8Click();

    // Returning tab.
    void query3BezOmez();
    void query3Omez();
    void btnVratPovolit(const Query& list);
    void qr3ZadnyZaznam();
    void ZadnyZaznam();
    void Edit4Change();
    void CheckBox1Click();
    void Query3AfterOpen();
    void Query3AfterScroll();
    void btnVratClick();
    // Opens the return dialog for the current loan.
    void openReturnDialog();

    void openInitialLists();
    void connectCustomerPane();
    void connectLendingTab();
    void connectReturningTab();
    void connectReviewWindows();
    // The current customer's loans, with the "Vrátit" search when asked.
    void openLoanList(bool withSearch);
    void lendingListRule(bool disableSearchWhenEmpty);
    bool hasCustomer() const { return Query1.active() && !Query1.isEmpty(); }
    void connectAdminWindow();
    // The backup made at every close; a failure is shown and never stops the close.
    void backupAtClose();

    std::unique_ptr<Ui::TFHlavni> ui;
    Activation activation_{this, [this] { FormActivate(); }, Activation::When::OnScreen};
};

// "Záznam č.:/Záznamů celkem: n/m" for a list's position label.
QString positionText(const Query& list);
