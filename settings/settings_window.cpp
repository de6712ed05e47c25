/*
 * Shows and saves the settings held in Settings, together with the scanning, loan, SMTP login and
 * catalogue settings kept in their own files. FormActivate fills the form. The SMTP password is
 * read from the system's secret store asynchronously, and the password edit and save buttons stay
 * disabled until the store answers. Saving checks the typed values first. If the password changed,
 * it asks the store to keep it, and the files are written and the window accepted only in that
 * answer's callback. A store that could not be reached is remembered in unreachedStore_, and later
 * questions get that answer at once.
 */
#include "settings/settings_window.h"

#include "data/base/money.h"
#include "data/catalogue/catalogues.h"
#include "data/mail/smtp_login.h"
#include "settings/catalogues_window.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_settings_window.h"

#include <tuple>

TFNastaveni::TFNastaveni(const Settings& settings, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFNastaveni>()), settings_(settings)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Ticked or unticked by the user or by filling the form: the reminder controls follow at once.
    onEvent(ui->CheckBox1, &QCheckBox::toggled, this, &TFNastaveni::CheckBox1Click);
    onEvent(ui->Button1, &QPushButton::clicked, this, &TFNastaveni::Button1Click);
    onEvent(ui->Button2, &QPushButton::clicked, this, &TFNastaveni::Button2Click);
    onEvent(ui->Button3, &QPushButton::clicked, this, &TFNastaveni::Button3Click);
    onEvent(ui->btnVyzkouset, &QPushButton::clicked, this, &TFNastaveni::btnVyzkousetClick);
    onEvent(ui->cbZabezpeceni, &QComboBox::currentIndexChanged, this, &TFNastaveni::cbZabezpeceniChange);
    onEvent(ui->btnKatalogy, &QPushButton::clicked, this, &TFNastaveni::btnKatalogyClick);

    fixWindowSize(this, 225, 334);
    ui->Button1->setFocus(); // first in the focus order
}

TFNastaveni::~TFNastaveni() = default;

void TFNastaveni::FormActivate()
{
    // Settings come from the object the window was given; the other groups come from their files.
    showSettings(settings_);
    scanSettings_ = readScanSettings();
    ui->ckbPujcitPoSkenu->setChecked(scanSettings_.lendOnScan);
    loanSettings_ = readLoanSettings();
    showLoanSettings(loanSettings_);
    // Called as well as the toggled handler, because setChecked emits toggled only when the state
    // changes; otherwise a box left unchanged would leave the reminder controls as they were.
    ckbEmailViditelne();
    fillSmtpLogin();
    showCatalogues();
}

void TFNastaveni::showCatalogues()
{
    QStringList names;
    // Reads the file each time, so the line shows what is saved, not edits abandoned in the
    // catalogue window.
    for (const Catalogue& c : readCatalogues().catalogues)
        names << c.name;
    ui->lblKatalogy->setText(names.isEmpty() ? QStringLiteral("Žádný katalog: vyhledání podle ISBN nic nenajde.")
                                             : names.join(QStringLiteral(", ")));
}

void TFNastaveni::btnKatalogyClick()
{
    TFKatalogy window(this);
    // The window is modal; whether it was saved or cancelled, the summary is read again
    // afterwards.
    window.exec();
    showCatalogues();
}

void TFNastaveni::showLoanSettings(const LoanSettings& loan)
{
    ui->edProdlouzeni->setText(QString::number(loan.maxRenewals));
    ui->edDrzet->setText(QString::number(loan.holdDays));
}

void TFNastaveni::showSettings(const Settings& settings)
{
    ui->Edit2->setText(settings.DobaVypujcky);
    ui->Edit1->setText(settings.DenniPrirustekDluhu);
    ui->CheckBox1->setChecked(settings.PosilatUpominky);
    ui->Edit3->setText(settings.IntervalUpominek);
    ui->edEmail->setText(settings.EmailOdesilatele);
    ui->edSMTP->setText(settings.SmtpServer);
    ui->ckbSMTP->setChecked(settings.PouzivatSpecifickySmtp);
}

Settings TFNastaveni::typedSettings() const
{
    // The texts are taken as typed, untrimmed, which are the same texts that Button2Click checks.
    Settings typed;
    typed.DobaVypujcky = ui->Edit2->text();
    typed.DenniPrirustekDluhu = ui->Edit1->text();
    typed.PosilatUpominky = ui->CheckBox1->isChecked();
    typed.IntervalUpominek = ui->Edit3->text();
    typed.EmailOdesilatele = ui->edEmail->text();
    typed.SmtpServer = ui->edSMTP->text();
    typed.PouzivatSpecifickySmtp = ui->ckbSMTP->isChecked();
    return typed;
}

void TFNastaveni::ckbEmailViditelne()
{
    const bool on = ui->CheckBox1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit3, ui->edEmail, ui->edSMTP, ui->ckbSMTP, ui->Label5,
                                                      ui->Label6, ui->Label7, ui->Label8, ui->GroupBox3})
        w->setEnabled(on);
}

void TFNastaveni::CheckBox1Click()
{
    ckbEmailViditelne();
}

void TFNastaveni::Button1Click()
{
    // Closes without writing anything; settings_ keeps the values the window was given.
    close();
}

void TFNastaveni::Button2Click()
{
    // A value that the file cannot hold is refused, with the focus in its box, before anything is written.
    const std::pair<QLineEdit*, QLabel*> boxes[] = {{ui->Edit2, ui->Label3},
                                                    {ui->Edit1, ui->Label1},
                                                    {ui->Edit3, ui->Label5},
                                                    {ui->edEmail, ui->Label8},
                                                    {ui->edSMTP, ui->Label7}};
    // The boxes are checked in the listed order, and only the first problem is shown, after its
    // label's text.
    for (const auto& [edit, label] : boxes) {
        const QString problem = settingsValueProblem(edit->text());
        if (problem.isEmpty()) continue;
        edit->setFocus();
        msg::error(label->text() + QLatin1Char(' ') + problem);
        return;
    }
    LoanSettings loan;
    // Each loan box must hold a value that loanSettingValue accepts; an accepted value goes
    // straight into loan through the pointer in its tuple.
    for (const auto& [edit, label, value] : {std::tuple{ui->edProdlouzeni, ui->lblProdlouzeni, &loan.maxRenewals},
                                             std::tuple{ui->edDrzet, ui->lblDrzet, &loan.holdDays}}) {
        if (const std::optional<int> typed = loanSettingValue(edit->text())) {
            *value = *typed;
            continue;
        }
        edit->setFocus();
        edit->selectAll();
        // The label's accelerator ampersand is dropped, so the message shows the plain label text
        // followed by the allowed range.
        msg::error(QString(label->text()).remove(QLatin1Char('&')) + QLatin1Char(' ') + kLoanSettingRange);
        return;
    }

    // A number out of range is refused here; any other text is saved as typed and refused where it is used.
    if (wholeNumberOutOfRange(kDenniPrirustek, ui->Edit1->text())) {
        ui->Edit1->setFocus();
        msg::error(outOfRange(kDenniPrirustek));
        return;
    }
    // Reached only when every check passes; the writing itself waits for the password step.
    saveSmtpLoginAndSettings(typedSettings(), loan);
}

void TFNastaveni::Button3Click()
{
    // Read whole before anything is shown: a missing file leaves the form as it was.
    showSettings(readSettingsFile(kFactorySettingsFile));
    // Scan and loan settings go back to their structs' defaults; the SMTP login and the catalogues
    // are left alone.
    ui->ckbPujcitPoSkenu->setChecked(ScanSettings{}.lendOnScan);
    showLoanSettings(LoanSettings{});
}

void TFNastaveni::fillSmtpLogin()
{
    const SmtpLogin login = readSmtpLoginFile();
    ui->edUzivatel->setText(login.user);
    // The combo index is the SmtpSecurity value, so the combo's items have to follow the enum's
    // order.
    ui->cbZabezpeceni->setCurrentIndex(static_cast<int>(login.security));
    // Called directly, because setCurrentIndex emits no change when the index is already the one
    // read.
    cbZabezpeceniChange();
    // The password appears later, when the store answers.
    askSecretStoreAbout(SecretStoreQuestion::Read, {}, [this](const SecretStoreAnswer& read) { showPassword(read); });
}

void TFNastaveni::showPassword(const SecretStoreAnswer& read)
{
    const StoredPassword stored = passwordAfter(read);
    // Remembered as the saved password, so saving with it unchanged does not ask the store again.
    savedPassword_ = stored.password;
    ui->edHeslo->setText(stored.password);
    showPasswordPlace(stored.place, read.answered);
    if (!stored.notice.isEmpty()) msg::information(stored.notice);
}

void TFNastaveni::askSecretStoreAbout(SecretStoreQuestion question, const QString& password,
                                      std::function<void(const SecretStoreAnswer&)> answered)
{
    // Once the store has failed to be reached, the remembered answer is passed on at once, without
    // disabling anything or waiting.
    if (unreachedStore_) {
        answered(*unreachedStore_);
        return;
    }
    // The password and the buttons that save or replace it wait; the rest of the window goes on.
    asking_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->edHeslo, ui->Button2, ui->Button3})
        w->setEnabled(false);
    ui->lblHeslo->setText(question == SecretStoreQuestion::Read
                              ? QStringLiteral("Zjišťuji heslo v úložišti hesel systému…")
                              : QStringLiteral("Ukládám heslo do úložiště hesel systému…"));
    // The lambda keeps its own copy of answered, which may be called well after this method has
    // returned.
    askSecretStore(question, password, this, [this, question, answered](const SecretStoreAnswer& answer) {
        asking_ = false;
        if (!answer.reached) unreachedStore_ = answer;
        // Only the two buttons are enabled here; cbZabezpeceniChange enables the password edit
        // again unless no security is chosen.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Button2, ui->Button3})
            w->setEnabled(true);
        cbZabezpeceniChange();
        // Closed while the store was asked to keep the password: nothing more is saved.
        if (question == SecretStoreQuestion::Read || isVisible()) guarded([&] { answered(answer); });
        emit secretStoreAnswered();
    });
}

void TFNastaveni::showPasswordPlace(PasswordPlace place, bool storeAnswered)
{
    // storeAnswered tells a store that answered that it is not running apart from a store that
    // gave no answer at all.
    QString line;
    if (place == PasswordPlace::SecretStore)
        line = QStringLiteral("Heslo se ukládá do úložiště hesel systému.");
    else
        line = (storeAnswered ? QStringLiteral("Úložiště hesel systému neběží")
                              : QStringLiteral("Úložiště hesel systému neodpovědělo")) +
               QStringLiteral(": heslo se ukládá do souboru HesloSmtp.cfg v adresáři knihovny, který smí číst jen jeho "
                              "vlastník.");
    ui->lblHeslo->setText(line);
}

SmtpLogin TFNastaveni::typedSmtpLogin() const
{
    // The user name is trimmed; the password is kept exactly as typed.
    return {ui->edUzivatel->text().trimmed(), ui->edHeslo->text(),
            static_cast<SmtpSecurity>(ui->cbZabezpeceni->currentIndex())};
}

// Without security no login is sent, so there is none to type.
void TFNastaveni::cbZabezpeceniChange()
{
    // The login fields are enabled for every security choice except None.
    const bool login = ui->cbZabezpeceni->currentIndex() != static_cast<int>(SmtpSecurity::None);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label9, ui->edUzivatel, ui->Label10, ui->edHeslo})
        w->setEnabled(login);
}

void TFNastaveni::saveSmtpLoginAndSettings(const Settings& typed, const LoanSettings& loan)
{
    const SmtpLogin login = typedSmtpLogin();
    // The user name passes the same value check as the other settings boxes.
    if (const QString problem = settingsValueProblem(login.user); !problem.isEmpty()) {
        ui->edUzivatel->setFocus();
        msg::error(ui->Label9->text() + QLatin1Char(' ') + problem);
        return;
    }
    // Without a user name there is no login, and no password is kept.
    const QString password = login.user.isEmpty() ? QString() : login.password;
    // An unchanged password, including empty for both, writes the files at once without asking the
    // store.
    if (password == savedPassword_) {
        saveLoginAndSettings(typed, loan);
        return;
    }
    // Taken before asking, because the answer may set unreachedStore_; it records whether the
    // window had said the store would keep the password.
    const bool storeExpected = !unreachedStore_;
    askSecretStoreAbout(SecretStoreQuestion::Keep, password,
                        [this, password, typed, loan, storeExpected](const SecretStoreAnswer& kept) {
                            const PasswordPlace place = keepPasswordAfter(kept, password);
                            savedPassword_ = password;
                            showPasswordPlace(place, kept.answered);
                            // The line said the store would keep it, and it did not answer: told before the window
                            // closes.
                            if (storeExpected && !kept.answered && !password.isEmpty())
                                msg::information(QStringLiteral(
                                    "Úložiště hesel systému neodpovědělo, heslo k SMTP serveru je proto uloženo v "
                                    "souboru HesloSmtp.cfg v adresáři knihovny, který smí číst jen jeho vlastník."));
                            saveLoginAndSettings(typed, loan);
                        });
}

void TFNastaveni::saveLoginAndSettings(const Settings& typed, const LoanSettings& loan)
{
    // The login is read from the form again at this point, not taken from the value checked
    // earlier.
    writeSmtpLoginFile(typedSmtpLogin());
    writeSettingsFile(kSettingsFile, typed);
    const ScanSettings scanning{.lendOnScan = ui->ckbPujcitPoSkenu->isChecked()};
    writeScanSettings(scanning);
    writeLoanSettings(loan);
    // Handed back only once they are in the files.
    settings_ = typed;
    scanSettings_ = scanning;
    loanSettings_ = loan;
    accept();
}

void TFNastaveni::btnVyzkousetClick()
{
    // The test message goes from the sender's address to that same address.
    const QString from = ui->edEmail->text().trimmed();
    const MailMessage message{from, from, QStringLiteral("Zkušební zpráva knihovny"),
                              QStringLiteral("Tato zpráva přišla z nastavení upomínek. Odesílání upomínek funguje.")};
    MailSender sender;
    // The window closed meanwhile: the message is given up, and nothing is reported.
    const QMetaObject::Connection closing = connect(this, &QDialog::finished, this, [&sender] { sender.cancel(); });
    ui->btnVyzkouset->setEnabled(false);
    ui->btnVyzkouset->setText(QStringLiteral("Odesílám…"));
    const QString failure = sendAside(sender, ui->edSMTP->text(), message, typedSmtpLogin());
    // The connection holds sender by reference, so it is cut before sender goes out of scope at
    // the end of the method.
    disconnect(closing);
    ui->btnVyzkouset->setText(QStringLiteral("&Vyzkoušet"));
    ui->btnVyzkouset->setEnabled(true);
    // A send cancelled by the window closing reports nothing.
    if (sender.cancelled()) return;
    if (failure.isEmpty())
        msg::information(QStringLiteral("Zkušební zpráva byla odeslána na adresu %1.").arg(from));
    else
        msg::error(QStringLiteral("Zkušební zprávu se nepodařilo odeslat: ") + failure);
}
