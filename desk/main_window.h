#pragma once
// TFHlavni: the lending desk. Customer pane, the tabs "Půjčit" and "Vrátit", the toolbar, and the fields
// whose values it hands to the windows it opens.
#ifndef LENDORA_DESK
#error "Only the desk, the program and the tests include the desk: a window takes values in and hands results out."
#endif
#include "data/db/query.h"
#include "data/lending/circulation.h"
#include "data/lending/codes.h"
#include "data/lending/renewals.h"
#include "data/library/loan_settings.h"
#include "data/library/scan_settings.h"
#include "data/library/settings_files.h"
#include "ui/handlers.h"

#include <QWidget>
#include <functional>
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
    LoanSettings loanSettings;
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
    // While the library's check at start runs (desk/desk_start.h), the desk shows and searches, but its accrual
    // and its close wait until it is told that the library is intact; told before its activation, the
    // activation charges the days as usual. awaitDatabaseCheck() is called before the desk is shown.
    void awaitDatabaseCheck();
    void databaseChecked();
    // The activation has run (or stopped with an error box).
    bool activationDone() const { return activationDone_; }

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
    // After a restore: the restored library is charged as at a start, from the day its backup had charged
    // through (the backup's day when it kept none), and the desk shows it anew.
    void chargeAfterRestore(const QDate& backupDay);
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
    // "Rezervovat": the current medium's title reserved for the current customer.
    void btnRezervovatClick();
    // The window "Rezervace": the queues of the reserved titles, a reservation cancelled there.
    void btnRezervaceClick();
    // The holds past their last day ended at the start, and listed once.
    void releaseExpiredHolds();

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
    void btnProdlouzitClick();
    // How the return dialog ended: the loan taken back, extended (with the renewal), or neither.
    struct ReturnEnd {
        bool returned = false;
        std::optional<RenewalOutcome> renewed;
    };
    // Opens the return dialog for the current loan, or for the loan given.
    ReturnEnd openReturnDialog();
    ReturnEnd openReturnDialog(const LoanToReturn& loan);
    // The renewal of a loan on the desk's settings.
    RenewalRequest renewalOf(int32_t idVypujcky, const QString& title) const;

    // Scans: a pupil's card, a medium's code or a title's ISBN typed into the desk and ended by Enter
    // (desk/scan_keys.h hears them), taken on the tab that is open. The outcome stays in view in lblSken.
    void takeScan(const Scan& scan);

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
    // The desk as it was before the keys of the scan being taken, set just before it is taken.
    std::optional<View> viewBeforeKeys;

    // Scanning (desk/scanning.cpp).
    void connectScanning();
    void scanLine(const QString& text, bool fault);
    // Makes the pupil the current customer: the customer search shows him by his card code.
    bool showCustomer(int32_t idOsoby);
    void scanMediumToLend(int32_t idMedia);
    // `showBorrower`: the borrower is shown even when he is the current customer.
    void scanMediumToReturn(const MediumNow& medium, bool showBorrower = false);
    // The return dialog for a scanned medium's loan, with today's date; a renewal there is said in lblSken.
    ReturnEnd returnScanned(const MediumNow& medium);
    void scanTitle(const Scan& scan);
    // The lend of a medium to the current customer, as "&Půjčit" writes it; the refusal, none when lent.
    [[nodiscard]] std::optional<QString> lendToCustomer(int32_t idMedia, const QString& title);
    // Why the date in "Zapůjčit do" cannot be used (it puts back the usual date); empty when it can.
    QString dueDateRefused();
    // The lists after a lend.
    void afterLend();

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

    // Defers what writes until the check's verdict: true when the desk waits for it, `action` then runs after it.
    bool deferredUntilChecked(std::function<void()> action);

    bool checkPending_ = false;
    bool accrualDue_ = false; // the activation left the days to charge to databaseChecked()
    bool activationDone_ = false;
    std::function<void()> afterCheck_;
    std::unique_ptr<Ui::TFHlavni> ui;
    Activation activation_{this, [this] { FormActivate(); }, Activation::When::OnScreen};
};

// "Prodlouženo: "Title" do 6.1.2027 (1. prodloužení)", the line a renewal leaves in lblSken.
QString renewedLine(const QString& title, const RenewalOutcome& renewal);

// "Záznam č.:/Záznamů celkem: n/m" for a list's position label.
QString positionText(const Query& list);
