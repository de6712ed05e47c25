/*
 * Maps typed or scanned text to a pupil, a medium, a title by ISBN or a removed medium. Every code
 * lookup compares codeKey of the text with upper(ltrim(Kod, '0')) in SQL, so codeKey must give
 * exactly what that expression gives. readScan tries the trimmed text and, when it differs, its
 * Czech-layout remapping in three rounds: a pupil or medium, then an ISBN title, then a removed
 * medium. codeTakenBy reuses the same holder lookup to tell whether a row may take a code.
 */
#include "data/lending/codes.h"

#include "data/base/isbn.h"
#include "data/base/status_words.h"
#include "data/db/query.h"

#include <optional>

// Only leading '0' characters are stripped, not spaces. "0457" and "457" both become "457", and
// "000" becomes empty.
QString codeKey(const QString& code)
{
    QString key = code;
    qsizetype zeros = 0;
    while (zeros < key.size() && key[zeros] == QLatin1Char('0'))
        ++zeros;
    key.remove(0, zeros);
    // SQL's upper() folds the ASCII letters only.
    for (QChar& c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

QString fromCzechLayout(const QString& typed)
{
    // What the Czech layout gives for the keys 1, 2, ... 9, 0.
    static const QString digitRow = QStringLiteral("+ěščřžýáíé");
    QString text = typed;
    for (QChar& c : text) {
        // The character at index k of digitRow becomes the digit (k + 1) % 10. The one at index 0
        // becomes '1', and the one at index 9 becomes '0'.
        if (const qsizetype key = digitRow.indexOf(c); key >= 0)
            c = QLatin1Char(static_cast<char>('0' + (key + 1) % 10));
        else if (c == QLatin1Char('y') || c == QLatin1Char('z'))
            c = QLatin1Char(c == QLatin1Char('y') ? 'z' : 'y');
        else if (c == QLatin1Char('Y') || c == QLatin1Char('Z'))
            c = QLatin1Char(c == QLatin1Char('Y') ? 'Z' : 'Y');
    }
    return text;
}

namespace {

QString pupilName(const QVariant& surname, const QVariant& name, const QVariant& klass)
{
    // The class goes in parentheses only when it is not empty. trimmed() drops the edge space that
    // a missing surname or name would leave.
    QString text = surname.toString() + QLatin1Char(' ') + name.toString();
    if (!klass.toString().isEmpty()) text += QStringLiteral(" (%1)").arg(klass.toString());
    return text.trimmed();
}

// The pupil, then the medium, whose code has the key; through the index of each table.
CodeHolder holderOfKey(const QString& key)
{
    CodeHolder holder;
    // The callback runs for each row, so if several pupils share the key, the last row read wins.
    eachRow(
        QStringLiteral("SELECT ID_Osoby, Kod, Prijmeni, Jmeno, Trida FROM zakaznici"
                       " WHERE upper(ltrim(Kod, '0')) = ?"),
        {key}, [&](const QVariantList& row) {
            holder = {CodeHolder::Kind::Customer, row[0].toInt(), row[1].toString(), pupilName(row[2], row[3], row[4])};
        });
    // Pupils take precedence: media are searched only when no pupil has the key.
    if (holder.kind != CodeHolder::Kind::None) return holder;
    eachRow(QStringLiteral("SELECT ID_Media, Kod, Nazev FROM media WHERE upper(ltrim(Kod, '0')) = ?"), {key},
            [&](const QVariantList& row) {
                holder = {CodeHolder::Kind::Medium, row[0].toInt(), row[1].toString(), row[2].toString()};
            });
    return holder;
}

// The medium removed last whose code had the key.
std::optional<Scan> removedWithKey(const QString& key)
{
    std::optional<Scan> found;
    // Ordering by rowid descending with LIMIT 1 picks the removed row with the highest rowid among
    // those with the key.
    eachRow(QStringLiteral("SELECT ID_Media, Kod, Nazev FROM media_vyrazena WHERE upper(ltrim(Kod, '0')) = ?"
                           " ORDER BY rowid DESC LIMIT 1"),
            {key}, [&](const QVariantList& row) {
                found = Scan{Scan::Kind::Removed, row[0].toInt(), row[1].toString(), row[2].toString(), {}};
            });
    return found;
}

// A title of the stock by its ISBN: the 13 digits and the title of its first copy.
std::optional<Scan> titleWithIsbn(const QString& typed)
{
    // Text that isbn13 rejects skips the query. Only an ISBN with at least one copy in media
    // yields a Scan, and its id is 0.
    const std::optional<QString> isbn = isbn13(typed);
    if (!isbn) return std::nullopt;
    std::optional<Scan> found;
    eachRow(QStringLiteral("SELECT Nazev FROM media WHERE ISBN = ? ORDER BY ID_Media LIMIT 1"), {*isbn},
            [&](const QVariantList& row) {
                found = Scan{Scan::Kind::Title, 0, *isbn, row[0].toString(), {}};
            });
    return found;
}

} // namespace

CodeHolder codeHolder(const QString& code)
{
    return holderOfKey(codeKey(code.trimmed()));
}

QString codeTakenBy(const QString& code, CodeHolder::Kind self, int32_t selfId)
{
    const CodeHolder holder = codeHolder(code);
    // A code held by the asking row itself counts as free, so a row being edited keeps its own
    // code.
    if (holder.kind == CodeHolder::Kind::None || (holder.kind == self && holder.id == selfId)) return {};
    if (holder.kind == CodeHolder::Kind::Customer)
        return QStringLiteral("Kód %1 už má žák %2.").arg(holder.code, holder.name);
    return QStringLiteral("Kód %1 už má médium \"%2\" (ID %3).").arg(holder.code, holder.name).arg(holder.id);
}

Scan readScan(const QString& typed)
{
    const QString text = typed.trimmed();
    const QString mapped = fromCzechLayout(text);
    // When the remapping changes nothing, the text is tried only once per round.
    const QStringList readings = mapped == text ? QStringList{text} : QStringList{text, mapped};
    Scan scan{Scan::Kind::Unknown, 0, text, {}, text};
    // Every hit reports the text as typed, whichever reading matched.
    const auto found = [&](Scan s) {
        s.typed = text;
        return s;
    };
    // Empty text returns Unknown without any query.
    if (text.isEmpty()) return scan;
    // Each round tries all readings before the next round begins. A typed ISBN therefore loses to
    // a remapped reading that is a pupil's or medium's code.
    for (const QString& reading : readings) {
        const CodeHolder holder = codeHolder(reading);
        if (holder.kind == CodeHolder::Kind::Customer)
            return found({Scan::Kind::Customer, holder.id, holder.code, holder.name, {}});
        if (holder.kind == CodeHolder::Kind::Medium)
            return found({Scan::Kind::Medium, holder.id, holder.code, holder.name, {}});
    }
    for (const QString& reading : readings)
        if (const std::optional<Scan> title = titleWithIsbn(reading)) return found(*title);
    for (const QString& reading : readings)
        if (const std::optional<Scan> removed = removedWithKey(codeKey(reading))) return found(*removed);
    // When nothing matches, the result is Unknown with code and typed both holding the trimmed
    // text.
    return scan;
}

QList<int32_t> copiesOfTitle(const QString& isbn, bool onlyAvailable)
{
    QList<int32_t> copies;
    // The Stav clause and its bound value are added under the same condition, which keeps
    // placeholders and values in step.
    eachRow(QStringLiteral("SELECT ID_Media FROM media WHERE ISBN = ?") +
                (onlyAvailable ? QStringLiteral(" AND Stav = ?") : QString()) + QStringLiteral(" ORDER BY ID_Media"),
            onlyAvailable ? QVariantList{isbn, stav::Nepujceno} : QVariantList{isbn},
            [&](const QVariantList& row) { copies << row[0].toInt(); });
    return copies;
}
