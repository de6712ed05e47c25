// The reminder pass of "&Konec": the overdue loans for which a reminder falls due today, each sent by e-mail
// through the SMTP server of the settings, or shown to the operator when no server is set. The reminders that
// could not be sent are listed together at the end.
#include "data/base/dates.h"
#include "data/lending/reminders.h"
#include "data/mail/mail.h"
#include "data/mail/smtp_login.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"
#include "ui/unsent_reminders_window.h"
#include "ui_main_window.h"

#include <QProgressDialog>
#include <QPushButton>
#include <vector>

namespace {

struct DueReminder {
    Reminder reminder;
    int32_t idVypujcky = 0;
    QString server;      // the customer's own server, when he has one and it is to be used
    bool general = true; // the general server, with the login of the settings
};

// Disables a button for a while, so that a click waiting in the queue cannot start the pass twice.
class ButtonHold {
  public:
    explicit ButtonHold(QWidget* button) : button_(button) { button_->setEnabled(false); }
    ~ButtonHold() { button_->setEnabled(true); }

  private:
    QWidget* button_;
};

// How far the sending has got. "Zrušit", Escape and the close box ask the pass to stop (canceled()); the dialog
// stays until the pass has stopped, so that the desk cannot be used in the meantime.
class ProgressUpominky : public QProgressDialog {
  public:
    ProgressUpominky(int count, QWidget* parent) : QProgressDialog(parent)
    {
        // QProgressDialog's own answer to canceled() would hide it at once; its connection is made by name.
        disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
        setObjectName(QStringLiteral("ProgressUpominky"));
        setWindowTitle(QStringLiteral("Upomínky"));
        // The dialog's own button keeps its single Escape shortcut; a button of ours would add a second one, and
        // Escape would then do nothing.
        setCancelButtonText(QStringLiteral("Zrušit"));
        zrusit_ = findChild<QPushButton*>();
        zrusit_->setObjectName(QStringLiteral("btnZrusit"));
        setRange(0, count);
        setWindowModality(Qt::ApplicationModal);
        setMinimumDuration(0);
        setAutoClose(false);
        setAutoReset(false);
        setMinimumWidth(360);
        connect(this, &QProgressDialog::canceled, this, [this] {
            zrusit_->setEnabled(false);
            setLabelText(QStringLiteral("Odesílání se zastavuje…"));
        });
    }
    void reject() override { emit canceled(); }

  private:
    QPushButton* zrusit_ = nullptr;
};

// Sends the reminders one after another, each recorded before it is sent. The first failure is reported at
// once; every reminder not sent is listed at the end, with the count of those sent.
void sendReminders(const std::vector<DueReminder>& due, const QDate& day, const QString& from, const SmtpLogin& login,
                   QWidget* desk)
{
    const int count = static_cast<int>(due.size());
    MailSender sender;
    ProgressUpominky progress(count, desk);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&sender] { sender.cancel(); });
    progress.show();

    int sent = 0;
    QList<UnsentReminder> unsent;
    for (int i = 0; i < count; ++i) {
        const DueReminder& d = due[static_cast<size_t>(i)];
        QString failure;
        if (sender.cancelled()) {
            failure = kMailCancelled;
        } else {
            progress.setLabelText(QStringLiteral("Odesílání upomínek: %1 z %2").arg(i + 1).arg(count));
            progress.setValue(i);
            try {
                recordReminderDelivered(d.idVypujcky, day);
            } catch (const DbError& e) { // a reminder that cannot be recorded could go out again: it is not sent
                failure = QStringLiteral("Upomínku nelze zaznamenat, proto nebyla odeslána. (%1)").arg(e.message());
            }
            if (failure.isEmpty())
                failure = sendAside(sender, d.server,
                                    {from, d.reminder.address, d.reminder.subject, d.reminder.body,
                                     reminderMessageId(d.idVypujcky, day, from)},
                                    d.general ? login : SmtpLogin{});
        }
        if (failure.isEmpty()) {
            ++sent;
            continue;
        }
        if (unsent.isEmpty() && !sender.cancelled()) msg::error(QStringLiteral("Odeslání selhalo: ") + failure);
        unsent.append({d.reminder, failure});
    }
    progress.setValue(count);
    progress.hide();
    if (!unsent.isEmpty()) {
        TFNeodeslane window(unsent, day, desk);
        window.exec();
    }
    msg::information(QStringLiteral("Odesláno upomínek: %1 z %2").arg(sent).arg(count));
}

} // namespace

void TFHlavni::reminderPass()
{
    const ButtonHold hold(ui->Button1);
    const QDate day = today();

    qrUpravy.close();
    qrUpravy.setSql({QStringLiteral("SELECT zakaznici.email, media.Nazev, media.Autor, historie.Ma_Vratit,"
                                    " historie.Datum_Pujc, historie.ID_Vypujcky, zakaznici.SMTP"),
                     QStringLiteral("FROM historie"),
                     QStringLiteral("JOIN media ON historie.id_media = media.id_media"),
                     QStringLiteral("JOIN zakaznici ON historie.id_osoby = zakaznici.id_osoby"),
                     QStringLiteral("WHERE historie.Stav = 'Nevráceno'")});
    qrUpravy.open();
    ReminderRules rules(day, DatumPoslednihoSpusteni, settings.IntervalUpominek);
    std::vector<DueReminder> due;
    for (int row = 1; row <= qrUpravy.recordCount(); ++row) {
        qrUpravy.moveTo(row);
        std::optional<Reminder> reminder =
            rules.forLoan(qrUpravy.text(QStringLiteral("email")), qrUpravy.text(QStringLiteral("Nazev")),
                          qrUpravy.date(QStringLiteral("Ma_Vratit")), qrUpravy.date(QStringLiteral("Datum_Pujc")));
        if (!reminder) continue;
        const QString own = qrUpravy.text(QStringLiteral("SMTP")).trimmed();
        const bool general = !settings.PouzivatSpecifickySmtp || own.isEmpty();
        due.push_back(
            {*reminder, qrUpravy.integer(QStringLiteral("ID_Vypujcky")), general ? settings.SmtpServer : own, general});
    }
    qrUpravy.close();
    if (due.empty()) return;

    // A loan whose reminder went out today already, in a run that ended without recording the date, gets
    // none.
    const QSet<int32_t> delivered = remindersDeliveredOn(day);
    std::erase_if(due, [&](const DueReminder& d) { return delivered.contains(d.idVypujcky); });
    if (due.empty()) return;

    if (settings.SmtpServer.trimmed().isEmpty()) {
        for (const DueReminder& d : due) {
            recordReminderDelivered(d.idVypujcky, day);
            msg::plain(d.reminder.plainText());
        }
        return;
    }
    sendReminders(due, day, settings.EmailOdesilatele, generalServerLogin(), this);
}

void TFHlavni::Odesilani(const QString& adresa, const QString& predmet, const QString& telo)
{
    try {
        MailSender sender;
        sender.send(settings.SmtpServer, {settings.EmailOdesilatele, adresa, predmet, telo}, generalServerLogin());
    } catch (const AppError&) { // the message, or the login that could not be read
        msg::error(QStringLiteral("Odeslání selhalo"));
        return;
    }
    msg::information(QStringLiteral("Odesláno"));
}
