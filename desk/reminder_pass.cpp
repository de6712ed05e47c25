// The reminder pass of "&Konec": the overdue loans for which a reminder falls due today, and the held copies of
// reserved titles whose pupils have not been told yet, each sent by e-mail through the SMTP server of the settings,
// or shown to the operator when no server is set. Those that could not be sent are listed together at the end.
#include "data/base/dates.h"
#include "data/lending/reminders.h"
#include "data/lending/reservations.h"
#include "data/mail/mail.h"
#include "data/mail/smtp_login.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"
#include "ui/unsent_reminders_window.h"
#include "ui_main_window.h"

#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

// A reminder of a loan, or the notice that a reserved title is ready, as the pass sends it.
struct DueReminder {
    Reminder reminder;
    int32_t idVypujcky = 0;  // the loan of a reminder
    int32_t idRezervace = 0; // the reservation of a notice
    QByteArray holdKey;      // the notice's hold
    QString server;          // the customer's own server, when he has one and it is to be used
    bool general = true;     // the general server, with the login of the settings
    bool isNotice() const { return idRezervace != 0; }
};

// The record that keeps a reminder from going out twice that day, and a notice from going out twice at all.
void recordDelivered(const DueReminder& d, const QDate& day)
{
    if (d.isNotice())
        recordReadyNoticeSent(d.idRezervace, day);
    else
        recordReminderDelivered(d.idVypujcky, day);
}

QByteArray messageIdOf(const DueReminder& d, const QDate& day, const QString& from)
{
    return d.isNotice() ? readyNoticeMessageId(d.holdKey, from) : reminderMessageId(d.idVypujcky, day, from);
}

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

// Sends the reminders and notices one after another, each recorded before it is sent. The first failure is reported
// at once; every one not sent is listed at the end, with the count of those sent. A notice not sent is forgotten
// again, so that the next close tries it while its copy is held.
void sendReminders(const std::vector<DueReminder>& due, const QDate& day, const QString& from, const SmtpLogin& login,
                   QWidget* desk)
{
    const int count = static_cast<int>(due.size());
    const int notices =
        static_cast<int>(std::count_if(due.begin(), due.end(), [](const DueReminder& d) { return d.isNotice(); }));
    MailSender sender;
    ProgressUpominky progress(count, desk);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&sender] { sender.cancel(); });
    progress.show();

    int sentReminders = 0, sentNotices = 0;
    QList<UnsentReminder> unsent;
    for (int i = 0; i < count; ++i) {
        const DueReminder& d = due[static_cast<size_t>(i)];
        QString failure;
        bool recorded = false;
        if (sender.cancelled()) {
            failure = kMailCancelled;
        } else {
            progress.setLabelText((notices > 0 ? QStringLiteral("Odesílání upomínek a oznámení: %1 z %2")
                                               : QStringLiteral("Odesílání upomínek: %1 z %2"))
                                      .arg(i + 1)
                                      .arg(count));
            progress.setValue(i);
            try {
                recordDelivered(d, day);
                recorded = true;
            } catch (const DbError& e) { // one that cannot be recorded could go out again: it is not sent
                failure = (d.isNotice() ? QStringLiteral("Oznámení nelze zaznamenat, proto nebylo odesláno. (%1)")
                                        : QStringLiteral("Upomínku nelze zaznamenat, proto nebyla odeslána. (%1)"))
                              .arg(e.message());
            }
            if (failure.isEmpty())
                failure = sendAside(
                    sender, d.server,
                    {from, d.reminder.address, d.reminder.subject, d.reminder.body, messageIdOf(d, day, from)},
                    d.general ? login : SmtpLogin{});
        }
        if (failure.isEmpty()) {
            ++(d.isNotice() ? sentNotices : sentReminders);
            continue;
        }
        if (recorded && d.isNotice()) {
            try {
                forgetReadyNotice(d.idRezervace, day);
            } catch (const DbError&) { // it stays recorded: listed now, never sent twice
            }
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
    QStringList summary;
    if (count > notices)
        summary << QStringLiteral("Odesláno upomínek: %1 z %2").arg(sentReminders).arg(count - notices);
    if (notices > 0)
        summary
            << QStringLiteral("Odesláno oznámení o připravených rezervacích: %1 z %2").arg(sentNotices).arg(notices);
    msg::information(summary.join(QLatin1Char('\n')));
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
    // The customer's own server when he has one and it is to be used, otherwise the general one.
    const auto serverOf = [this](DueReminder d, const QString& ownServer) {
        const QString own = ownServer.trimmed();
        d.general = !settings.PouzivatSpecifickySmtp || own.isEmpty();
        d.server = d.general ? settings.SmtpServer : own;
        return d;
    };
    std::vector<DueReminder> due;
    for (int row = 1; row <= qrUpravy.recordCount(); ++row) {
        qrUpravy.moveTo(row);
        std::optional<Reminder> reminder =
            rules.forLoan(qrUpravy.text(QStringLiteral("email")), qrUpravy.text(QStringLiteral("Nazev")),
                          qrUpravy.date(QStringLiteral("Ma_Vratit")), qrUpravy.date(QStringLiteral("Datum_Pujc")));
        if (!reminder) continue;
        due.push_back(serverOf({.reminder = *reminder, .idVypujcky = qrUpravy.integer(QStringLiteral("ID_Vypujcky"))},
                               qrUpravy.text(QStringLiteral("SMTP"))));
    }
    qrUpravy.close();

    // A loan whose reminder went out today already, in a run that ended without recording the date, gets
    // none.
    const QSet<int32_t> delivered = remindersDeliveredOn(day);
    std::erase_if(due, [&](const DueReminder& d) { return delivered.contains(d.idVypujcky); });
    // The holds whose pupils have not been told yet follow the reminders.
    for (const ReadyNotice& n : readyNoticesDue())
        due.push_back(serverOf({.reminder = n.mail, .idRezervace = n.idRezervace, .holdKey = n.holdKey}, n.ownServer));
    if (due.empty()) return;

    if (settings.SmtpServer.trimmed().isEmpty()) {
        for (const DueReminder& d : due) {
            recordDelivered(d, day);
            msg::plain(d.reminder.plainText());
        }
        return;
    }
    QString notice;
    const SmtpLogin login = generalServerLogin(&notice);
    if (!notice.isEmpty()) msg::information(notice);
    sendReminders(due, day, settings.EmailOdesilatele, login, this);
}

void TFHlavni::Odesilani(const QString& adresa, const QString& predmet, const QString& telo)
{
    try {
        MailSender sender;
        QString notice;
        const SmtpLogin login = generalServerLogin(&notice);
        if (!notice.isEmpty()) msg::information(notice);
        sender.send(settings.SmtpServer, {settings.EmailOdesilatele, adresa, predmet, telo}, login);
    } catch (const AppError&) { // the message, or the login that could not be read
        msg::error(QStringLiteral("Odeslání selhalo"));
        return;
    }
    msg::information(QStringLiteral("Odesláno"));
}
