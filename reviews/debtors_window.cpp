/*
 * Lists customers for paying debts through qrDluznici, whose SQL openSelection builds from
 * selection_: everyone, only those with a debt, or a search on Edit1's text. The check box and the
 * search edit switch selection_, reopen the list and call showSelection, which hides the grid when
 * the list is empty. Each scroll shows the current row's Dluhy in Label2 and enables Button7 only
 * for a positive amount. Button7 pays through UhraditDluh with qrUpravy and then reopens the list.
 */
#include "reviews/debtors_window.h"

#include "data/base/conversions.h"
#include "data/db/searches.h"
#include "ui/debt_payment_question.h"
#include "ui/guard.h"
#include "ui/window_size.h"
#include "ui_debtors_window.h"

TFDluznici::TFDluznici(const QString& rezimPodrobnosti, const QString& idOsoby, Query& upravy, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFDluznici>()), rezimPodrobnosti_(rezimPodrobnosti), idOsoby_(idOsoby),
      qrUpravy(upravy)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    ui->DBGrid2->setQuery(&qrDluznici);
    ui->DBNavigator1->setQuery(&qrDluznici);

    // The window comes with all customers listed; the debt box is set when it is shown.
    openSelection();
    qrDluznici.afterScroll = [this] { qrDluzniciAfterScroll(); };

    onEvent(ui->CheckBox1, &QCheckBox::clicked, this, &TFDluznici::CheckBox1Click);
    onEvent(ui->Edit1, &QLineEdit::textChanged, this, &TFDluznici::Edit1Change);
    onEvent(ui->Button7, &QPushButton::clicked, this, &TFDluznici::Button7Click);
    onEvent(ui->Button8, &QPushButton::clicked, this, &TFDluznici::Button8Click);

    // The lists share the window's height instead of asking for their own.
    ui->DBGrid2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // The grid ignores its own height hint, so this minimum keeps it usable when the window is
    // small.
    ui->DBGrid2->setMinimumHeight(110);
    fixWindowSize(this, 421, 270);
}

TFDluznici::~TFDluznici() = default;

void TFDluznici::FormActivate()
{
    // The debt box is set from the list as it stands before activation reopens it: an empty list
    // clears the box and disables paying.
    if (qrDluznici.isEmpty())
        disablePayment(true);
    else
        qrDluzniciAfterScroll();
    openSelection();
    showSelection(true);
    // Opened for the desk's current customer: he is shown, when he is listed.
    if (rezimPodrobnosti_ == QLatin1String("Podrobnosti")) qrDluznici.locate(QStringLiteral("ID_Osoby"), idOsoby_);
}

void TFDluznici::openSelection()
{
    // Each call closes the query, replaces its SQL and opens it again.
    qrDluznici.close();
    switch (selection_) {
    case Selection::All:
        qrDluznici.setSql({QStringLiteral("SELECT * FROM zakaznici ORDER BY Dluhy_Zapl DESC")});
        break;
    case Selection::WithDebt:
        // Only rows with both Dluhy_Zapl and Dluhy nonzero are listed, with fewer columns than the
        // full list, which shows every column.
        qrDluznici.setSql({QStringLiteral("SELECT ID_Osoby, Trida, Prijmeni, Jmeno, Dluhy, Dluhy_Zapl FROM zakaznici"),
                           QStringLiteral("WHERE Dluhy_Zapl<>0 AND Dluhy<>0"),
                           QStringLiteral("ORDER BY Dluhy_Zapl DESC")});
        break;
    case Selection::Search:
        customerSearch(qrDluznici, ui->Edit1->text(), true);
        break;
    }
    qrDluznici.open();
}

void TFDluznici::qrDluzniciAfterScroll()
{
    ui->Label2->setText(qrDluznici.text(QStringLiteral("Dluhy")));
    // Button7 is enabled only when the shown amount converts to more than 0: "120" enables it, "0"
    // does not.
    ui->Button7->setEnabled(toInt(ui->Label2->text()) > 0);
}

void TFDluznici::disablePayment(bool clearAmount)
{
    if (clearAmount) ui->Label2->clear();
    ui->Button7->setEnabled(false);
}

void TFDluznici::showSelection(bool clearAmount)
{
    // An empty list hides the grid, shows Label1 instead and disables the navigator and paying;
    // clearAmount decides whether Label2 keeps its last amount.
    const bool rows = !qrDluznici.isEmpty();
    ui->DBGrid2->setVisible(rows);
    ui->Label1->setVisible(!rows);
    ui->DBNavigator1->setEnabled(rows);
    if (!rows) disablePayment(clearAmount);
}

void TFDluznici::CheckBox1Click()
{
    // Checking or unchecking leaves a search, even while Edit1 still holds text.
    selection_ = ui->CheckBox1->isChecked() ? Selection::WithDebt : Selection::All;
    openSelection();
    showSelection(false);
}

void TFDluznici::Edit1Change()
{
    // Any change, including clearing the edit, switches to a search on the new text.
    selection_ = Selection::Search;
    openSelection();
    showSelection(false);
}

void TFDluznici::Button7Click()
{
    // When UhraditDluh returns false, nothing changes and the list is not reopened.
    if (!UhraditDluh(qrUpravy, QStringLiteral("Opravdu chcete uhradit dluh "),
                     qrDluznici.integer(QStringLiteral("Id_Osoby")), qrDluznici.text(QStringLiteral("Dluhy"))))
        return;
    paid_ = true;
    openSelection();
    // The one who paid may have left a list of those with debt; the amount he paid is no one's debt now.
    showSelection(true);
}

void TFDluznici::Button8Click()
{
    close();
}
