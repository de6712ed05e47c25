#include "data/lending/circulation.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/db/search_index.h"
#include "data/lending/accrual.h"
#include "data/lending/payments.h"
#include "data/lending/reservations.h"
#include "data/lending/return_fines.h"

namespace {

// The medium's new status reaches the lists' index in the same transaction: one write, and the list read
// after it needs no write of its own.
void indexMediaWritten()
{
    if (searchIndexesInUse()) refreshSearchIndex(kMediaIndex);
}

// What keeps the customer from borrowing now, read inside the lend's transaction; none when nothing does.
std::optional<QString> customerChanged(Query& q, const Lend& lend)
{
    q.setInt(QStringLiteral("ParIdOsoby"), lend.idOsoby);
    const std::optional<int32_t> debt =
        q.readInteger({QStringLiteral("SELECT Dluhy FROM zakaznici"), QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
    if (!debt) return QStringLiteral("Zákazník \"%1\" už v databázi není.").arg(lend.customerName);
    if (*debt > 0)
        return QStringLiteral("Zákazník \"%1\" má nesplacené dluhy (%2 Kč).").arg(lend.customerName).arg(*debt);
    return std::nullopt;
}

// Why the medium could not be marked lent: it is gone, or no longer available.
QString mediumChanged(Query& q, const Lend& lend)
{
    q.setInt(QStringLiteral("ParIdMedia"), lend.idMedia);
    const std::optional<QString> status =
        q.readText({QStringLiteral("SELECT Stav FROM media"), QStringLiteral("WHERE ID_Media = :ParIdMedia")});
    if (!status) return QStringLiteral("Médium \"%1\" už v databázi není.").arg(lend.title);
    return QStringLiteral("Médium \"%1\" už není k dispozici (stav \"%2\").").arg(lend.title, *status);
}

// The customer's debt as stored, which the return raises (the return dialog's QrUpravy2NactiDluhy).
int32_t readDebt(Query& q, int32_t idOsoby)
{
    q.setInt(QStringLiteral("ParIdOsoby"), idOsoby);
    // Read as text: an empty debt is refused as the conversion refuses it, not taken for 0.
    return toInt(
        q.readText({QStringLiteral("SELECT dluhy FROM zakaznici"), QStringLiteral("WHERE Id_Osoby = :ParIdOsoby")})
            .value_or(QString()));
}

// The loan being returned, with the columns of the table that the join adds: its medium's or its customer's.
void openLoan(Query& q, int32_t idVypujcky, const QString& joinedColumns, const QString& join)
{
    q.close();
    q.setSql({QStringLiteral("SELECT historie.ID_Vypujcky, historie.Datum_Pujc, historie.Datum_Vrac,"
                             " historie.Ma_Vratit, historie.ID_Media, historie.ID_Osoby, %1, historie.Stav,"
                             " historie.Pokuta")
                  .arg(joinedColumns),
              QStringLiteral("FROM historie ") + join, QStringLiteral("WHERE historie.Id_vypujcky = :ParIdVypujcky")});
    q.setInt(QStringLiteral("ParIdVypujcky"), idVypujcky);
    q.open();
}

} // namespace

void writeDebt(Query& q, int32_t idOsoby, int32_t debt)
{
    q.close();
    q.setSql(
        {QStringLiteral("UPDATE zakaznici SET dluhy = :ParDluhy"), QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
    q.setInt(QStringLiteral("ParDluhy"), debt);
    q.setInt(QStringLiteral("ParIdOsoby"), idOsoby);
    q.exec();
}

std::optional<QString> lendMedium(Query& q, const Lend& lend)
{
    // The loan and the medium's status are written together or not at all, and only while the customer and the
    // medium are still as the lists showed them.
    Transaction transaction;
    std::optional<QString> refusal = customerChanged(q, lend);
    if (!refusal) refusal = heldForAnother(lend.idMedia, lend.idOsoby);
    if (!refusal) {
        q.setSql({QStringLiteral("UPDATE media SET Stav = :ParVypujceno"),
                  QStringLiteral("WHERE ID_Media = :ParIdMedia AND Stav = :ParNepujceno")});
        q.setText(QStringLiteral("ParVypujceno"), stav::Vypujceno);
        q.setText(QStringLiteral("ParNepujceno"), stav::Nepujceno);
        q.setInt(QStringLiteral("ParIdMedia"), lend.idMedia);
        if (q.exec() != 1) refusal = mediumChanged(q, lend);
    }
    if (refusal) {
        transaction.rollback();
        return refusal;
    }
    // The class he is in now goes with the loan, for the statistics of later years.
    q.setSql({QStringLiteral("INSERT INTO historie (Datum_Pujc, Ma_Vratit, ID_Media, ID_Osoby, Stav, Trida_Pujc)"),
              QStringLiteral("SELECT :ParDatumPujc, :ParMaVratit, :ParIdMedia, :ParIdOsoby, :ParVypujceno, Trida"),
              QStringLiteral("FROM zakaznici WHERE ID_Osoby = :ParIdOsoby")});
    q.setDate(QStringLiteral("ParDatumPujc"), today());
    q.setDate(QStringLiteral("ParMaVratit"), lend.due);
    q.setInt(QStringLiteral("ParIdOsoby"), lend.idOsoby);
    q.exec();
    reservationEndedByLend(lend.idOsoby, lend.idMedia, lend.holdDays);
    indexMediaWritten();
    transaction.commit();
    return std::nullopt;
}

namespace {

// The medium with its open loan and borrower, for the media that the condition selects (with its values).
QList<MediumNow> mediaNow(const QString& condition, const QVariantList& values)
{
    QList<MediumNow> found;
    eachRow(QStringLiteral("SELECT media.Nazev, media.Stav, historie.ID_Vypujcky, historie.ID_Osoby,"
                           " zakaznici.Prijmeni, zakaznici.Jmeno, zakaznici.Trida, historie.Ma_Vratit,"
                           " media.ID_Media, media.Kod"
                           " FROM media LEFT JOIN historie ON historie.ID_Media = media.ID_Media"
                           " AND historie.Stav IN (?, ?)"
                           " LEFT JOIN zakaznici ON zakaznici.ID_Osoby = historie.ID_Osoby WHERE ") +
                condition + QStringLiteral(" ORDER BY historie.ID_Vypujcky"),
            QVariantList{stav::Vypujceno, stav::Nevraceno} + values, [&](const QVariantList& row) {
                MediumNow m;
                m.exists = true;
                m.title = row[0].toString();
                m.status = row[1].toString();
                m.idVypujcky = row[2].toInt();
                m.idOsoby = row[3].toInt();
                const QString klass = row[6].toString();
                m.borrower = (row[4].toString() + QLatin1Char(' ') + row[5].toString()).trimmed() +
                             (klass.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(klass));
                m.due = row[7].isNull() ? QDate() : QDate::fromString(row[7].toString(), Qt::ISODate);
                m.idMedia = row[8].toInt();
                m.code = row[9].toString();
                found << m;
            });
    return found;
}

} // namespace

MediumNow mediumNow(int32_t idMedia)
{
    const QList<MediumNow> found = mediaNow(QStringLiteral("media.ID_Media = ?"), {idMedia});
    return found.value(0);
}

QList<MediumNow> openLoansOfTitle(const QString& isbn)
{
    QList<MediumNow> loans;
    for (const MediumNow& m : mediaNow(QStringLiteral("media.ISBN = ?"), {isbn}))
        if (m.idVypujcky != 0) loans << m;
    return loans;
}

std::optional<QString> returnLoan(Query& qrUpravit, Query& qrUpravy, Query& qrUpravy2, const LoanToReturn& loan,
                                  const QString& condition, const QString& damageFine, QString* reservedFor)
{
    // The debt, the loan and the medium are written together or not at all: a failure leaves everything as it
    // was, so a retry cannot charge the customer twice.
    Transaction transaction;
    openLoan(qrUpravit, loan.idVypujcky, QStringLiteral("media.ID_media, media.cena"),
             QStringLiteral("LEFT JOIN media ON historie.ID_Media = media.ID_Media"));
    openLoan(qrUpravy, loan.idVypujcky, QStringLiteral("zakaznici.ID_Osoby, zakaznici.dluhy"),
             QStringLiteral("LEFT JOIN zakaznici ON historie.ID_osoby = zakaznici.ID_osoby"));
    // The loan must still be out.
    if (qrUpravy.isEmpty() || !stav::isOpenLoan(qrUpravy.text(QStringLiteral("Stav")))) {
        const QString refusal = qrUpravy.isEmpty()
                                    ? QStringLiteral("Výpůjčka média \"%1\" už v databázi není.").arg(loan.title)
                                    : QStringLiteral("Výpůjčka média \"%1\" už byla vrácena (stav \"%2\").")
                                          .arg(loan.title, qrUpravy.text(QStringLiteral("Stav")));
        qrUpravit.close();
        qrUpravy.close();
        transaction.rollback();
        return refusal;
    }
    const int32_t idOsoby = qrUpravy.integer(QStringLiteral("ID_Osoby"));

    const QDate due = parseDate(qrUpravy.text(QStringLiteral("Ma_Vratit")));
    const int64_t late = lateDays(due, today());
    // The late days that the starts have not charged: none, unless the desk has stayed open past midnight.
    const QDate chargedThrough = readChargedThrough(qrUpravy2);
    const int64_t uncharged = chargedThrough.isValid() ? accrualDays(due, today(), chargedThrough) : 0;
    const ReturnOutcome outcome =
        returnOutcome(condition, late, loan.increment, damageFine, qrUpravit.text(QStringLiteral("cena")), uncharged);
    if (outcome.chargesDebt)
        writeDebt(qrUpravy2, idOsoby,
                  raisedDebt(readDebt(qrUpravy2, idOsoby), outcome.debtIncrease + outcome.unchargedLateness));

    qrUpravy2.close();
    qrUpravy2.setSql(
        {QStringLiteral("UPDATE historie SET Datum_Vrac = :ParDatumVrac, Stav = :ParStav, Pokuta = :ParPokuta"),
         QStringLiteral("WHERE ID_vypujcky = :ParIdVypujcky")});
    qrUpravy2.setDate(QStringLiteral("ParDatumVrac"), loan.returned);
    qrUpravy2.setText(QStringLiteral("ParStav"), outcome.status);
    qrUpravy2.setInt64(QStringLiteral("ParPokuta"), outcome.fine);
    qrUpravy2.setInt(QStringLiteral("ParIdVypujcky"), qrUpravy.integer(QStringLiteral("ID_Vypujcky")));
    qrUpravy2.exec();
    qrUpravy2.setSql(
        {QStringLiteral("UPDATE media SET Stav = :ParStav"), QStringLiteral("WHERE ID_MEDIA = :ParIdMedia")});
    qrUpravy2.setText(QStringLiteral("ParStav"), outcome.destroyed ? stav::Zniceno : stav::Nepujceno);
    qrUpravy2.setInt(QStringLiteral("ParIdMedia"), qrUpravit.integer(QStringLiteral("ID_Media")));
    qrUpravy2.exec();
    const std::optional<QString> held =
        outcome.destroyed ? std::nullopt
                          : holdReturnedCopy(qrUpravit.integer(QStringLiteral("ID_Media")), loan.holdDays);
    indexMediaWritten();
    transaction.commit();
    if (reservedFor) *reservedFor = held.value_or(QString());
    qrUpravit.close();
    qrUpravy.close();
    return std::nullopt;
}

void payWholeDebt(Query& q, int32_t idOsoby)
{
    // The debt is cleared and booked as paid together, or not at all.
    Transaction transaction;
    q.close();
    q.setSql(
        {QStringLiteral("SELECT dluhy, dluhy_zapl FROM zakaznici"), QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
    q.setInt(QStringLiteral("ParIdOsoby"), idOsoby);
    q.open();
    // The debt as it is now, not as a list showed it, is the amount paid.
    const int32_t current = q.integer(QStringLiteral("Dluhy"));
    const int32_t paid = q.integer(QStringLiteral("Dluhy_zapl"));
    q.close();

    writeDebt(q, idOsoby, 0);
    q.setSql({QStringLiteral("UPDATE zakaznici SET dluhy_zapl = :ParDluhyZapl"),
              QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
    q.setInt(QStringLiteral("ParDluhyZapl"),
             static_cast<int32_t>(static_cast<uint32_t>(paid) + static_cast<uint32_t>(current)));
    q.exec();
    recordPayment(idOsoby, current);
    transaction.commit();
}
