#pragma once
// TFHlavni: the lending desk. Customer pane, the tabs "Půjčit" and "Vrátit", the toolbar, and the fields
// whose values it hands to the windows it opens.
#ifndef LENDORA_DESK
#error "Only the desk, the program and the tests include the desk: a window takes values in and hands results out."
#endif
#include "data/db/query.h"
#include "data/lending/circulation.h"
#include "data/lending/codes.h"
#include "data/library/scan_settings.h"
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
    ScanSettings scanSettings;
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

    // Start and close.
    void FormActivate();
    void FormClose();
    void NactiNastaveni();
    // Marks the overdue loans and charges the days not yet charged; run once, at the first activation.
    void AktualizujDluhy();
    void aktivujQrUpravy();
    bool activated() const { return activation_.started(); }

    // The debt box's "&Uhradit".
    void Button7Click();

    // Toolbar.
    void Button1Click();
    // Reminders: the pass that "&Konec" runs before closing, and the sending of one reminder with its report.
    void ZpracujUpominky();
    void Odesilani(const QString& adresa, const QString& predmet, const QString& telo);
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
    // Opens the return dialog for the current loan, or for the loan given; true when it was taken back.
    bool openReturnDialog();
    bool openReturnDialog(const LoanToReturn& loan);

    // Scans: a pupil's card, a medium's code or a title's ISBN typed into the desk and ended by Enter
    // (desk/scan_keys.h hears them), taken on the tab that is open. The outcome stays in view in lblSken.
    void takeScan(const Scan& scan);
    // The return dialog while it is open.
    TFVratit* FVratit = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // What the desk shows: its search texts, its current customer, medium and loan, and its two dates.
    struct View {
        QString customerSearch, lendingSearch, loanSearch;
        QVariant customer, medium, loan;
        QDate due, returned;
        bool operator==(const View&) const = default;
    };
    View currentView() const;
    // The lists searched again with the view's texts, back on its customer, medium and loan where listed.
    void showView(const View& view);

    // Scanning (desk/scanning.cpp).
    void connectScanning();
    void scanLine(const QString& text, bool fault);
    // Makes the pupil the current customer: the customer search shows him by his card code.
    bool showCustomer(int32_t idOsoby);
    void scanMediumToLend(int32_t idMedia);
    void scanMediumToReturn(int32_t idMedia);
    void scanTitle(const Scan& scan);
    // The lend of a medium to the current customer, as "&Půjčit" writes it; the refusal, empty when lent.
    QString lendToCustomer(int32_t idMedia, const QString& title);
    // Why the date in "Zapůjčit do" cannot be used (it puts back the usual date); empty when it can.
    QString dueDateRefused();
    // The lists after a lend.
    void afterLend();

    void openInitialLists();
    void connectCustomerPane();
    void connectLendingTab();
    void connectReturningTab();
    void connectReviewWindows();
    void query3Sestav(bool withSearch);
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
