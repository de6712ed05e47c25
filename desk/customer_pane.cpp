// The customer pane: the search, the customer list and the debt box. The current customer drives both tabs.
#include "data/base/status_words.h"
#include "data/db/searches.h"
#include "desk/main_window.h"
#include "ui/guard.h"
#include "ui_main_window.h"

void TFHlavni::connectCustomerPane()
{
    onEvent(ui->Edit1, &QLineEdit::textChanged, this, &TFHlavni::Edit1Change);
    onEvent(ui->Button7, &QPushButton::clicked, this, &TFHlavni::Button7Click);
}

void TFHlavni::Edit1Change()
{
    query1ZmenaEditu();
}

// Reruns the customer search on every change of the search text.
void TFHlavni::query1ZmenaEditu()
{
    customerSearch(Query1, ui->Edit1->text());
    Query1.open();
}

// Everything shown or enabled here follows whether the search found anyone. With no match, the
// query is closed, the overlays are hidden, the loan and payment buttons are disabled and the
// empty-list labels take the grids' place. The debt label is updated only when a customer was
// found.
void TFHlavni::Query1AfterOpen()
{
    const bool found = !Query1.isEmpty();
    if (found) ui->Label17->setText(Query1.text(QStringLiteral("Dluhy")));
    ui->Label14->setVisible(!found);
    ui->DBGrid1->setVisible(found);
    if (!found) Query1.close();
    ui->DBGrid3->setVisible(found);
    ui->Label16->setVisible(!found);
    ui->DBGrid4->setVisible(found);
    ui->Label15->setVisible(!found);
    if (!found) {
        for (QWidget* overlay : {ui->Label5, ui->Label11, ui->Label10, ui->Label1})
            overlay->hide();
        for (QWidget* w : {static_cast<QWidget*>(ui->Button7), static_cast<QWidget*>(ui->btnVrat),
                           static_cast<QWidget*>(ui->Button8), static_cast<QWidget*>(ui->btnRezervovat)})
            w->setEnabled(false);
    } else {
        ui->DBNavigator1->setEnabled(true);
    }
    // Everything that acts for a customer follows whether there is one.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Button12, ui->Button11, ui->Label3, ui->Label4, ui->Label17,
                                                      ui->DTP1, ui->DTP2, ui->DBNavigator2, ui->DBNavigator3,
                                                      ui->Label12, ui->Label8, ui->Button14, ui->Button13, ui->Edit3,
                                                      ui->Edit4, ui->CheckBox1, ui->CheckBox2})
        w->setEnabled(found);
}

// Runs on moving to another customer. The two edits are cleared through setEditText so that their
// change handlers run. Payment is allowed only for a debt above zero. The return button is enabled
// only after Query3 has been reopened for this customer and its current loan is still open; it is
// not disabled here.
void TFHlavni::Query1AfterScroll()
{
    setEditText(ui->Edit4, QString(), [this] { Edit4Change(); });
    setEditText(ui->Edit3, QString(), [this] { Edit3Change(); });
    const int32_t debt = Query1.integer(QStringLiteral("Dluhy"));
    ui->Label17->setText(QString::number(debt));
    ui->Button7->setEnabled(debt > 0);
    query3BezOmez();
    ZadnyZaznam();
    NesplacenyDluhy();
    if (stav::isOpenLoan(Query3.text(QStringLiteral("Stav")))) ui->btnVrat->setEnabled(true);
}
