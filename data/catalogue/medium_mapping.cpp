#include "data/catalogue/medium_mapping.h"

#include "data/base/isbn.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

using Clean = QString (*)(const QString& value, const MarcField& field);

// One value of a medium: its sources in order, "TTTcc" (the subfields cc of the first field TTT that has them,
// joined by a space) or "TTT/nn" (the character at position nn of control field TTT; "LDR" is the leader).
struct Rule {
    QString CatalogueMedium::*target;
    std::vector<const char*> sources;
    Clean clean;
};

// The catalogue's punctuation around a value (ISBD: " /", " :", " ;", " =", a comma or a full stop at its end),
// control characters (the non-sorting marks of MARC-8 among them) and brackets around the whole.
QString plain(const QString& value, const MarcField& = {})
{
    QString v;
    v.reserve(value.size());
    for (const QChar c : value)
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control) v += c;
    v = v.simplified();
    static const QRegularExpression trailing(QStringLiteral("(?:\\s*[/:;=,]|(?<![.\\s]\\S)\\.)+$"));
    v.remove(trailing);
    if (v.startsWith(QLatin1Char('[')) && v.endsWith(QLatin1Char(']')) && v.count(QLatin1Char('[')) == 1)
        v = v.mid(1, v.size() - 2);
    return v.trimmed();
}

// A person's name as the stock writes it, forename first: "Čapek, Karel," becomes "Karel Čapek" where the field
// says the name begins with a surname (first indicator 1).
QString personName(const QString& value, const MarcField& field)
{
    const QString name = plain(value);
    const QStringList parts = name.split(QStringLiteral(", "));
    if (field.indicators.startsWith(QLatin1Char('1')) && parts.size() == 2)
        return parts[1] + QLatin1Char(' ') + parts[0];
    return name;
}

QString isbn(const QString& value, const MarcField&)
{
    return isbn13Of(isbnDigits(value));
}

// "Kč 299,00", "299 Kč", "Kč 199,-", "CZK 250 (váz.)": the number; a price in another currency gives none.
QString priceInCzk(const QString& value, const MarcField&)
{
    static const QRegularExpression before(QStringLiteral("(?:Kč|CZK)\\s*(\\d[\\d  ]*(?:[,.]\\d+)?)"));
    static const QRegularExpression after(QStringLiteral("(\\d[\\d  ]*(?:[,.]\\d+)?)\\s*(?:Kč|CZK)"));
    QRegularExpressionMatch m = before.match(value);
    if (!m.hasMatch()) m = after.match(value);
    if (!m.hasMatch()) return {};
    QString number = m.captured(1);
    number.remove(QLatin1Char(' ')).remove(QChar(0xA0)).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double price = number.toDouble(&ok);
    return ok ? QLocale::c().toString(price, 'g', QLocale::FloatingPointShortest) : QString();
}

// "2019", "[2019]", "©2019", "c2019.": the year.
QString year(const QString& value, const MarcField&)
{
    static const QRegularExpression digits(QStringLiteral("\\b[12]\\d{3}\\b|(?<=[c©℗p])[12]\\d{3}\\b"));
    return digits.match(value).captured();
}

// The leader's type of record: language material, printed or manuscript, is a book.
QString kind(const QString& value, const MarcField&)
{
    return value == QLatin1String("a") || value == QLatin1String("t") ? QStringLiteral("Kniha") : QString();
}

const std::vector<Rule>& mapping()
{
    static const std::vector<Rule> rules = {
        {&CatalogueMedium::nazev, {"245ab"}, plain},        {&CatalogueMedium::autor, {"100a", "700a"}, personName},
        {&CatalogueMedium::vydal, {"264b", "260b"}, plain}, {&CatalogueMedium::isbn, {"020a"}, isbn},
        {&CatalogueMedium::cena, {"020c"}, priceInCzk},     {&CatalogueMedium::zanr, {"655a", "072x"}, plain},
        {&CatalogueMedium::rok, {"264c", "260c"}, year},    {&CatalogueMedium::druh, {"LDR/06"}, kind},
    };
    return rules;
}

// The cleaned value of one source; empty when the record lacks it.
QString valueOf(const MarcRecord& record, const QString& source, Clean clean)
{
    const QString tag = source.left(3);
    if (source.size() > 3 && source[3] == QLatin1Char('/')) {
        const int position = source.mid(4).toInt();
        const std::vector<const MarcField*> fields = record.fieldsTagged(tag);
        const QString data = tag == QLatin1String("LDR") ? record.leader : fields.empty() ? QString() : fields[0]->data;
        const QString character = position < data.size() ? data.mid(position, 1) : QString();
        return character.isEmpty() ? QString() : clean(character, {});
    }
    const QString codes = source.mid(3);
    for (const MarcField* f : record.fieldsTagged(tag)) {
        QStringList parts;
        for (const MarcSubfield& s : f->subfields)
            if (codes.contains(s.code)) parts << s.value;
        const QString value = clean(parts.join(QLatin1Char(' ')), *f);
        if (!value.isEmpty()) return value;
    }
    return {};
}

} // namespace

CatalogueMedium mediumFromMarc(const MarcRecord& record, const QString& preferredIsbn)
{
    // The ISBN asked for, and the price beside it, come first.
    const QStringList preferred = isbnForms(preferredIsbn);
    const MarcRecord* source = &record;
    MarcRecord reordered;
    if (!preferred.isEmpty()) {
        reordered = record;
        std::stable_partition(reordered.fields.begin(), reordered.fields.end(), [&](const MarcField& f) {
            return f.tag == QLatin1String("020") && preferred.contains(isbnDigits(f.subfield(QLatin1Char('a'))));
        });
        source = &reordered;
    }
    CatalogueMedium medium;
    for (const Rule& rule : mapping()) {
        for (const char* s : rule.sources) {
            QString value = valueOf(*source, QString::fromLatin1(s), rule.clean);
            if (value.isEmpty()) continue;
            medium.*rule.target = std::move(value);
            break;
        }
    }
    return medium;
}

QStringList copyCodes(const MarcRecord& record)
{
    QStringList codes;
    for (const MarcField* f : record.fieldsTagged(u"996")) {
        const QString code = plain(f->subfield(QLatin1Char('b')));
        if (!code.isEmpty()) codes << code;
    }
    if (codes.isEmpty())
        for (const MarcField* f : record.fieldsTagged(u"910")) {
            const QString code = plain(f->subfield(QLatin1Char('b')));
            if (code.isEmpty()) continue;
            codes << code;
            break;
        }
    return codes;
}
