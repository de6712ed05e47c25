#include "desk/return_dialog.h"

#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/school/stock.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_return_dialog.h"

TFVratit::TFVratit(const LoanToReturn& loan, const RenewalRequest& renewal, Query& upravy, Query& upravy2,
                   QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFVratit>()), loan_(loan), renewal_(renewal), qrUpravy(upravy),
      qrUpravy2(upravy2)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    onEvent(ui->Button1, &QPushButton::clicked, this, &TFVratit::Button1Click);
    onEvent(ui->Button2, &QPushButton::clicked, this, &TFVratit::Button2Click);
    onEvent(ui->btnProdlouzit, &QPushButton::clicked, this, &TFVratit::btnProdlouzitClick);
    onEvent(ui->ComboBox1, &QComboBox::currentTextChanged, this, &TFVratit::ComboBox1Change);
    fixWindowSize(this, 198, 140);
}

TFVratit::~TFVratit() = default;

void TFVratit::Button2Click()
{
    reject();
}

void TFVratit::ComboBox1Change()
{
    const bool damaged = ui->ComboBox1->currentText() == stav::Poskozeno;
    ui->GroupBox1->setEnabled(damaged);
    ui->Edit1->setEnabled(damaged);
    const bool destroyed = ui->ComboBox1->currentText() == stav::Zniceno;
    ui->chbVyradit->setEnabled(destroyed);
    if (!destroyed) ui->chbVyradit->setChecked(false);
}

void TFVratit::Button1Click()
{
    QString reservedFor;
    if (const std::optional<QString> refusal = returnLoan(
            qrUpravit, qrUpravy, qrUpravy2, loan_, ui->ComboBox1->currentText(), ui->Edit1->text(), &reservedFor)) {
        // Nothing is left to correct: the dialog closes, and the desk reads its lists again.
        msg::error(*refusal);
        reject();
        return;
    }
    if (ui->chbVyradit->isChecked()) {
        // The return stands whatever becomes of the discarding; a refusal is only told.
        if (const std::optional<QString> refused =
                discardMedium({.idMedia = mediumOfLoan(loan_.idVypujcky), .date = today(), .reason = fond::Poskozeni}))
            msg::error(QStringLiteral("Médium bylo vráceno, ale nevyřadilo se: ") + *refused);
    }
    // The copy goes aside for the pupil who reserved its title.
    if (!reservedFor.isEmpty()) msg::information(reservedFor);
    accept();
}

void TFVratit::btnProdlouzitClick()
{
    RenewalOutcome outcome = renewLoan(renewal_);
    if (outcome.refusal) {
        // The medium can still be taken back: the dialog stays.
        msg::error(*outcome.refusal);
        return;
    }
    renewed_ = std::move(outcome);
    accept();
}
