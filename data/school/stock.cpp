/*
 * Records the discarding of media and reads the accession and withdrawal registers over a date
 * range. discardMedia runs discardWithin for each item inside one transaction and undoes
 * everything on the first refusal, returning that refusal's message. discardMedium is the one-item
 * case. Two small lookups count the media with no acquisition day and find the medium of a loan.
 */
#include "data/school/stock.h"

#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"

namespace {

// The discarding of one medium within the caller's transaction; nothing is written when it is refused.
std::optional<QString> discardWithin(const Discarding& d)
{
    // The checks run before anything is written, so a refusal leaves this medium untouched.
    if (!fond::discardReasons().contains(d.reason))
        return QStringLiteral("Důvod vyřazení musí být jeden z důvodů, které dovoluje zákon.");
    const QString note = d.note.trimmed();
    // The note is trimmed first, so a note of spaces counts as empty for the "other reason" rule.
    if (d.reason == fond::JinyDuvod && note.isEmpty())
        return QStringLiteral("U jiného důvodu vyřazení napište do poznámky, o jaký důvod jde.");
    if (!d.date.isValid()) return QStringLiteral("Zadejte datum vyřazení.");
    if (d.date > today()) return QStringLiteral("Datum vyřazení nesmí být pozdější než dnešní den.");
    std::optional<QString> status;
    bool openLoan = false;
    // One statement reads both the medium's status and whether its history still has an open loan,
    // either lent or not returned.
    eachRow(QStringLiteral("SELECT Stav, EXISTS (SELECT 1 FROM historie WHERE historie.ID_Media = media.ID_Media"
                           " AND historie.Stav IN (?, ?)) FROM media WHERE ID_Media = ?"),
            {stav::Vypujceno, stav::Nevraceno, d.idMedia}, [&](const QVariantList& row) {
                status = row[0].toString();
                openLoan = row[1].toInt() != 0;
            });
    // No row means the callback never ran, so status stays empty.
    if (!status) return QStringLiteral("Médium už v databázi není.");
    if (*status == stav::Vyrazeno) return QStringLiteral("Médium už je vyřazené.");
    // Either sign of a loan refuses the discard: the medium's own status, or an open record in
    // historie.
    if (*status == stav::Vypujceno || openLoan)
        return QStringLiteral("Médium je vypůjčené: vyřadit ho lze až po jeho vrácení.");
    // A blank note is stored as NULL.
    eachRow(QStringLiteral("INSERT INTO ubytky (ID_Media, Vyrazeno, Duvod, Poznamka) VALUES (?, ?, ?, ?)"),
            {d.idMedia, isoDate(d.date), d.reason, note.isEmpty() ? QVariant() : QVariant(note)});
    eachRow(QStringLiteral("UPDATE media SET Stav = ? WHERE ID_Media = ?"), {stav::Vyrazeno, d.idMedia});
    return std::nullopt;
}

} // namespace

std::optional<QString> discardMedium(const Discarding& d)
{
    return discardMedia({d});
}

std::optional<QString> discardMedia(const std::vector<Discarding>& all)
{
    Transaction transaction;
    for (const Discarding& d : all)
        if (std::optional<QString> refused = discardWithin(d)) {
            // The rollback also undoes the media already discarded earlier in the list. An empty
            // list commits nothing and returns no refusal.
            transaction.rollback();
            return refused;
        }
    transaction.commit();
    return std::nullopt;
}

std::vector<AccessionLine> accessionRegister(const QDate& from, const QDate& to)
{
    std::vector<AccessionLine> lines;
    eachRow(QStringLiteral("SELECT Kod, Ziskano, Nabyti, Autor, Nazev, Vydal, Rok_Vydani, Cena FROM media"
                           " WHERE Ziskano BETWEEN ? AND ? ORDER BY Ziskano, ID_Media"),
            {isoDate(from), isoDate(to)}, [&](const QVariantList& row) {
                const QString way = row[2].toString();
                // An empty acquisition way is shown as fond::Neuvedeno.
                lines.push_back({row[0].toString(), fromIsoDate(row[1].toString()),
                                 way.isEmpty() ? fond::Neuvedeno : way, row[3].toString(), row[4].toString(),
                                 row[5].toString(), row[6].toString(), row[7].toDouble()});
            });
    return lines;
}

std::vector<WithdrawalLine> withdrawalRegister(const QDate& from, const QDate& to)
{
    std::vector<WithdrawalLine> lines;
    eachRow(QStringLiteral("SELECT ubytky.Cislo, ubytky.Vyrazeno, ubytky.Duvod, ubytky.Poznamka, media.Kod,"
                           " media.Autor, media.Nazev, media.Cena FROM ubytky JOIN media USING (ID_Media)"
                           " WHERE ubytky.Vyrazeno BETWEEN ? AND ? ORDER BY ubytky.Cislo"),
            {isoDate(from), isoDate(to)}, [&](const QVariantList& row) {
                const QString note = row[3].toString();
                // A note is appended to the reason as "reason: note".
                lines.push_back({row[0].toLongLong(), fromIsoDate(row[1].toString()),
                                 note.isEmpty() ? row[2].toString() : row[2].toString() + QStringLiteral(": ") + note,
                                 row[4].toString(), row[5].toString(), row[6].toString(), row[7].toDouble()});
            });
    return lines;
}

int64_t mediaWithoutAcquisitionDay()
{
    int64_t count = 0;
    eachRow(QStringLiteral("SELECT count(*) FROM media WHERE Ziskano IS NULL"), {},
            [&](const QVariantList& row) { count = row[0].toLongLong(); });
    return count;
}

int32_t mediumOfLoan(int32_t idVypujcky)
{
    int32_t id = 0;
    // A loan that does not exist leaves the id at 0.
    eachRow(QStringLiteral("SELECT ID_Media FROM historie WHERE ID_Vypujcky = ?"), {idVypujcky},
            [&](const QVariantList& row) { id = row[0].toInt(); });
    return id;
}
