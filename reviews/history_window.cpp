/*
 * Lists the customers with their debt and total paid, and below them the current customer's loan
 * history. Every move in the customer list reloads that history through qrZakaznici's afterScroll
 * hook. The history can be narrowed by the two status check boxes and searched either by text in
 * Edit4 or by a day in DTP1, with the radio buttons choosing which. Each change reloads
 * qrHistorieDluhu through loadHistory and then applies one of three rules that show the grid or
 * Label7 and enable the matching controls. Edit3 searches the customers themselves, and a payment
 * goes through the given qrUpravy.
 */
#include "reviews/history_window.h"

#include "data/base/dates.h"
#include "data/db/searches.h"
#include "ui/debt_payment_question.h"
#include "ui/guard.h"
#include "ui/window_size.h"
#include "ui_history_window.h"

TFHistorie::TFHistorie(Query& upravy, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFHistorie>()), qrUpravy(upravy)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    ui->DBGrid1->setQuery(&qrZakaznici);
    ui->DBNavigator1->setQuery(&qrZakaznici);
    ui->DBGrid2->setQuery(&qrHistorieDluhu);
    ui->DBNavigator2->setQuery(&qrHistorieDluhu);
    ui->DTP1->setDisplayFormat(shortDateFormat());
    ui->DTP1->setDate(today());

    // afterOpen clears the text search of each newly opened customer list. afterScroll reloads the
    // history, the debt labels and the pay button for whichever customer becomes current.
    qrZakaznici.afterOpen = [this] { qrZakazniciAfterOpen(); };
    qrZakaznici.afterScroll = [this] { qrZakazniciAfterScroll(); };

    onEvent(ui->Edit3, &QLineEdit::textChanged, this, &TFHistorie::Edit3Change);
    onEvent(ui->Edit4, &QLineEdit::textChanged, this, &TFHistorie::Edit4Change);
    onEvent(ui->DTP1, &QDateEdit::dateChanged, this, &TFHistorie::DTP1Change);
    // A radio button acts when it becomes the selected one, by a click or by the keyboard.
    connect(ui->RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guarded([this] { RadioButton1Click(); });
    });
    connect(ui->RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guarded([this] { RadioButton2Click(); });
    });
    onEvent(ui->CheckBox1, &QCheckBox::clicked, this, &TFHistorie::CheckBox1Click);
    onEvent(ui->CheckBox2, &QCheckBox::clicked, this, &TFHistorie::CheckBox2Click);
    onEvent(ui->Button2, &QPushButton::clicked, this, &TFHistorie::Button2Click);
    onEvent(ui->Button1, &QPushButton::clicked, this, &TFHistorie::Button1Click);

    // The lists share the window's height instead of asking for their own.
    ui->DBGrid1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    ui->DBGrid1->setMinimumHeight(110);
    ui->DBGrid2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    ui->DBGrid2->setMinimumHeight(110);
    fixWindowSize(this, 521, 536);
}

TFHistorie::~TFHistorie() = default;

void TFHistorie::FormActivate()
{
    qrZakaznici.close();
    qrZakaznici.setSql({QStringLiteral("SELECT ID_Osoby, Prijmeni, Jmeno, Trida, Datum_Naroz, Dluhy, Dluhy_zapl"),
                        QStringLiteral("FROM zakaznici")});
    // The open runs the list's hooks, which load the history with the filters. The call that
    // follows replaces that history, so it has to stay after the open.
    qrZakaznici.open();
    // The first view of the history comes in the order of lending, whatever the filters say.
    loadWholeHistory();
}

void TFHistorie::loadWholeHistory()
{
    // Only byLendingDate is set, so neither the ticked check boxes nor the text or the day narrow
    // this history.
    loanHistory(qrHistorieDluhu, qrZakaznici.integer(QStringLiteral("ID_Osoby")), {.byLendingDate = true});
    qrHistorieDluhu.open();
}

void TFHistorie::loadHistory(bool withText, const QDate& day, bool ordered)
{
    // The status filters are read from the check boxes on every call, so each reload reflects
    // their current ticks, whichever handler asked for it.
    loanHistory(qrHistorieDluhu, qrZakaznici.integer(QStringLiteral("ID_Osoby")),
                {.text = withText ? ui->Edit4->text() : QString(),
                 .hideOpen = ui->CheckBox1->isChecked(),
                 .hideTroubleFree = ui->CheckBox2->isChecked(),
                 .day = day,
                 .byLendingDate = ordered});
    qrHistorieDluhu.open();
}

void TFHistorie::AktivujHistorie()
{
    loadHistory(false, QDate(), false);
}

// Shows the history grid when there are rows and Label7 in its place when there are none. The
// followers are enabled only with rows, so each rule chooses which controls an empty history
// disables.
void TFHistorie::historyRows(bool rows, std::initializer_list<QWidget*> followers)
{
    ui->DBGrid2->setVisible(rows);
    ui->Label7->setVisible(!rows);
    for (QWidget* w : followers)
        w->setEnabled(rows);
}

void TFHistorie::HistZadnyZaznam()
{
    historyRows(!qrHistorieDluhu.isEmpty(), {ui->CheckBox1, ui->CheckBox2});
}

// The check boxes stay usable, so that a tick that emptied the history can be taken back.
void TFHistorie::checkBoxRule()
{
    historyRows(!qrHistorieDluhu.isEmpty(), {ui->Edit4});
}

// After a move to another customer, all three history controls follow the count, since an empty
// history leaves nothing to filter or search.
void TFHistorie::selectionRule()
{
    historyRows(!qrHistorieDluhu.isEmpty(), {ui->CheckBox1, ui->CheckBox2, ui->Edit4});
}

void TFHistorie::qrZakazniciAfterOpen()
{
    // A newly opened customer list starts with an empty text search, and Edit4Change is passed to
    // setEditText with the cleared text.
    setEditText(ui->Edit4, QString(), [this] { Edit4Change(); });
}

void TFHistorie::qrZakazniciAfterScroll()
{
    AktivujHistorie();
    ui->Label9->setText(qrZakaznici.text(QStringLiteral("Dluhy")));
    ui->Label8->setText(qrZakaznici.text(QStringLiteral("Dluhy_zapl")));
    // The pay button needs a positive debt, so a customer whose Dluhy is 0 cannot be paid for.
    ui->Button2->setEnabled(qrZakaznici.integer(QStringLiteral("Dluhy")) > 0);
    selectionRule();
}

void TFHistorie::Edit3Change()
{
    // Non-empty text searches the customers, while empty text brings back every customer with all
    // columns.
    if (!ui->Edit3->text().isEmpty()) {
        customerSearch(qrZakaznici, ui->Edit3->text());
    } else {
        qrZakaznici.close();
        qrZakaznici.setSql({QStringLiteral("SELECT * FROM zakaznici")});
    }
    qrZakaznici.open();

    // A new list is searched by text again.
    if (!ui->RadioButton1->isChecked()) {
        {
            // Both buttons' signals are blocked so their toggled handlers do not run.
            // RadioButton1Click is then called once, directly, inside this handler.
            const QSignalBlocker blocker1(ui->RadioButton1);
            const QSignalBlocker blocker2(ui->RadioButton2);
            ui->RadioButton1->setChecked(true);
        }
        RadioButton1Click();
    }
    ui->Edit4->show();
    ui->DTP1->hide();

    // With customers found, the history widgets come back and are enabled, both searches are
    // reset, and Button2 again follows the current customer's debt.
    if (!qrZakaznici.isEmpty()) {
        ui->Label11->hide();
        ui->Label1->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{ui->DBGrid1, ui->DBGrid2, ui->Label8, ui->Label9})
            w->show();
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Button2, ui->CheckBox1, ui->CheckBox2, ui->DBNavigator2,
                                                          ui->Edit4, ui->DTP1})
            w->setEnabled(true);
        setEditText(ui->Edit4, QString(), [this] { Edit4Change(); });
        setPickerDate(today());
        ui->Button2->setEnabled(qrZakaznici.integer(QStringLiteral("Dluhy")) > 0);
    } else {
        // With no customer found, the not-found labels show, while the lists, the debt labels and
        // Label7 hide. Every history control is disabled, since there is nobody to show or pay
        // for.
        ui->Label11->show();
        ui->Label1->show();
        for (QWidget* w : std::initializer_list<QWidget*>{ui->DBGrid1, ui->DBGrid2, ui->Label8, ui->Label9, ui->Label7})
            w->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Button2, ui->CheckBox1, ui->CheckBox2, ui->DBNavigator2,
                                                          ui->Edit4, ui->DTP1})
            w->setEnabled(false);
    }
}

void TFHistorie::Edit4Change()
{
    // A text search drops the day and leaves the list unordered.
    loadHistory(true, QDate(), false);
    HistZadnyZaznam();
}

void TFHistorie::DTP1Change()
{
    loadHistory(false, ui->DTP1->date(), false);
    HistZadnyZaznam();
}

void TFHistorie::RadioButton1Click()
{
    ui->DTP1->hide();
    // The picker is reset to today silently, so it does not start DTP1Change before the reload
    // below.
    setPickerDate(today());
    ui->Edit4->show();
    setEditText(ui->Edit4, QString(), [this] { Edit4Change(); });
    loadHistory(false, QDate(), false);
    HistZadnyZaznam();
}

void TFHistorie::RadioButton2Click()
{
    ui->DTP1->show();
    // The history is loaded for today here because the silent reset of the picker does not run
    // DTP1Change.
    setPickerDate(today());
    ui->Edit4->hide();
    setEditText(ui->Edit4, QString(), [this] { Edit4Change(); });
    loadHistory(false, today(), false);
    HistZadnyZaznam();
}

void TFHistorie::CheckBox1Click()
{
    // Both check box handlers keep the text search, but only CheckBox2Click also orders by lending
    // date.
    loadHistory(true, QDate(), false);
    checkBoxRule();
}

void TFHistorie::CheckBox2Click()
{
    loadHistory(true, QDate(), true);
    checkBoxRule();
}

void TFHistorie::Button2Click()
{
    // When UhraditDluh returns false, nothing changes, paid_ included.
    const int32_t idOsoby = qrZakaznici.integer(QStringLiteral("ID_osoby"));
    if (!UhraditDluh(qrUpravy, QStringLiteral("Opravdu chcete uhradit dluh "), idOsoby,
                     qrZakaznici.text(QStringLiteral("Dluhy"))))
        return;
    paid_ = true;
    // Reopening every customer refreshes their debt columns and drops any customer search that was
    // in force.
    allCustomers();
}

void TFHistorie::allCustomers()
{
    qrZakaznici.close();
    qrZakaznici.setSql({QStringLiteral("SELECT * FROM zakaznici")});
    qrZakaznici.open();
}

void TFHistorie::Button1Click()
{
    close();
}

void TFHistorie::setPickerDate(const QDate& date)
{
    // Blocking the date signal stops DTP1Change from reloading the history, so callers that load
    // the history themselves do not trigger an extra reload first.
    const QSignalBlocker blocker(ui->DTP1);
    ui->DTP1->setDate(date);
}
