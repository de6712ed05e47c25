#include "settings/settings_window.h"

#include "data/money.h"
#include "data/settings_files.h"
#include "desk/main_window.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_settings_window.h"

#include <QShowEvent>

TFNastaveni::TFNastaveni(TFHlavni* owner) : QDialog(owner), ui(std::make_unique<Ui::TFNastaveni>()), owner_(owner)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Ticked or unticked by the user or by filling the form: the reminder controls follow at once.
    onEvent(ui->CheckBox1, &QCheckBox::toggled, this, &TFNastaveni::CheckBox1Click);
    onEvent(ui->Button1, &QPushButton::clicked, this, &TFNastaveni::Button1Click);
    onEvent(ui->Button2, &QPushButton::clicked, this, &TFNastaveni::Button2Click);
    onEvent(ui->Button3, &QPushButton::clicked, this, &TFNastaveni::Button3Click);

    fixWindowSize(this, 225, 334);
    ui->Button1->setFocus(); // first in the focus order

}

TFNastaveni::~TFNastaveni() = default;

void TFNastaveni::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    guarded([this] { FormActivate(); });
}

void TFNastaveni::FormActivate()
{
    ui->Edit2->setText(owner_->DobaVypujcky);
    ui->Edit1->setText(owner_->DenniPrirustekDluhu);
    ui->CheckBox1->setChecked(owner_->PosilatUpominky);
    ui->Edit3->setText(owner_->IntervalUpominek);
    ui->edEmail->setText(owner_->EmailOdesilatele);
    ui->edSMTP->setText(owner_->SmtpServer);
    ui->ckbSMTP->setChecked(owner_->PouzivatSpecifickySmtp);
    ckbEmailViditelne();
}

void TFNastaveni::ckbEmailViditelne()
{
    const bool on = ui->CheckBox1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit3, ui->edEmail, ui->edSMTP, ui->ckbSMTP, ui->Label5,
                                                      ui->Label6, ui->Label7, ui->Label8})
        w->setEnabled(on);
}

void TFNastaveni::CheckBox1Click() { ckbEmailViditelne(); }

void TFNastaveni::Button1Click() { close(); }

void TFNastaveni::Button2Click()
{
    // A value that the file cannot hold is refused, with the focus in its box, before anything is written.
    const std::pair<QLineEdit*, QLabel*> boxes[] = {{ui->Edit2, ui->Label3},
                                                    {ui->Edit1, ui->Label1},
                                                    {ui->Edit3, ui->Label5},
                                                    {ui->edEmail, ui->Label8},
                                                    {ui->edSMTP, ui->Label7}};
    for (const auto& [edit, label] : boxes) {
        const QString problem = settingsValueProblem(edit->text());
        if (problem.isEmpty()) continue;
        edit->setFocus();
        msg::error(label->text() + QLatin1Char(' ') + problem);
        return;
    }

    // A number out of range is refused here; any other text is saved as typed and refused where it is used.
    if (wholeNumberOutOfRange(kDenniPrirustek, ui->Edit1->text())) {
        ui->Edit1->setFocus();
        msg::error(outOfRange(kDenniPrirustek));
        return;
    }
    SettingsValues v;
    v.DobaVypujcky = ui->Edit2->text();
    v.DenniPrirustekDluhu = ui->Edit1->text();
    v.PosilatUpominky = ui->CheckBox1->isChecked();
    v.IntervalUpominek = ui->Edit3->text();
    v.EmailOdesilatele = ui->edEmail->text();
    v.SmtpServer = ui->edSMTP->text();
    v.PouzivatSpecifickySmtp = ui->ckbSMTP->isChecked();
    // The desk takes the values only once they are in the file.
    writeSettingsFile(kSettingsFile, v);

    owner_->DobaVypujcky = v.DobaVypujcky;
    owner_->DenniPrirustekDluhu = v.DenniPrirustekDluhu;
    owner_->PosilatUpominky = v.PosilatUpominky;
    owner_->IntervalUpominek = v.IntervalUpominek;
    owner_->EmailOdesilatele = v.EmailOdesilatele;
    owner_->SmtpServer = v.SmtpServer;
    owner_->PouzivatSpecifickySmtp = v.PouzivatSpecifickySmtp;
    accept();
}

void TFNastaveni::Button3Click()
{
    // Read whole before anything is shown: a missing file leaves the form as it was.
    const SettingsValues v = readSettingsFile(kFactorySettingsFile);
    ui->Edit2->setText(v.DobaVypujcky);
    ui->Edit1->setText(v.DenniPrirustekDluhu);
    ui->CheckBox1->setChecked(v.PosilatUpominky);
    ui->Edit3->setText(v.IntervalUpominek);
    ui->edEmail->setText(v.EmailOdesilatele);
    ui->edSMTP->setText(v.SmtpServer);
    ui->ckbSMTP->setChecked(v.PouzivatSpecifickySmtp);
}
