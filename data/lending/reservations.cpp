/*
 * Manages title reservations (name plus author) in table rezervace. A row without ID_Media waits
 * in a queue ordered by ID_Rezervace; a row with ID_Media holds that copy until Drzet_Do.
 * reserveTitle adds waiting rows. Lending, returning, expiry, cancellation and holdFreeCopies all
 * end in holdFreeCopiesOf, which pairs waiting rows with shelf copies no row holds.
 * readyNoticesDue, recordReadyNoticeSent and forgetReadyNotice use Oznameno to track which holds
 * the pupil was told of. The rest build Czech lines for the operator.
 */
#include "data/lending/reservations.h"

#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/mail/mail.h"

namespace {

// A title is identified by name and author together. The author is kept as '' rather than null so
// that rezervace rows written from it match with plain =, while media comparisons use ifnull.
struct Title {
    QString name;
    QString author; // '' for none
};

// The title of the medium; none when it is gone.
std::optional<Title> titleOf(int32_t idMedia)
{
    std::optional<Title> title;
    // ifnull turns a missing author into '', the same text reserveTitle stores in rezervace.Autor.
    eachRow(QStringLiteral("SELECT Nazev, ifnull(Autor, '') FROM media WHERE ID_Media = ?"), {idMedia},
            [&](const QVariantList& row) {
                title = Title{row[0].toString(), row[1].toString()};
            });
    return title;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The media of the title, as a condition on the table `media` with its two values.
const QString kSameTitle = QStringLiteral("media.Nazev = ? AND ifnull(media.Autor, '') = ?");

// Name first, then author: the order that both kSameTitle and the rezervace "Nazev = ? AND Autor =
// ?" conditions expect. Callers append their further values after it.
QVariantList values(const Title& t)
{
    return {t.name, t.author};
}

// One pairing made by holdFreeCopiesOf: the reservation, its pupil and the copy now held for it.
struct Hold {
    int32_t idRezervace = 0;
    int32_t idOsoby = 0;
    int32_t idMedia = 0;
};

// The free copies of the title held for its waiting pupils, in queue order and in the order of the copies.
QList<Hold> holdFreeCopiesOf(const Title& title, int holdDays)
{
    // waiting and waitingPupils are filled by the same query, so index i in both names one
    // reservation and its pupil.
    QList<int32_t> waiting, waitingPupils, free;
    eachRow(QStringLiteral("SELECT ID_Rezervace, ID_Osoby FROM rezervace WHERE Nazev = ? AND Autor = ?"
                           " AND ID_Media IS NULL ORDER BY ID_Rezervace"),
            values(title), [&](const QVariantList& row) {
                waiting << row[0].toInt();
                waitingPupils << row[1].toInt();
            });
    // With no queue, no copy is looked up and nothing changes.
    if (waiting.isEmpty()) return {};
    // The IS NOT NULL in the subquery matters because NOT IN against a list containing null
    // matches no row. A copy counts as free when its status is Nepujceno and no reservation holds
    // it.
    eachRow(QStringLiteral("SELECT ID_Media FROM media WHERE ") + kSameTitle +
                QStringLiteral(" AND Stav = ? AND ID_Media NOT IN (SELECT ID_Media FROM rezervace"
                               " WHERE ID_Media IS NOT NULL) ORDER BY ID_Media"),
            values(title) + QVariantList{stav::Nepujceno}, [&](const QVariantList& row) { free << row[0].toInt(); });
    QList<Hold> held;
    // Pairs the i-th waiting reservation with the i-th free copy, up to the shorter list. With 3
    // waiting and 1 free copy, only the oldest reservation gets a hold; the other two keep
    // waiting.
    for (qsizetype i = 0; i < std::min(waiting.size(), free.size()); ++i) {
        // A new hold: its pupil has not been told of it.
        eachRow(
            QStringLiteral("UPDATE rezervace SET ID_Media = ?, Drzet_Do = ?, Oznameno = NULL WHERE ID_Rezervace = ?"),
            {free[i], today().addDays(holdDays), waiting[i]});
        // Only the holds made in this call are returned; callers use them to say which copy went
        // to whom.
        held << Hold{waiting[i], waitingPupils[i], free[i]};
    }
    return held;
}

// Empty text when the copy is gone.
QString mediumCode(int32_t idMedia)
{
    QString code;
    eachRow(QStringLiteral("SELECT Kod FROM media WHERE ID_Media = ?"), {idMedia},
            [&](const QVariantList& row) { code = row[0].toString(); });
    return code;
}

// "výtisk (kód 5) je odložen pro Eva Svobodová (2.B) do 30.12.2026", of the copy held anew, or that it is free.
QString copyNow(int32_t idMedia, const QList<Hold>& held, int holdDays)
{
    // Only a hold made in the same call counts; a copy not in held is reported as lendable. The
    // date shown is today plus holdDays, the same Drzet_Do just written.
    for (const Hold& h : held)
        if (h.idMedia == idMedia)
            return QStringLiteral("výtisk (kód %1) je nyní odložen pro %2 do %3")
                .arg(mediumCode(idMedia), pupilWithClass(h.idOsoby), formatDate(today().addDays(holdDays)));
    return QStringLiteral("výtisk (kód %1) lze půjčovat").arg(mediumCode(idMedia));
}

} // namespace

// First name then surname, with the class in parentheses only when it is set. The result is empty
// when no row matches, which reserveTitle reads as a removed pupil.
QString pupilWithClass(int32_t idOsoby)
{
    QString text;
    eachRow(QStringLiteral("SELECT Jmeno, Prijmeni, Trida FROM zakaznici WHERE ID_Osoby = ?"), {idOsoby},
            [&](const QVariantList& row) {
                text = (row[0].toString() + QLatin1Char(' ') + row[1].toString()).trimmed();
                if (!row[2].toString().isEmpty()) text += QStringLiteral(" (%1)").arg(row[2].toString());
            });
    return text;
}

std::optional<QString> reserveTitle(int32_t idOsoby, int32_t idMedia)
{
    // All checks and the insert share one transaction, committed only once the reservation is
    // written; every early return leaves it uncommitted.
    Transaction transaction;
    const QString pupil = pupilWithClass(idOsoby);
    if (pupil.isEmpty()) return QStringLiteral("Žák už v databázi není.");
    const std::optional<Title> title = titleOf(idMedia);
    if (!title) return QStringLiteral("Médium už v databázi není.");
    const QString cannot = QStringLiteral("Titul %1 nelze rezervovat pro %2: ").arg(quoted(title->name), pupil);
    bool hasOut = false, reserved = false;
    int available = 0, out = 0;
    // The pupil already has the title when any copy with the same name and author is in a loan of
    // his with status Vypujceno or Nevraceno.
    eachRow(QStringLiteral("SELECT count(*) FROM historie JOIN media ON media.ID_Media = historie.ID_Media WHERE ") +
                kSameTitle + QStringLiteral(" AND historie.ID_Osoby = ? AND historie.Stav IN (?, ?)"),
            values(*title) + QVariantList{idOsoby, stav::Vypujceno, stav::Nevraceno},
            [&](const QVariantList& row) { hasOut = row[0].toInt() > 0; });
    if (hasOut) return cannot + QStringLiteral("výtisk tohoto titulu má vypůjčený.");
    // Any existing row of the pupil for the title, waiting or holding, blocks a second
    // reservation.
    eachRow(QStringLiteral("SELECT count(*) FROM rezervace WHERE Nazev = ? AND Autor = ? AND ID_Osoby = ?"),
            values(*title) + QVariantList{idOsoby}, [&](const QVariantList& row) { reserved = row[0].toInt() > 0; });
    if (reserved) return cannot + QStringLiteral("tento titul už má rezervovaný.");
    // A copy on the shelf that is not held for another pupil is his to borrow; a lent or held copy is out.
    eachRow(QStringLiteral("SELECT sum(media.Stav = ? AND rezervace.ID_Rezervace IS NULL),"
                           " sum(media.Stav = ? OR rezervace.ID_Rezervace IS NOT NULL)"
                           " FROM media LEFT JOIN rezervace ON rezervace.ID_Media = media.ID_Media WHERE ") +
                kSameTitle,
            QVariantList{stav::Nepujceno, stav::Vypujceno} + values(*title), [&](const QVariantList& row) {
                // SQLite comparisons yield 1 or 0, so each sum counts matching copies. The two
                // status values come before values(*title) because their placeholders stand in the
                // SELECT list, ahead of the WHERE.
                available = row[0].toInt();
                out = row[1].toInt();
            });
    // With one copy lent and another on the shelf unheld, available is 1, so the pupil is told to
    // borrow instead of reserving.
    if (available > 0) return cannot + QStringLiteral("výtisk je k dispozici, lze ho rovnou půjčit.");
    // Both counts 0 means every copy has some other status word and none is lent or held.
    if (out == 0) return cannot + QStringLiteral("žádný jeho výtisk se nepůjčuje.");
    // Written without ID_Media, so the row joins the waiting queue; no free copy is held here.
    eachRow(QStringLiteral("INSERT INTO rezervace (ID_Osoby, Nazev, Autor, Datum) VALUES (?, ?, ?, ?)"),
            {idOsoby, title->name, title->author, today()});
    transaction.commit();
    return std::nullopt;
}

// Any reservation of the title by another pupil counts, waiting or holding, and the oldest is
// named. The result is none when the medium is gone.
std::optional<QString> reservedByAnother(int32_t idMedia, int32_t idOsoby)
{
    const std::optional<Title> title = titleOf(idMedia);
    if (!title) return std::nullopt;
    std::optional<QString> pupil;
    eachRow(QStringLiteral("SELECT ID_Osoby FROM rezervace WHERE Nazev = ? AND Autor = ? AND ID_Osoby <> ?"
                           " ORDER BY ID_Rezervace LIMIT 1"),
            values(*title) + QVariantList{idOsoby},
            [&](const QVariantList& row) { pupil = pupilWithClass(row[0].toInt()); });
    return pupil;
}

// Looks only at reservations holding this very copy; a hold for the asking pupil gives no refusal.
// If several rows hold it, the last one read gives the text.
std::optional<QString> heldForAnother(int32_t idMedia, int32_t idOsoby)
{
    std::optional<QString> refusal;
    eachRow(QStringLiteral("SELECT ID_Osoby, Drzet_Do, Nazev FROM rezervace WHERE ID_Media = ?"), {idMedia},
            [&](const QVariantList& row) {
                if (row[0].toInt() == idOsoby) return;
                refusal = QStringLiteral("Médium %1 je odloženo pro rezervaci: %2 do %3. Půjčit ho lze jen jemu.")
                              .arg(quoted(row[2].toString()), pupilWithClass(row[0].toInt()),
                                   formatDate(QDate::fromString(row[1].toString(), Qt::ISODate)));
            });
    return refusal;
}

void reservationEndedByLend(int32_t idOsoby, int32_t idMedia, int holdDays)
{
    // Opens no transaction of its own. The delete goes by title and pupil, so it also removes his
    // hold on any other copy of that title.
    const std::optional<Title> title = titleOf(idMedia);
    if (!title) return;
    eachRow(QStringLiteral("DELETE FROM rezervace WHERE Nazev = ? AND Autor = ? AND ID_Osoby = ?"),
            values(*title) + QVariantList{idOsoby});
    // A copy that was held for him, other than the one he took, is free for the next in the queue.
    holdFreeCopiesOf(*title, holdDays);
}

// Re-pairs the whole title, but reports only when the returned copy itself went to a pupil;
// another copy held in the same call gives no text. Opens no transaction of its own.
std::optional<QString> holdReturnedCopy(int32_t idMedia, int holdDays)
{
    const std::optional<Title> title = titleOf(idMedia);
    if (!title) return std::nullopt;
    for (const Hold& h : holdFreeCopiesOf(*title, holdDays))
        if (h.idMedia == idMedia)
            return QStringLiteral("Rezervováno pro %1 – odložte stranou").arg(pupilWithClass(h.idOsoby));
    return std::nullopt;
}

QStringList expireHolds(int holdDays)
{
    // Selects holds whose Drzet_Do is before today, so a hold lasts through its last day. All
    // expired rows are gathered into a list before any row is changed.
    Transaction transaction;
    struct Expired {
        int32_t idRezervace, idOsoby, idMedia;
        Title title;
        QDate lastDay;
    };
    QList<Expired> expired;
    eachRow(QStringLiteral("SELECT ID_Rezervace, ID_Osoby, ID_Media, Nazev, Autor, Drzet_Do FROM rezervace"
                           " WHERE ID_Media IS NOT NULL AND Drzet_Do < ? ORDER BY Drzet_Do, ID_Rezervace"),
            {today()}, [&](const QVariantList& row) {
                expired << Expired{row[0].toInt(), row[1].toInt(), row[2].toInt(),
                                   Title{row[3].toString(), row[4].toString()},
                                   QDate::fromString(row[5].toString(), Qt::ISODate)};
            });
    QStringList lines;
    // Each expiry deletes its row and re-pairs its title at once, so a copy freed here can already
    // go to the next waiting pupil before the next expired row is handled.
    for (const Expired& e : expired) {
        const QString pupil = pupilWithClass(e.idOsoby);
        eachRow(QStringLiteral("DELETE FROM rezervace WHERE ID_Rezervace = ?"), {e.idRezervace});
        const QList<Hold> held = holdFreeCopiesOf(e.title, holdDays);
        // copyNow tells the operator whether the freed copy went straight to the next pupil or can
        // be lent.
        lines << QStringLiteral("Rezervace titulu %1 pro %2 vypršela %3; %4.")
                     .arg(quoted(e.title.name), pupil, formatDate(e.lastDay), copyNow(e.idMedia, held, holdDays));
    }
    transaction.commit();
    return lines;
}

QList<Reservation> reservations()
{
    QList<Reservation> list;
    // row_number per title, in ID_Rezervace order, gives each reservation its place, holding rows
    // included. Three rows for one title get positions 1, 2 and 3.
    eachRow(QStringLiteral("SELECT ID_Rezervace, Nazev, Autor, ID_Osoby, Datum, ID_Media, Drzet_Do,"
                           " row_number() OVER (PARTITION BY Nazev, Autor ORDER BY ID_Rezervace)"
                           " FROM rezervace ORDER BY Nazev, Autor, ID_Rezervace"),
            {}, [&](const QVariantList& row) {
                Reservation r;
                r.idRezervace = row[0].toInt();
                // The author is added in parentheses only when it is not empty.
                r.title = row[1].toString() +
                          (row[2].toString().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(row[2].toString()));
                r.pupil = pupilWithClass(row[3].toInt());
                r.since = QDate::fromString(row[4].toString(), Qt::ISODate);
                // held stays empty for a reservation that is still waiting.
                if (!row[5].isNull())
                    r.held = QStringLiteral("kód %1 do %2")
                                 .arg(mediumCode(row[5].toInt()),
                                      formatDate(QDate::fromString(row[6].toString(), Qt::ISODate)));
                r.position = row[7].toInt();
                list << r;
            });
    return list;
}

QString cancelReservation(int32_t idRezervace, int holdDays)
{
    // Returns empty text when the row is gone or was only waiting. Otherwise it returns a sentence
    // about the copy it held, capitalised and ended with a period, e.g. "Výtisk (kód 5) lze
    // půjčovat."
    Transaction transaction;
    std::optional<Title> title;
    int32_t idMedia = 0;
    eachRow(QStringLiteral("SELECT Nazev, Autor, ifnull(ID_Media, 0) FROM rezervace WHERE ID_Rezervace = ?"),
            {idRezervace}, [&](const QVariantList& row) {
                title = Title{row[0].toString(), row[1].toString()};
                idMedia = row[2].toInt();
            });
    // This return leaves the transaction uncommitted, with nothing changed.
    if (!title) return {};
    eachRow(QStringLiteral("DELETE FROM rezervace WHERE ID_Rezervace = ?"), {idRezervace});
    const QList<Hold> held = holdFreeCopiesOf(*title, holdDays);
    transaction.commit();
    // The text is built after the commit; it only reads copy codes and pupils.
    if (idMedia == 0) return {};
    const QString now = copyNow(idMedia, held, holdDays);
    return now.left(1).toUpper() + now.mid(1) + QLatin1Char('.');
}

// Changes nothing. It lists one line per reservation of the pupil, in queue order, for the
// operator to see before the pupil is removed.
QStringList reservationsEndedByRemovingPupil(int32_t idOsoby)
{
    QStringList lines;
    eachRow(QStringLiteral("SELECT Nazev FROM rezervace WHERE ID_Osoby = ? ORDER BY ID_Rezervace"), {idOsoby},
            [&](const QVariantList& row) {
                lines << QStringLiteral("Rezervace titulu %1 pro %2 bude zrušena.")
                             .arg(quoted(row[0].toString()), pupilWithClass(idOsoby));
            });
    return lines;
}

// The count includes the copy being removed, so copies <= 1 means no other copy exists and every
// reservation of the title is reported as cancelled. With more copies, only the reservation
// holding this copy is reported.
QStringList reservationsEndedByRemovingMedium(int32_t idMedia)
{
    const std::optional<Title> title = titleOf(idMedia);
    if (!title) return {};
    int copies = 0;
    eachRow(QStringLiteral("SELECT count(*) FROM media WHERE ") + kSameTitle, values(*title),
            [&](const QVariantList& row) { copies = row[0].toInt(); });
    QStringList lines;
    eachRow(QStringLiteral("SELECT ID_Osoby, ifnull(ID_Media, 0) FROM rezervace WHERE Nazev = ? AND Autor = ?"
                           " ORDER BY ID_Rezervace"),
            values(*title), [&](const QVariantList& row) {
                const QString pupil = pupilWithClass(row[0].toInt());
                if (copies <= 1)
                    lines << QStringLiteral("Rezervace titulu %1 pro %2 bude zrušena (jiný výtisk titulu není).")
                                 .arg(quoted(title->name), pupil);
                else if (row[1].toInt() == idMedia)
                    lines << QStringLiteral("Výtisk je odložen pro %1; rezervace počká na jiný výtisk.").arg(pupil);
            });
    return lines;
}

// Wraps the pairing in its own transaction; holdFreeCopiesWithin opens none.
void holdFreeCopies(int holdDays)
{
    Transaction transaction;
    holdFreeCopiesWithin(holdDays);
    transaction.commit();
}

// Only titles with at least one waiting row are paired, and DISTINCT runs each title once.
void holdFreeCopiesWithin(int holdDays)
{
    QList<Title> titles;
    eachRow(QStringLiteral("SELECT DISTINCT Nazev, Autor FROM rezervace WHERE ID_Media IS NULL"), {},
            [&](const QVariantList& row) {
                titles << Title{row[0].toString(), row[1].toString()};
            });
    for (const Title& t : titles)
        holdFreeCopiesOf(t, holdDays);
}

// Lists holds not yet notified, still within their last day, whose pupil has a non-empty address.
// The mail reuses Reminder with kind None.
QList<ReadyNotice> readyNoticesDue()
{
    QList<ReadyNotice> notices;
    eachRow(QStringLiteral("SELECT rezervace.ID_Rezervace, rezervace.ID_Media, rezervace.Drzet_Do, zakaznici.Email,"
                           " ifnull(zakaznici.SMTP, ''), media.Nazev, ifnull(media.Autor, ''), ifnull(media.Kod, '')"
                           " FROM rezervace JOIN zakaznici ON zakaznici.ID_Osoby = rezervace.ID_Osoby"
                           " JOIN media ON media.ID_Media = rezervace.ID_Media"
                           " WHERE rezervace.Oznameno IS NULL AND rezervace.Drzet_Do >= ?"
                           " AND ifnull(zakaznici.Email, '') <> '' ORDER BY rezervace.ID_Rezervace"),
            {today()}, [&](const QVariantList& row) {
                const QDate lastDay = QDate::fromString(row[2].toString(), Qt::ISODate);
                ReadyNotice n;
                n.idRezervace = row[0].toInt();
                n.mail = {ReminderKind::None, row[3].toString(), readyNoticeSubject(row[5].toString()),
                          readyNoticeBody(row[5].toString(), row[6].toString(), row[7].toString(), lastDay)};
                // Trimmed; empty when the pupil has no server of his own.
                n.ownServer = row[4].toString().trimmed();
                // The key joins reservation, copy and last day, e.g. rezervace.12.5.<ISO day>. A
                // later hold of the same reservation on another copy or day gets a new key, and so
                // a new message identifier.
                n.holdKey = QStringLiteral("rezervace.%1.%2.%3")
                                .arg(n.idRezervace)
                                .arg(row[1].toInt())
                                .arg(isoDate(lastDay))
                                .toUtf8();
                notices << n;
            });
    return notices;
}

QString readyNoticeSubject(const QString& nazev)
{
    return QStringLiteral("Rezervace je připravena: ") + nazev;
}

QString readyNoticeBody(const QString& nazev, const QString& autor, const QString& kod, const QDate& lastDay)
{
    // The author phrase is left out when the author is blank.
    const QString byAuthor = autor.trimmed().isEmpty() ? QString() : QStringLiteral(" od autora ") + autor.trimmed();
    return QStringLiteral("Dobrý den! Titul „%1“%2, který jste si rezervovali, je pro vás připraven v knihovně"
                          " (výtisk s kódem %3). Držíme ho pro vás do %4 včetně, potom ho dostane další zájemce."
                          " Knihovna Lendora")
        .arg(nazev, byAuthor, kod, formatDate(lastDay));
}

QByteArray readyNoticeMessageId(const QByteArray& holdKey, const QString& from)
{
    return messageIdFor(QString::fromUtf8(holdKey), from);
}

void recordReadyNoticeSent(int32_t idRezervace, const QDate& day)
{
    // Sets Oznameno only while it is null, so a second call keeps the first day.
    eachRow(QStringLiteral("UPDATE rezervace SET Oznameno = ? WHERE ID_Rezervace = ? AND Oznameno IS NULL"),
            {day, idRezervace});
}

void forgetReadyNotice(int32_t idRezervace, const QDate& day)
{
    // Clears Oznameno only when it still holds that day, so a record of any other day stays.
    eachRow(QStringLiteral("UPDATE rezervace SET Oznameno = NULL WHERE ID_Rezervace = ? AND Oznameno = ?"),
            {idRezervace, day});
}
