/*
 * Picks the media whose labels and the pupils whose cards are to be printed, following a choice,
 * and lists the classes that pupils can be picked by. Each kind of choice becomes a WHERE fragment
 * with positional values. Media are ordered by code in SQL; pupils are sorted afterwards with a
 * collator of the program's locale that compares numbers by value and ignores case. Chosen keys
 * and class names reach SQLite as one JSON array, which json_each expands.
 */
#include "data/school/labels.h"

#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/school/statistics.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

// The codes as the desk takes them from a scanner, as SQL of the row: every reading of a code goes through these
// two. Every row gets its code when it is inserted; one whose code was taken by hand elsewhere may have none.
QString mediumCodeSql()
{
    return QStringLiteral("ifnull(media.Kod, '')");
}

QString pupilCodeSql()
{
    return QStringLiteral("ifnull(zakaznici.Kod, '')");
}

// A compact array such as [3,17,42], bound as a single parameter however many keys there are.
QString keysJson(const std::vector<int32_t>& keys)
{
    QJsonArray array;
    for (const int32_t key : keys)
        array.append(key);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool wholeNumber(const QString& text)
{
    // At most 18 digits, so toLongLong cannot overflow: the largest such value is below 9.22 ×
    // 10^18.
    return !text.isEmpty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Codes of digits compare by their value, other codes as text.
QString codeRangeSql(const QString& code, const QString& from, const QString& to, QVariantList& values)
{
    QStringList conditions;
    // Numeric comparison applies only when each bound is empty or all digits. From "100", the code
    // "95" is then out, whereas as text "95" ≥ "100". With both bounds empty this branch is taken,
    // so only codes of digits are chosen.
    const bool numbers = (from.isEmpty() || wholeNumber(from)) && (to.isEmpty() || wholeNumber(to));
    if (numbers) {
        // In numeric mode, empty codes and codes with any non-digit are left out, so a numeric
        // range never picks up text codes.
        conditions << QStringLiteral("%1 <> '' AND %1 NOT GLOB '*[^0-9]*'").arg(code);
        if (!from.isEmpty()) {
            conditions << QStringLiteral("CAST(%1 AS INTEGER) >= ?").arg(code);
            values << from.toLongLong();
        }
        if (!to.isEmpty()) {
            conditions << QStringLiteral("CAST(%1 AS INTEGER) <= ?").arg(code);
            values << to.toLongLong();
        }
    } else {
        if (!from.isEmpty()) {
            conditions << QStringLiteral("%1 >= ?").arg(code);
            values << from;
        }
        if (!to.isEmpty()) {
            conditions << QStringLiteral("%1 <= ?").arg(code);
            values << to;
        }
    }
    return conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND "));
}

QCollator schoolCollator()
{
    QCollator collator; // the program's locale
    // Numeric mode compares runs of digits by value, so "2.A" comes before "10.A".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Classes as the school orders them: by their numbers ("2.A" before "10.A"), then the others; pupils without a
// class last.
int compareClasses(const QCollator& collator, const QString& a, const QString& b)
{
    // An empty class sorts after any class that has a name; two empty ones compare equal.
    if (a.isEmpty() != b.isEmpty()) return a.isEmpty() ? 1 : -1;
    return collator.compare(a, b);
}

} // namespace

std::vector<MediumLabel> mediumLabels(const MediaChoice& choice)
{
    const QString code = mediumCodeSql();
    QString where;
    QVariantList values;
    switch (choice.kind) {
    case MediaChoice::Kind::All:
        where = QStringLiteral("media.Stav IS NOT ? AND media.Stav IS NOT ?");
        values << stav::Zniceno << stav::Vyrazeno;
        break;
    case MediaChoice::Kind::AddedSince:
        where = QStringLiteral("media.Stav IS NOT ? AND media.Stav IS NOT ? AND media.Pridano >= ?");
        values << stav::Zniceno << stav::Vyrazeno << isoDate(choice.since);
        break;
    case MediaChoice::Kind::CodeRange:
        where = QStringLiteral("media.Stav IS NOT ? AND media.Stav IS NOT ?");
        values << stav::Zniceno << stav::Vyrazeno;
        where +=
            QStringLiteral(" AND ") + codeRangeSql(code, choice.codeFrom.trimmed(), choice.codeTo.trimmed(), values);
        break;
    case MediaChoice::Kind::Chosen:
        where = QStringLiteral("media.ID_Media IN (SELECT value FROM json_each(?))");
        values << keysJson(choice.chosen);
        break;
    }
    std::vector<MediumLabel> labels;
    // Codes of digits sort first, since the false flag sorts before true, and then by their value;
    // the rest follow as text. "A1", "10", "" and "2" come out as "2", "10", "", "A1".
    eachRawRow(QStringLiteral("SELECT media.ID_Media, %1 AS Kod, media.Nazev, media.Autor FROM media WHERE %2"
                              " ORDER BY Kod = '' OR Kod GLOB '*[^0-9]*', CAST(Kod AS INTEGER), Kod")
                   .arg(code, where),
               values, [&](const RawRow& row) {
                   const auto text = [&](int column) {
                       // The raw row gives a UTF-8 view, which is copied into a QString.
                       const std::string_view v = row.text(column);
                       return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
                   };
                   labels.push_back({static_cast<int32_t>(row.integer(0)), text(1), text(2), text(3)});
               });
    return labels;
}

std::vector<PupilCard> pupilCards(const PupilChoice& choice)
{
    QString where;
    QVariantList values;
    switch (choice.kind) {
    case PupilChoice::Kind::Class:
        where = QStringLiteral("ifnull(Trida, '') = ?");
        values << choice.trida;
        break;
    case PupilChoice::Kind::All:
        where = QStringLiteral("1");
        break;
    case PupilChoice::Kind::AddedSince:
        where = QStringLiteral("Pridano >= ?");
        values << isoDate(choice.since);
        break;
    case PupilChoice::Kind::Chosen:
        where = QStringLiteral("ID_Osoby IN (SELECT value FROM json_each(?))");
        values << keysJson(choice.chosen);
        break;
    }
    std::vector<PupilCard> cards;
    // There is no ORDER BY; the order comes from the sort below.
    eachRow(QStringLiteral("SELECT ID_Osoby, %1, Prijmeni, Jmeno, Trida FROM zakaznici WHERE %2")
                .arg(pupilCodeSql(), where),
            values, [&](const QVariantList& row) {
                cards.push_back({static_cast<int32_t>(row[0].toLongLong()), row[1].toString(), row[2].toString(),
                                 row[3].toString(), row[4].toString()});
            });
    const QCollator collator = schoolCollator();
    // The key comes last so that pupils with the same class and names still get a fixed order.
    std::stable_sort(cards.begin(), cards.end(), [&](const PupilCard& a, const PupilCard& b) {
        if (const int c = compareClasses(collator, a.trida, b.trida)) return c < 0;
        if (const int c = collator.compare(a.prijmeni, b.prijmeni)) return c < 0;
        if (const int c = collator.compare(a.jmeno, b.jmeno)) return c < 0;
        return a.idOsoby < b.idOsoby;
    });
    return cards;
}

QStringList pupilClasses()
{
    QStringList classes;
    // The ifnull makes NULL and "" one empty class, which is sorted last.
    eachRow(QStringLiteral("SELECT DISTINCT ifnull(Trida, '') FROM zakaznici"), {},
            [&](const QVariantList& row) { classes << row[0].toString(); });
    const QCollator collator = schoolCollator();
    std::sort(classes.begin(), classes.end(),
              [&](const QString& a, const QString& b) { return compareClasses(collator, a, b) < 0; });
    return classes;
}

std::vector<int32_t> pupilsOfClasses(const QStringList& classes)
{
    std::vector<int32_t> pupils;
    // The class text must match exactly (with NULL as ""); "5.A" does not pick pupils written "5.
    // A".
    eachRow(QStringLiteral("SELECT ID_Osoby FROM zakaznici WHERE ifnull(Trida, '') IN (SELECT value FROM json_each(?))"
                           " ORDER BY ID_Osoby"),
            {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(classes)).toJson(QJsonDocument::Compact))},
            [&](const QVariantList& row) { pupils.push_back(static_cast<int32_t>(row[0].toLongLong())); });
    return pupils;
}

QString schoolYearText(const QDate& day)
{
    // Joins the years of the period's first and last days.
    const Period year = schoolYearOf(day);
    return QStringLiteral("%1/%2").arg(year.from.year()).arg(year.to.year());
}
