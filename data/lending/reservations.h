#pragma once
// Reservations of titles. A title is the media with the same title and author. A pupil reserves a title whose
// copies are all out; the reservations of a title wait in the order they were made. A copy of the title that
// comes back (or is otherwise free) is held for the first waiting pupil for a number of days: nobody else may
// borrow it, and his borrowing it (or any copy of the title) ends his reservation. A hold that has expired ends
// its reservation and the copy goes to the next pupil in the queue.
//
// The writing functions that do not say otherwise run in a transaction of their own; those that take part in
// another's (a lend, a return) say so.
#include "data/lending/reminders.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// "Jan Novák (5.A)".
QString pupilWithClass(int32_t idOsoby);

// Reserves the title of the medium for the pupil. Refused (Czech, the reason named) when the pupil is gone, has
// a copy of the title out, has reserved it already, or a copy is there for him to borrow; none when reserved.
[[nodiscard]] std::optional<QString> reserveTitle(int32_t idOsoby, int32_t idMedia);

// The first pupil other than this one waiting for the title of the medium ("Jan Novák (5.A)"), for the refusal
// of a renewal; none when nobody else has reserved it.
std::optional<QString> reservedByAnother(int32_t idMedia, int32_t idOsoby);

// Why the medium cannot be lent to the pupil: it is held for another one. Read inside the lend's transaction.
std::optional<QString> heldForAnother(int32_t idMedia, int32_t idOsoby);
// After a lend of the medium to the pupil, inside its transaction: his reservation of its title ends, and a copy
// held for him goes to the next in the queue.
void reservationEndedByLend(int32_t idOsoby, int32_t idMedia, int holdDays);

// After a return of the medium, inside its transaction: the free copies of its title held for the waiting
// pupils in order. The line for the return dialog when the medium itself is held: "Rezervováno pro Jan Novák
// (5.A) – odložte stranou"; none otherwise.
std::optional<QString> holdReturnedCopy(int32_t idMedia, int holdDays);

// The holds whose last day is before today end with their reservations; their copies go to the next in the
// queue. One line for each, to be shown to the librarian once.
QStringList expireHolds(int holdDays);

// A reservation as the window "Rezervace" lists it.
struct Reservation {
    int32_t idRezervace = 0;
    QString title;    // "Nazev (Autor)"
    int position = 0; // 1 for the first in the title's queue
    QString pupil;    // "Jan Novák (5.A)"
    QDate since;
    QString held; // "kód 5 do 23.12.2026" when a copy is held for him, empty otherwise
};
// Every reservation, by title and then in queue order.
QList<Reservation> reservations();

// Cancels the reservation; a copy held for it goes to the next in the queue. The line that says what became of
// the copy, empty when none was held.
QString cancelReservation(int32_t idRezervace, int holdDays);

// The reservations that removing the pupil or the medium would end (the schema's triggers end them), one line
// each, for the question before the removal; empty when none.
QStringList reservationsEndedByRemovingPupil(int32_t idOsoby);
QStringList reservationsEndedByRemovingMedium(int32_t idMedia);
// Holds free copies for waiting pupils across all titles (after a removal freed a held copy).
void holdFreeCopies(int holdDays);
// The same inside the caller's transaction.
void holdFreeCopiesWithin(int holdDays);

// The e-mail that tells a pupil that a copy of the title he reserved is held for him: one for each hold, sent with
// the reminders when they are on, and recorded in the reservation (Oznameno, the day it went out) before it is sent.
// A hold made anew (the copy passed to the next pupil, or another copy held after the first was removed) is told
// anew.
struct ReadyNotice {
    int32_t idRezervace = 0;
    Reminder mail;      // address, subject and body, as the reminders are sent and listed
    QString ownServer;  // the pupil's own SMTP server, empty when he has none
    QByteArray holdKey; // the hold (reservation, copy, last day): the message's identifier
};
// The holds still standing today whose pupil has an address and has not been told yet, in queue order.
QList<ReadyNotice> readyNoticesDue();
QString readyNoticeSubject(const QString& nazev);
// "Dobrý den! Titul „Hobit“ od autora Tolkien, …": the title, the copy's code, the last day it is held.
QString readyNoticeBody(const QString& nazev, const QString& autor, const QString& kod, const QDate& lastDay);
QByteArray readyNoticeMessageId(const QByteArray& holdKey, const QString& from);
// Recorded before it is sent: one that cannot be recorded is not sent (raises DbError). A notice that was not sent
// is forgotten again, so that the next close tries it while the hold lasts.
void recordReadyNoticeSent(int32_t idRezervace, const QDate& day);
void forgetReadyNotice(int32_t idRezervace, const QDate& day);
