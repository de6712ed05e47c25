// The tab "Vrátit": the current customer's loans, their search and the start of a return.
#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/searches.h"
#include "desk/main_window.h"
#include "desk/return_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_main_window.h"

#include <QEvent>

namespace {

// "Prodloužit" acts on the same selected open loan as "Vrátit": it is enabled whenever "Vrátit" is.
class FollowEnabled : public QObject {
  public:
    // The filter is parented to the leader, so Qt deletes it with the leader button. The follower
    // copies the leader's state at once, not only on its next change.
    FollowEnabled(QWidget* leader, QWidget* follower) : QObject(leader), follower_(follower)
    {
        leader->installEventFilter(this);
        follower_->setEnabled(leader->isEnabled());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // EnabledChange arrives after the leader's state has changed, so isEnabled already gives
        // the new value. Returning false lets the leader handle the event as usual.
        if (event->type() == QEvent::EnabledChange) follower_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

  private:
    QWidget* follower_;
};

} // namespace

void TFHlavni::connectReturningTab()
{
    // The raw new is owned by btnVrat. From here on, every setEnabled on btnVrat, from
    // btnVratPovolit, qr3ZadnyZaznam or ZadnyZaznam, carries over to btnProdlouzit.
    new FollowEnabled(ui->btnVrat, ui->btnProdlouzit);
    onEvent(ui->btnProdlouzit, &QPushButton::clicked, this, &TFHlavni::btnProdlouzitClick);
    onEvent(ui->Edit4, &QLineEdit::textChanged, this, &TFHlavni::Edit4Change);
    onEvent(ui->CheckBox1, &QCheckBox::clicked, this, &TFHlavni::CheckBox1Click);
    onEvent(ui->btnVrat, &QPushButton::clicked, this, &TFHlavni::btnVratClick);
}

void TFHlavni::openLoanList(bool withSearch)
{
    // Query1's current row is read for ID_Osoby only when hasCustomer() holds; otherwise
    // customerLoans gets no customer at all.
    const std::optional<int32_t> customer =
        hasCustomer() ? std::optional<int32_t>(Query1.integer(QStringLiteral("ID_Osoby"))) : std::nullopt;
    // The open-loans filter of CheckBox1 applies in both modes. Only the search text depends on
    // withSearch, and query3BezOmez passes an empty string.
    customerLoans(Query3, customer, ui->CheckBox1->isChecked(), withSearch ? ui->Edit4->text() : QString());
    Query3.open();
}

void TFHlavni::query3BezOmez()
{
    openLoanList(false);
}

void TFHlavni::query3Omez()
{
    openLoanList(true);
}

void TFHlavni::btnVratPovolit(const Query& list)
{
    // The button follows the current row of the given list. A Stav that isOpenLoan accepts enables
    // it, and any other disables it, and with it btnProdlouzit.
    ui->btnVrat->setEnabled(stav::isOpenLoan(list.text(QStringLiteral("Stav"))));
}

void TFHlavni::Query3AfterOpen()
{
    ui->Label8->setText(positionText(Query3));
    btnVratPovolit(Query3);
    // Nothing is disabled here when the list is empty; that is left to qr3ZadnyZaznam and
    // ZadnyZaznam.
    if (!Query3.isEmpty()) {
        ui->DTP2->setEnabled(true);
        ui->Label8->setEnabled(true);
    }
}

void TFHlavni::Query3AfterScroll()
{
    ui->Label8->setText(positionText(Query3));
    btnVratPovolit(Query3);
}

void TFHlavni::qr3ZadnyZaznam()
{
    const bool rows = !Query3.isEmpty();
    const bool search = !ui->Edit4->text().isEmpty();
    if (!rows && !search) return; // the no-loans state covers it
    // A search that finds nothing swaps the grid for Label1, while Edit4 stays enabled so the
    // search text can still be changed.
    ui->Label1->setVisible(!rows);
    ui->DBGrid4->setVisible(rows);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label8, ui->Button14, ui->DTP2, ui->CheckBox1})
        w->setEnabled(rows);
    if (rows)
        btnVratPovolit(Query3);
    else
        ui->btnVrat->setEnabled(false);
}

void TFHlavni::ZadnyZaznam()
{
    const bool rows = !Query3.isEmpty();
    ui->Label10->setVisible(!rows);
    ui->DBGrid4->setVisible(rows);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label8, ui->Edit4, ui->Button14, ui->DTP2})
        w->setEnabled(rows);
    // The customer's loans are listed, with or without rows: the filter of open loans can be switched.
    ui->CheckBox1->setEnabled(hasCustomer());
    if (!rows) {
        ui->Label1->hide();
        ui->btnVrat->setEnabled(false);
    }
}

void TFHlavni::Edit4Change()
{
    // Emptying the box reopens the list without a search; qr3ZadnyZaznam then picks grid or Label1
    // for the new result.
    if (ui->Edit4->text().isEmpty())
        query3BezOmez();
    else
        query3Omez();
    qr3ZadnyZaznam();
}

void TFHlavni::CheckBox1Click()
{
    query3Omez();
    ZadnyZaznam();
    // ZadnyZaznam only disables btnVrat on an empty list, so the button is set again here from the
    // current row when rows exist.
    btnVratPovolit(Query3);
}

void TFHlavni::btnVratClick()
{
    // A return is taken only on today's date. The picker is reset to today and focused, so the
    // next click can succeed.
    if (ui->DTP2->date() != today()) {
        msg::error(QStringLiteral("Datum vrácení musí být dnešní datum ") + formatDate(today()));
        ui->DTP2->setDate(today());
        ui->DTP2->setFocus();
        return;
    }
    // The title is read before the dialog opens, because openReturnDialog refreshes the lists and
    // Query3's current row may then belong to another loan.
    const QString title = Query3.text(QStringLiteral("Nazev"));
    if (const ReturnEnd end = openReturnDialog(); end.renewed) scanLine(renewedLine(title, *end.renewed), false);
}

TFHlavni::ReturnEnd TFHlavni::openReturnDialog()
{
    return openReturnDialog({.idVypujcky = Query3.integer(QStringLiteral("ID_Vypujcky")),
                             .title = Query3.text(QStringLiteral("Nazev")),
                             .returned = ui->DTP2->date(),
                             .increment = settings.DenniPrirustekDluhu});
}

RenewalRequest TFHlavni::renewalOf(int32_t idVypujcky, const QString& title) const
{
    return {.idVypujcky = idVypujcky,
            .title = title,
            .loanPeriod = settings.DobaVypujcky,
            .maxRenewals = loanSettings.maxRenewals};
}

TFHlavni::ReturnEnd TFHlavni::openReturnDialog(const LoanToReturn& toReturn)
{
    LoanToReturn loan = toReturn;
    loan.holdDays = loanSettings.holdDays;
    // The dialog works on the desk's own qrUpravy and qrUpravy2 and gets the renewal terms built
    // from the same loan id and title.
    FVratit = new TFVratit(loan, renewalOf(loan.idVypujcky, loan.title), qrUpravy, qrUpravy2, this);
    ReturnEnd end;
    // Accepted covers both a return and a renewal; a present renewal outcome marks the renewal, so
    // returned is set only for an accepted return. A rejected dialog leaves end as constructed.
    if (showModal(*FVratit) == QDialog::Accepted) {
        end.renewed = FVratit->renewal();
        end.returned = !end.renewed;
    }
    // Nothing of a closed dialog is used again.
    delete FVratit;
    FVratit = nullptr;
    // The lists as the data is now: the loan may have been taken back, or found changed since it was listed.
    refreshLists();
    return end;
}

void TFHlavni::btnProdlouzitClick()
{
    // Id and title are taken before refreshLists, which may move Query3 to another row.
    const int32_t idVypujcky = Query3.integer(QStringLiteral("ID_Vypujcky"));
    const QString title = Query3.text(QStringLiteral("Nazev"));
    const RenewalOutcome outcome = renewLoan(renewalOf(idVypujcky, title));
    if (outcome.refusal) {
        msg::error(*outcome.refusal);
        // The lists are refreshed on both paths; only a granted renewal adds a scan line.
        refreshLists();
        return;
    }
    refreshLists();
    scanLine(renewedLine(title, outcome), false);
}

QString renewedLine(const QString& title, const RenewalOutcome& renewal)
{
    // The first arg call fills %1 and %2 together. For example, title "Babička" with renewals 2
    // gives Prodlouženo: "Babička" do <due date> (2. prodloužení).
    return QStringLiteral("Prodlouženo: \"%1\" do %2 (%3. prodloužení)")
        .arg(title, formatDate(renewal.due))
        .arg(renewal.renewals);
}
