/*
 * Runs stock revisions on three tables: revize holds each revision's first and closing day,
 * revize_media the expected media frozen at its start (with a lent flag and kind), and
 * revize_skeny every scan with its key and, when unexpected, a reason. startRevision creates the
 * open revision that scanInRevision, revisionState and missingMedia then take. The last three
 * share kFound, which counts an expected medium as found when it was scanned or has a loan or
 * return date in historie between the revision's first and last day. discardMissing passes
 * missingMedia's list on to discardMedia.
 */
#include "data/school/revision.h"

#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/base/stock_words.h"
#include "data/db/query.h"
#include "data/lending/codes.h"
#include "data/school/stock.h"

#include <map>

namespace {

// Stored as Druh in revize_media for media whose Druh is null or empty, through
// coalesce(nullif(Druh, ''), ?) in startRevision.
const QString kNoKind = QStringLiteral("neuvedeno");

// The days a revision covers, as SQL compares them: from its first day to its closing (an open one has no end).
QString firstDay(const Revision& r)
{
    return isoDate(r.started);
}
QString lastDay(const Revision& r)
{
    // An open revision gets a far end day so that BETWEEN takes in every day from its start; the
    // ISO text compares in date order.
    return r.closed.isValid() ? isoDate(r.closed) : QStringLiteral("9999-12-31");
}

// The condition is spliced into the SQL as text, and callers pass only fixed conditions. A null
// Uzavreno becomes an invalid QDate, which marks the revision open.
std::vector<Revision> revisions(const QString& where)
{
    std::vector<Revision> list;
    eachRow(QStringLiteral("SELECT ID_Revize, Zahajeno, Uzavreno FROM revize WHERE ") + where +
                QStringLiteral(" ORDER BY ID_Revize DESC"),
            {}, [&](const QVariantList& row) {
                list.push_back({row[0].toLongLong(), fromIsoDate(row[1].toString()),
                                row[2].isNull() ? QDate() : fromIsoDate(row[2].toString())});
            });
    return list;
}

// Whether an expected medium (revize_media as r) was found: scanned, or lent or returned at the desk during the
// revision. Its values: the revision's key, then its first and last day twice.
const QString kFound =
    QStringLiteral("(r.ID_Media IN (SELECT ID_Media FROM revize_skeny WHERE ID_Revize = ? AND ID_Media IS NOT NULL)"
                   " OR r.ID_Media IN (SELECT ID_Media FROM historie WHERE Datum_Pujc BETWEEN ? AND ?"
                   " UNION SELECT ID_Media FROM historie WHERE Datum_Vrac BETWEEN ? AND ?))");
// The order follows kFound's placeholders: the key, then the first and last day twice.
QVariantList foundValues(const Revision& r)
{
    return {r.id, firstDay(r), lastDay(r), firstDay(r), lastDay(r)};
}

// Takes the first column of the rows read (the last row wins); false when the query gives no row.
bool scalarTrue(const QString& sql, const QVariantList& values)
{
    bool yes = false;
    eachRow(sql, values, [&](const QVariantList& row) { yes = row[0].toInt() != 0; });
    return yes;
}

// Why a scanned medium that the revision did not expect was not expected, by its status now.
QString reasonOfStatus(const QString& status)
{
    if (stav::isOpenLoan(status)) return QStringLiteral("vedené jako vypůjčené");
    if (status == stav::Zniceno) return QStringLiteral("vedené jako zničené");
    if (status == stav::Vyrazeno) return QStringLiteral("vyřazené z fondu");
    return QStringLiteral("nebylo v seznamu při zahájení revize");
}

} // namespace

// Should more than one revision be open, the one with the highest ID_Revize is taken, the list
// being sorted downwards.
std::optional<Revision> openRevision()
{
    const std::vector<Revision> open = revisions(QStringLiteral("Uzavreno IS NULL"));
    if (open.empty()) return std::nullopt;
    return open.front();
}

std::vector<Revision> closedRevisions()
{
    return revisions(QStringLiteral("Uzavreno IS NOT NULL"));
}

Revision startRevision()
{
    Transaction transaction;
    if (const std::optional<Revision> open = openRevision()) return *open;
    eachRow(QStringLiteral("INSERT INTO revize (Zahajeno) VALUES (?)"), {isoDate(today())});
    // Reread rather than built by hand to get the new ID_Revize; the insert just made is the open
    // revision with the highest key.
    Revision r = *openRevision();
    // The media on the shelves now, and those lent now (by their status or by a loan still out) marked.
    eachRow(QStringLiteral("INSERT INTO revize_media (ID_Revize, ID_Media, Vypujceno, Druh) SELECT ?, ID_Media,"
                           " Stav IN (?, ?) OR EXISTS (SELECT 1 FROM historie WHERE historie.ID_Media = media.ID_Media"
                           " AND historie.Stav IN (?, ?)), coalesce(nullif(Druh, ''), ?) FROM media"
                           " WHERE Stav IS NULL OR Stav NOT IN (?, ?)"),
            {r.id, stav::Vypujceno, stav::Nevraceno, stav::Vypujceno, stav::Nevraceno, kNoKind, stav::Zniceno,
             stav::Vyrazeno});
    transaction.commit();
    return r;
}

void closeRevision(qint64 idRevize)
{
    // max on ISO text keeps the first day when today comes before it, so the revision never closes
    // before it began. Only an open revision is changed; closing a closed one writes nothing.
    eachRow(QStringLiteral("UPDATE revize SET Uzavreno = max(Zahajeno, ?) WHERE ID_Revize = ? AND Uzavreno IS NULL"),
            {isoDate(today()), idRevize});
}

RevisionScan scanInRevision(const Revision& revision, const QString& typed)
{
    RevisionScan out;
    const QString text = typed.trimmed();
    // Blank input returns Outcome::Empty and stores no scan.
    if (text.isEmpty()) return out;
    Transaction transaction;
    const Scan scan = readScan(text);
    out.code = scan.code;
    out.title = scan.name;
    // Repeats of an unexpected code are recognised by this key, not by the code as typed.
    const QString key = codeKey(scan.code);
    if (scan.kind == Scan::Kind::Medium) {
        out.idMedia = scan.id;
        QString status;
        std::optional<bool> lentAtStart; // none: not in the revision's list
        // The LEFT JOIN yields a row for any recorded medium; when it is not in the revision's
        // list, Vypujceno is null and lentAtStart stays empty.
        eachRow(QStringLiteral("SELECT revize_media.Druh, media.Stav, revize_media.Vypujceno FROM media LEFT JOIN"
                               " revize_media ON revize_media.ID_Revize = ? AND revize_media.ID_Media = media.ID_Media"
                               " WHERE media.ID_Media = ?"),
                {revision.id, scan.id}, [&](const QVariantList& row) {
                    out.kind = row[0].toString();
                    status = row[1].toString();
                    if (!row[2].isNull()) lentAtStart = row[2].toInt() != 0;
                });
        // The scan is stored only at the end, so the check sees earlier scans and desk traffic,
        // never the scan being made now.
        if (lentAtStart && !*lentAtStart) {
            const bool already = scalarTrue(
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM revize_skeny WHERE ID_Revize = ? AND ID_Media = ?)"
                               " OR EXISTS (SELECT 1 FROM historie WHERE ID_Media = ? AND (Datum_Pujc BETWEEN ? AND ?"
                               " OR Datum_Vrac BETWEEN ? AND ?))"),
                {revision.id, scan.id, scan.id, firstDay(revision), lastDay(revision), firstDay(revision),
                 lastDay(revision)});
            out.outcome = already ? RevisionScan::Outcome::FoundAlready : RevisionScan::Outcome::Found;
        } else if (lentAtStart && !stav::isOpenLoan(status) &&
                   scalarTrue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM historie WHERE ID_Media = ? AND"
                                             " Datum_Vrac BETWEEN ? AND ?)"),
                              {scan.id, firstDay(revision), lastDay(revision)})) {
            out.outcome = RevisionScan::Outcome::Returned;
        } else {
            // Also reached for a medium missing from the frozen list: one added since gets the
            // last reason of reasonOfStatus unless its status says otherwise.
            out.reason = reasonOfStatus(status);
        }
    } else if (scan.kind == Scan::Kind::Customer) {
        out.reason = QStringLiteral("průkaz žáka");
    } else if (scan.kind == Scan::Kind::Title) {
        out.reason = QStringLiteral("ISBN titulu, ne kód výtisku");
    } else if (scan.kind == Scan::Kind::Removed) {
        out.reason = QStringLiteral("médium smazané z evidence");
    } else {
        out.reason = QStringLiteral("neznámý kód");
    }
    // Checked before this scan is inserted: UnexpectedAgain when the same key already has a stored
    // reason in this revision, Unexpected on the first time.
    if (!out.reason.isEmpty())
        out.outcome = scalarTrue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM revize_skeny WHERE ID_Revize = ? AND"
                                                " Klic = ? AND Duvod IS NOT NULL)"),
                                 {revision.id, key})
                          ? RevisionScan::Outcome::UnexpectedAgain
                          : RevisionScan::Outcome::Unexpected;
    // Every scan is stored, repeats included. Duvod stays null for expected media, and
    // revisionState and the repeat check rely on that. ID_Media is set only for media.
    eachRow(QStringLiteral("INSERT INTO revize_skeny (ID_Revize, Datum, Kod, Klic, ID_Media, Nazev, Duvod)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {revision.id, isoDate(today()), out.code, key,
             scan.kind == Scan::Kind::Medium ? QVariant(scan.id) : QVariant(), out.title,
             out.reason.isEmpty() ? QVariant() : QVariant(out.reason)});
    transaction.commit();
    return out;
}

RevisionState revisionState(const Revision& revision)
{
    RevisionState state;
    std::map<QString, KindCount> kinds;
    QVariantList values = foundValues(revision);
    // The placeholders in SQL order: kFound's five inside the CASE, then the return range for lent
    // media, then the key in WHERE.
    values << firstDay(revision) << lastDay(revision) << revision.id;
    // Grouped by kind and lent flag; each CASE yields 0 or 1, so the sum counts found media, or
    // for lent ones those returned within the revision.
    eachRow(QStringLiteral("SELECT r.Druh, r.Vypujceno, count(*), sum(CASE WHEN r.Vypujceno = 0 THEN %1 ELSE"
                           " r.ID_Media IN (SELECT ID_Media FROM historie WHERE Datum_Vrac BETWEEN ? AND ?) END)"
                           " FROM revize_media r WHERE r.ID_Revize = ? GROUP BY 1, 2")
                .arg(kFound),
            values, [&](const QVariantList& row) {
                // Media lent at the start go only into lentAtStart and returnedSince, never into
                // the per-kind counts or the total.
                if (row[1].toInt() != 0) {
                    state.lentAtStart += row[2].toLongLong();
                    state.returnedSince += row[3].toLongLong();
                    return;
                }
                // std::map keeps the kinds sorted by name, which gives the order of state.kinds.
                KindCount& k = kinds[row[0].toString()];
                k.kind = row[0].toString();
                k.expected += row[2].toLongLong();
                k.found += row[3].toLongLong();
            });
    state.total.kind = QStringLiteral("Celkem");
    for (const auto& [name, k] : kinds) {
        state.kinds.push_back(k);
        state.total.expected += k.expected;
        state.total.found += k.found;
    }
    // Keeps only the earliest scan of each key that has a reason, so each unexpected code appears
    // once, dated by its first scan.
    eachRow(QStringLiteral("SELECT s.Kod, s.Nazev, s.Duvod, s.Datum FROM revize_skeny s WHERE s.ID_Revize = ? AND"
                           " s.Duvod IS NOT NULL AND NOT EXISTS (SELECT 1 FROM revize_skeny e WHERE e.ID_Revize ="
                           " s.ID_Revize AND e.Klic = s.Klic AND e.Duvod IS NOT NULL AND e.ID_Skenu < s.ID_Skenu)"
                           " ORDER BY s.ID_Skenu"),
            {revision.id}, [&](const QVariantList& row) {
                state.unexpected.push_back(
                    {row[0].toString(), row[1].toString(), row[2].toString(), fromIsoDate(row[3].toString())});
            });
    return state;
}

std::vector<MissingMedium> missingMedia(const Revision& revision)
{
    std::vector<MissingMedium> list;
    // The key comes first because the WHERE placeholder precedes the kFound condition.
    QVariantList values{revision.id};
    values << foundValues(revision);
    eachRow(QStringLiteral("SELECT r.ID_Media, m.Kod, m.Autor, m.Nazev, r.Druh, m.Stav,"
                           " m.Cena, m.ID_Media IS NULL FROM revize_media r LEFT JOIN media m ON m.ID_Media ="
                           " r.ID_Media WHERE r.ID_Revize = ? AND r.Vypujceno = 0 AND NOT %1"
                           " ORDER BY m.Nazev, r.ID_Media")
                .arg(kFound),
            values, [&](const QVariantList& row) {
                // With the LEFT JOIN, a medium deleted since the start has no media row; it is
                // flagged removed, gets a fixed title, and its other fields come out empty or
                // zero.
                const bool removed = row[7].toInt() != 0;
                list.push_back({row[0].toInt(), row[1].toString(), row[2].toString(),
                                removed ? QStringLiteral("(smazáno z evidence)") : row[3].toString(), row[4].toString(),
                                row[5].toString(), row[6].toDouble(), removed});
            });
    return list;
}

std::optional<QString> discardMissing(const Revision& revision, int64_t& count)
{
    std::vector<Discarding> lost;
    // Deleted media and those already discarded are left out, so only media still on record are
    // discarded.
    for (const MissingMedium& m : missingMedia(revision))
        if (!m.removed && m.status != stav::Vyrazeno)
            lost.push_back({.idMedia = m.idMedia, .date = today(), .reason = fond::Ztrata, .note = {}});
    count = 0;
    // On a refusal nothing is discarded and count stays 0.
    if (std::optional<QString> refused = discardMedia(lost)) return refused;
    count = static_cast<int64_t>(lost.size());
    return std::nullopt;
}
