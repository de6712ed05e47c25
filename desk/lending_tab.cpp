// The tab "Půjčit": the media list, its search, the unpaid-debt block and the lend.
#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/searches.h"
#include "data/lending/circulation.h"
#include "data/lending/reservations.h"
#include "desk/main_window.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_main_window.h"

// Called once from the constructor; the handlers below run whenever their widgets change or are
// clicked.
void TFHlavni::connectLendingTab()
{
    onEvent(ui->Edit3, &QLineEdit::textChanged, this, &TFHlavni::Edit3Change);
    onEvent(ui->CheckBox2, &QCheckBox::clicked, this, &TFHlavni::CheckBox2Click);
    onEvent(ui->DTP1, &QDateEdit::dateChanged, this, &TFHlavni::DTP1Change);
    onEvent(ui->Button8, &QPushButton::clicked, this, &TFHlavni::Button8Click);
    onEvent(ui->btnRezervovat, &QPushButton::clicked, this, &TFHlavni::btnRezervovatClick);
}

// Sets Query2's search from the search text and the check box, then reopens it; the reopening
// fires Query2AfterOpen, which updates the position label and the buttons.
void TFHlavni::query2Omez()
{
    mediaSearch(Query2, ui->Edit3->text(), ui->CheckBox2->isChecked());
    Query2.open();
}

void TFHlavni::Edit3Change()
{
    query2Omez();
    lendingListRule(false); // the search box stays usable so that the search can be corrected
}

void TFHlavni::CheckBox2Click()
{
    query2Omez();
    qr2ZadnyZaznam();
}

// Installed as Query2's afterOpen hook in the constructor, so every reopening of the media list
// ends here.
void TFHlavni::Query2AfterOpen()
{
    ui->Label12->setText(positionText(Query2));
    btnPujcPovolit();
}

// The afterScroll twin of Query2AfterOpen: moving to another medium re-evaluates "&Půjčit" for
// that row.
void TFHlavni::Query2AfterScroll()
{
    ui->Label12->setText(positionText(Query2));
    btnPujcPovolit();
}

void TFHlavni::btnPujcPovolit()
{
    // "&Půjčit" is enabled only when the current medium's Stav equals stav::Nepujceno.
    ui->Button8->setEnabled(Query2.text(QStringLiteral("Stav")) == stav::Nepujceno);
    // Any listed medium: whether its title can be reserved is the reservation's to say.
    ui->btnRezervovat->setEnabled(hasCustomer() && Query2.active() && !Query2.isEmpty());
}

void TFHlavni::qr2ZadnyZaznam()
{
    lendingListRule(true);
}

// Rows means Query2 is open and not empty. Label11 is shown only without rows, and the grid, date,
// position label and detail button follow rows. With rows the search box is enabled; without rows
// it is disabled only when disableSearchWhenEmpty is true, otherwise left as it was. Example: a
// search matching nothing passes false, so the box stays usable; CheckBox2Click passes true
// through qr2ZadnyZaznam.
void TFHlavni::lendingListRule(bool disableSearchWhenEmpty)
{
    const bool rows = Query2.active() && !Query2.isEmpty();
    ui->Label11->setVisible(!rows);
    if (rows)
        btnPujcPovolit();
    else {
        ui->Button8->setEnabled(false);
        ui->btnRezervovat->setEnabled(false);
    }
    ui->DBGrid3->setVisible(rows);
    for (QWidget* w :
         {static_cast<QWidget*>(ui->DTP1), static_cast<QWidget*>(ui->Label12), static_cast<QWidget*>(ui->Button13)})
        w->setEnabled(rows);
    if (rows || disableSearchWhenEmpty) ui->Edit3->setEnabled(rows);
}

// A debt of zero or less gives the tab back under lendingListRule; any positive debt locks the
// whole tab, its search and check box included, and hides the list and its labels.
void TFHlavni::NesplacenyDluhy()
{
    const int32_t debt = toInt(Query1.text(QStringLiteral("Dluhy")));
    if (debt <= 0) {
        ui->Label5->hide();
        ui->CheckBox2->setEnabled(true);
        ui->DBNavigator2->setEnabled(true);
        lendingListRule(false); // an empty list leaves the search box as it is
    } else {
        ui->Label5->show();
        ui->Button8->setEnabled(false);
        ui->btnRezervovat->setEnabled(false);
        ui->DBGrid3->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{ui->DTP1, ui->Label12, ui->CheckBox2, ui->Edit3,
                                                          ui->DBNavigator2, ui->Button13})
            w->setEnabled(false);
        ui->Label11->hide();
        ui->Label16->hide();
    }
}

void TFHlavni::DTP1Change()
{
    // A date before today is not corrected here; the lend refuses it.
}

// Returns empty when the picked date is today or later. Otherwise the picker is reset to today
// plus DobaVypujcky days and the refusal text is returned; with DobaVypujcky "14" the picker shows
// today + 14.
QString TFHlavni::dueDateRefused()
{
    if (ui->DTP1->date() >= today()) return {};
    ui->DTP1->setDate(today().addDays(toInt(settings.DobaVypujcky)));
    return QStringLiteral("Položka \"Zapůjčit do\" sesmí být menší, než dnešní datum ") + formatDate(today());
}

// The customer is Query1's current row, named as surname, space, first name; the due date comes
// from the picker. lendMedium writes through qrUpravy and returns the refusal, or nothing when
// lent.
std::optional<QString> TFHlavni::lendToCustomer(int32_t idMedia, const QString& title)
{
    const Lend lend{.idOsoby = Query1.integer(QStringLiteral("ID_Osoby")),
                    .customerName = Query1.text(QStringLiteral("Prijmeni")) + QLatin1Char(' ') +
                                    Query1.text(QStringLiteral("Jmeno")),
                    .idMedia = idMedia,
                    .title = title,
                    .due = ui->DTP1->date(),
                    .holdDays = loanSettings.holdDays};
    return lendMedium(qrUpravy, lend);
}

void TFHlavni::Button8Click()
{
    // The date is checked before the confirmation, so a refused date never asks the question.
    if (const QString refused = dueDateRefused(); !refused.isEmpty()) {
        msg::error(refused);
        ui->DTP1->setFocus();
        return;
    }
    if (!msg::confirm(QStringLiteral("Opravdu chcete medium půjčit?"))) return;
    if (const std::optional<QString> refusal =
            lendToCustomer(Query2.integer(QStringLiteral("ID_Media")), Query2.text(QStringLiteral("Nazev")))) {
        msg::error(*refusal);
        // After a refusal the lists are searched again while keeping the current customer, medium
        // and loan.
        refreshLists();
        return;
    }
    afterLend();
}

void TFHlavni::afterLend()
{
    // Closed only once the lend is written: after a failed lend the list and its current medium stay as
    // they were, so "&Půjčit" can never act on a closed list's missing row.
    Query2.close();

    setEditText(ui->Edit3, QString(), [this] { Edit3Change(); });
    // If clearing the search left Query2 closed, it is opened here.
    if (!Query2.active()) Query2.open();
    Query3.close();
    // Query3 is reopened so that the new loan appears in the returning tab.
    Query3.open();
    ZadnyZaznam();
    qr2ZadnyZaznam();
}

void TFHlavni::btnRezervovatClick()
{
    const int32_t idOsoby = Query1.integer(QStringLiteral("ID_Osoby"));
    // The title is read before the reservation so that the outcome line names it.
    const QString title = Query2.text(QStringLiteral("Nazev"));
    if (const std::optional<QString> refusal = reserveTitle(idOsoby, Query2.integer(QStringLiteral("ID_Media")))) {
        msg::error(*refusal);
        return;
    }
    // The outcome goes to lblSken as an ordinary line (fault false).
    scanLine(QStringLiteral("Rezervováno: titul \"%1\" pro %2.").arg(title, pupilWithClass(idOsoby)), false);
}
