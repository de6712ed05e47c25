#pragma once
// Reminders for loans kept past their due date: which one falls due today, and its texts.
// Window-free: the desk's "&Konec" pass reads the loans and hands each reminder to delivery.
#include <QDate>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

enum class ReminderKind {
    None,
    First,    // the due date passed after the last close
    FollowUp, // more than N days since the last close, the loan overdue already then
    Periodic, // the due day itself and every N-th day after it (follow-up text)
};

// The reminder due today for a loan, from today, its due date, the last close and the interval N.
// The first, follow-up and periodic tests are made in this order and the last that holds counts.
// Nothing falls due before the due date, nor on a day not later than the last close. An interval
// below 1 makes only the due day itself periodic.
ReminderKind reminderKind(const QDate& today, const QDate& due, const QDate& lastClose, int32_t interval);

struct Reminder {
    ReminderKind kind = ReminderKind::None;
    QString address;
    QString subject;
    QString body;
    // What the operator is shown when a reminder is not sent: address, subject and body run together.
    QString plainText() const { return address + subject + body; }
};

QString reminderSubject(const QString& nazev);
// The one-line body; dates in the short date format (an empty text for a missing date).
QString reminderBody(ReminderKind kind, const QDate& maVratit, const QString& nazev, const QDate& datumPujc);

// The decision for each loan row of one pass. The last-run date and the interval are held as the settings
// texts and converted when a row first needs them: the last-run date once a row is due and has an address,
// the interval once a row has also passed the last-close test. A text that does not convert raises
// ConversionError there.
class ReminderRules {
  public:
    ReminderRules(const QDate& today, QString lastRunText, QString intervalText);

    // The reminder for one loan, if one falls due today. A loan without a due date yields none.
    std::optional<Reminder> forLoan(const QString& email, const QString& nazev, const QDate& maVratit,
                                    const QDate& datumPujc);

  private:
    QDate today_;
    QString lastRunText_;
    QString intervalText_;
    std::optional<QDate> lastClose_;
    std::optional<int32_t> interval_;
};

// A reminder that did not go out, and why.
struct UnsentReminder {
    Reminder reminder;
    QString reason;
};

// The identifier of a loan's reminder of one day, the same however often it is sent.
QByteArray reminderMessageId(int32_t idVypujcky, const QDate& day, const QString& from);

// The record of reminders handed to delivery, so that one loan gets at most one reminder a day however
// often the pass runs that day (a close that could not record the date, a restart after a crash).
// A reminder is recorded before it is sent, and one that cannot be recorded is not sent. Recording keeps only
// the day's entries; it raises DbError when the record cannot be written.
QSet<int32_t> remindersDeliveredOn(const QDate& day);
void recordReminderDelivered(int32_t idVypujcky, const QDate& day);
