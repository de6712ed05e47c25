// The reminder pass of "&Konec": the overdue loans for which a reminder falls due today, each sent by e-mail
// through the SMTP server of the settings, or shown to the operator when no server is set or sending fails.
#include "data/reminders.h"
#include "data/dates.h"
#include "data/mail.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"
#include "ui_main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWindow>
#include <vector>

namespace {

struct DueReminder {
    Reminder reminder;
    int32_t idVypujcky = 0;
    QString server; // the customer's own server, when he has one and it is to be used
};

// Disables a button for a while, so that a click waiting in the queue cannot start the pass twice.
class ButtonHold {
public:
    explicit ButtonHold(QWidget* button) : button_(button) { button_->setEnabled(false); }
    ~ButtonHold() { button_->setEnabled(true); }

private:
    QWidget* button_;
};

} // namespace

void TFHlavni::ZpracujUpominky()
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
    ReminderRules rules(day, DatumPoslednihoSpusteni, IntervalUpominek);
    std::vector<DueReminder> due;
    for (int row = 1; row <= qrUpravy.recordCount(); ++row) {
        qrUpravy.moveTo(row);
        std::optional<Reminder> reminder =
            rules.forLoan(qrUpravy.text(QStringLiteral("email")), qrUpravy.text(QStringLiteral("Nazev")),
                          qrUpravy.date(QStringLiteral("Ma_Vratit")), qrUpravy.date(QStringLiteral("Datum_Pujc")));
        if (!reminder) continue;
        const QString own = qrUpravy.text(QStringLiteral("SMTP")).trimmed();
        due.push_back({*reminder, qrUpravy.integer(QStringLiteral("ID_Vypujcky")),
                       PouzivatSpecifickySmtp && !own.isEmpty() ? own : SmtpServer});
    }
    qrUpravy.close();
    if (due.empty()) return;

    // A loan whose reminder went out today already, in a run that ended without recording the date, gets
    // none.
    forgetRemindersExcept(day);
    const QSet<int32_t> delivered = remindersDeliveredOn(day);
    std::erase_if(due, [&](const DueReminder& d) { return delivered.contains(d.idVypujcky); });
    if (due.empty()) return;

    if (SmtpServer.trimmed().isEmpty()) {
        for (const DueReminder& d : due) {
            msg::plain(d.reminder.plainText());
            recordReminderDelivered(d.idVypujcky, day);
        }
        return;
    }

    const int count = static_cast<int>(due.size());
    QProgressDialog progress(QString(), QString(), 0, count, this);
    progress.setObjectName(QStringLiteral("ProgressUpominky"));
    progress.setWindowTitle(QStringLiteral("Upomínky"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(360);
    progress.show();
    // The dialog is to be seen before the first message keeps the desk busy.
    QElapsedTimer shown;
    shown.start();
    while (!(progress.windowHandle() && progress.windowHandle()->isExposed()) && shown.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);

    MailSender sender;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        const DueReminder& d = due[static_cast<size_t>(i)];
        progress.setLabelText(QStringLiteral("Odesílání upomínek: %1 z %2").arg(i + 1).arg(count));
        progress.setValue(i);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        try {
            sender.send(d.server, {EmailOdesilatele, d.reminder.address, d.reminder.subject, d.reminder.body});
            ++sent;
        } catch (const MailError& e) {
            // Nothing is lost: the operator gets the reminder that did not go out.
            msg::error(QStringLiteral("Odeslání selhalo: ") + e.message());
            msg::plain(d.reminder.plainText());
        }
        recordReminderDelivered(d.idVypujcky, day);
    }
    progress.setValue(count);
    progress.close();
    msg::information(QStringLiteral("Odesláno upomínek: %1 z %2").arg(sent).arg(count));
}

void TFHlavni::Odesilani(const QString& adresa, const QString& predmet, const QString& telo)
{
    try {
        MailSender sender;
        sender.send(SmtpServer, {EmailOdesilatele, adresa, predmet, telo});
    } catch (const MailError&) {
        msg::error(QStringLiteral("Odeslání selhalo"));
        return;
    }
    msg::information(QStringLiteral("Odesláno"));
}
