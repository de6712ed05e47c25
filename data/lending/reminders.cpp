/*
 * Decides which overdue-loan reminder falls due today, builds its texts, and keeps the table
 * upominky of reminders handed to delivery. ReminderRules::forLoan filters a loan row by due date,
 * address and last close, then calls reminderKind and the two text builders. Delivery reads
 * remindersDeliveredOn for the day and calls recordReminderDelivered before a reminder goes out.
 * reminderMessageId gives the same identifier for a loan on a given day, however often it is sent.
 */
#include "data/lending/reminders.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/db/query.h"
#include "data/mail/mail.h"

ReminderKind reminderKind(const QDate& today, const QDate& due, const QDate& lastClose, int32_t interval)
{
    if (!due.isValid() || today < due) return ReminderKind::None;
    if (!lastClose.isValid() || today <= lastClose) return ReminderKind::None;

    // Later tests overwrite earlier ones. With due 1.3, last close 5.3, today 11.3 and N 5, First
    // fails because the close is not before the due date. FollowUp holds because 6 days is more
    // than 5 and the loan was due before the close. Periodic also holds because 10 overdue days
    // divide by 5, so Periodic is returned.
    ReminderKind kind = ReminderKind::None;
    if (lastClose < due && due < today) kind = ReminderKind::First;
    // Last + N < Today, counted in days so that no interval can overflow a date.
    if (lastClose.daysTo(today) > static_cast<qint64>(interval) && due < lastClose) kind = ReminderKind::FollowUp;
    const qint64 overdueDays = due.daysTo(today);
    // The interval >= 1 guard keeps the modulo away from zero and negative N. overdueDays == 0
    // makes the due day itself periodic whatever N is.
    if (overdueDays == 0 || (interval >= 1 && overdueDays % interval == 0)) kind = ReminderKind::Periodic;
    return kind;
}

QString reminderSubject(const QString& nazev)
{
    return QStringLiteral("Upominka nevraceneho media ") + nazev;
}

QString reminderBody(ReminderKind kind, const QDate& maVratit, const QString& nazev, const QDate& datumPujc)
{
    QString body = QStringLiteral("Dobry den! Dnem ") + formatDate(maVratit) +
                   QStringLiteral(" vam vyprsela vypujcni lhuta media ") + nazev +
                   QStringLiteral(", zapujceneho dne ") + formatDate(datumPujc);
    if (kind == ReminderKind::First)
        body += QStringLiteral(".  Pocinaje timto dnem,") +
                QStringLiteral(" vam zacal vzrustat dluh za prodleni navraceni média. Prosime vratte medium co "
                               "nejdrive. Knihovna Lendora");
    else
        body += QStringLiteral(".  Jiz vam zacal vzrustat") +
                QStringLiteral(" dluh za prodleni navraceni media. Prosime vratte medium co nejdrive. Knihovna "
                               "Lendora");
    return body;
}

ReminderRules::ReminderRules(const QDate& today, QString lastRunText, QString intervalText)
    : today_(today), lastRunText_(std::move(lastRunText)), intervalText_(std::move(intervalText))
{
}

std::optional<Reminder> ReminderRules::forLoan(const QString& email, const QString& nazev, const QDate& maVratit,
                                               const QDate& datumPujc)
{
    if (!maVratit.isValid() || today_ < maVratit) return std::nullopt;
    if (email.isEmpty()) return std::nullopt; // spaces alone count as an address
    // Parsed on the first row that gets this far and cached in lastClose_, so later rows of the
    // pass reuse the date.
    if (!lastClose_) lastClose_ = parseDate(lastRunText_);
    if (today_ <= *lastClose_) return std::nullopt;
    if (!interval_) interval_ = toInt(intervalText_);

    // reminderKind repeats the due-date and last-close tests made above; here they can no longer
    // fail.
    const ReminderKind kind = reminderKind(today_, maVratit, *lastClose_, *interval_);
    if (kind == ReminderKind::None) return std::nullopt;
    return Reminder{kind, email, reminderSubject(nazev), reminderBody(kind, maVratit, nazev, datumPujc)};
}

QSet<int32_t> remindersDeliveredOn(const QDate& day)
{
    Query q;
    q.setSql({QStringLiteral("SELECT ID_Vypujcky FROM upominky WHERE Datum = :ParDatum")});
    q.setDate(QStringLiteral("ParDatum"), day);
    q.open();
    QSet<int32_t> ids;
    // Walks rows 1 to recordCount, collecting the loan id of each reminder recorded for the day.
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        ids.insert(q.integer(QStringLiteral("ID_Vypujcky")));
    }
    return ids;
}

void recordReminderDelivered(int32_t idVypujcky, const QDate& day)
{
    Transaction transaction;
    Query q;
    // Removing every entry of another day before inserting keeps the table to the current day.
    // Both statements share one transaction, committed only after the insert.
    q.setSql({QStringLiteral("DELETE FROM upominky WHERE Datum <> :ParDatum")});
    q.setDate(QStringLiteral("ParDatum"), day);
    q.exec();
    q.setSql({QStringLiteral("INSERT INTO upominky (ID_Vypujcky, Datum) VALUES (:ParIdVypujcky, :ParDatum)")});
    q.setInt(QStringLiteral("ParIdVypujcky"), idVypujcky);
    q.exec();
    transaction.commit();
}

QByteArray reminderMessageId(int32_t idVypujcky, const QDate& day, const QString& from)
{
    // The key depends only on loan id, ISO day and sender, e.g. upominka.42.<ISO day>, so a
    // repeated send of the same reminder carries the same identifier.
    return messageIdFor(QStringLiteral("upominka.%1.%2").arg(idVypujcky).arg(isoDate(day)), from);
}
