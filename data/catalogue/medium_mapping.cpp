#include "data/catalogue/medium_mapping.h"

#include "data/base/isbn.h"
#include "data/base/money.h"
#include "data/base/stock_words.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

using Clean = QString (*)(const QString& value, const MarcField& field);

// One value of a medium: its sources in order, "TTTcc" (the subfields cc of the first field TTT that has them,
// joined by a space) or "TTT/nn" (the character at position nn of control field TTT; "LDR" is the leader), or
// several such characters joined by "+" ("LDR/06+008/22": a blank for each one the record lacks).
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

// "Kč 299,00", "299 Kč", "1.299,- Kč", "CZK 250 (váz.)", "brož. : Kč 89": the part that names the currency, read
// by the program's one reading of a price; a price in another currency, or one that cannot be read, gives none.
QString priceInCzk(const QString& value, const MarcField&)
{
    static const QRegularExpression qualifier(QStringLiteral("\\([^)]*\\)"));
    QString text = value;
    text.remove(qualifier);
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("\\s[:;]\\s|;")))) {
        const PriceReading price = readPrice(plain(part), CurrencyMark::Required);
        if (price.kc) return QString::number(*price.kc);
    }
    return {};
}

// The price as the record writes it, for saying so when it cannot be read.
QString priceAsWritten(const QString& value, const MarcField&)
{
    return value.simplified();
}

// UNIMARC's title: $a, then each other title information ($e) after " : ".
QString unimarcTitle(const QString&, const MarcField& field)
{
    QString title = plain(field.subfield(QLatin1Char('a')));
    for (const MarcSubfield& s : field.subfields)
        if (s.code == QLatin1Char('e') && !plain(s.value).isEmpty()) title += QStringLiteral(" : ") + plain(s.value);
    return title;
}

// UNIMARC's name of a person: the part of it that is entered ($a, the surname) after the rest ($b, forenames).
QString unimarcName(const QString&, const MarcField& field)
{
    const QString entry = plain(field.subfield(QLatin1Char('a'))), rest = plain(field.subfield(QLatin1Char('b')));
    return rest.isEmpty() ? entry : rest + QLatin1Char(' ') + entry;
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

// The leader's type of record, the audience (008/22) and the literary form (008/33): the report's category.
QString category(const QString& value, const MarcField&)
{
    if (value.size() != 3) return {};
    const QChar type = value[0], audience = value[1], form = value[2];
    if (type == QLatin1Char('i') || type == QLatin1Char('j')) return fond::Zvukove;
    if (type == QLatin1Char('g')) return fond::Obrazove;
    if (type != QLatin1Char('a') && type != QLatin1Char('t')) return {};
    static const QString fiction = QStringLiteral("1defhijmps");
    const bool nonFiction = form == QLatin1Char('0');
    if (!nonFiction && !fiction.contains(form)) return {};
    const bool children = QStringLiteral("abcdj").contains(audience);
    if (nonFiction) return children ? fond::NaucnaDeti : fond::NaucnaDospeli;
    return children ? fond::KrasnaDeti : fond::KrasnaDospeli;
}

const std::vector<Rule>& mapping(MarcFormat format)
{
    static const std::vector<Rule> unimarc = {
        {&CatalogueMedium::nazev, {"200a"}, unimarcTitle}, {&CatalogueMedium::autor, {"700a", "701a"}, unimarcName},
        {&CatalogueMedium::vydal, {"210c"}, plain},        {&CatalogueMedium::isbn, {"010a"}, isbn},
        {&CatalogueMedium::cena, {"010d"}, priceInCzk},    {&CatalogueMedium::priceText, {"010d"}, priceAsWritten},
        {&CatalogueMedium::rok, {"210d"}, year},           {&CatalogueMedium::druh, {"LDR/06"}, kind},
    };
    if (format == MarcFormat::Unimarc) return unimarc;
    static const std::vector<Rule> rules = {
        {&CatalogueMedium::nazev, {"245ab"}, plain},
        {&CatalogueMedium::autor, {"100a", "700a"}, personName},
        {&CatalogueMedium::vydal, {"264b", "260b"}, plain},
        {&CatalogueMedium::isbn, {"020a"}, isbn},
        {&CatalogueMedium::cena, {"020c"}, priceInCzk},
        {&CatalogueMedium::priceText, {"020c"}, priceAsWritten},
        {&CatalogueMedium::zanr, {"655a", "072x"}, plain},
        {&CatalogueMedium::rok, {"264c", "260c"}, year},
        {&CatalogueMedium::druh, {"LDR/06"}, kind},
        {&CatalogueMedium::kategorie, {"LDR/06+008/22+008/33"}, category},
    };
    return rules;
}

// The character at a position of a control field or the leader ("008/22"); empty when the record lacks it.
QString characterAt(const MarcRecord& record, const QString& source)
{
    const QString tag = source.left(3);
    const int position = source.mid(4).toInt();
    const std::vector<const MarcField*> fields = record.fieldsTagged(tag);
    const QString data = tag == QLatin1String("LDR") ? record.leader : fields.empty() ? QString() : fields[0]->data;
    return position < data.size() ? data.mid(position, 1) : QString();
}

// The cleaned value of one source; empty when the record lacks it.
QString valueOf(const MarcRecord& record, const QString& source, Clean clean)
{
    const QString tag = source.left(3);
    if (source.contains(QLatin1Char('+'))) {
        QString characters;
        for (const QString& part : source.split(QLatin1Char('+'))) {
            const QString character = characterAt(record, part);
            characters += character.isEmpty() ? QStringLiteral(" ") : character;
        }
        return clean(characters, {});
    }
    if (source.size() > 3 && source[3] == QLatin1Char('/')) {
        const QString character = characterAt(record, source);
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

MarcFormat marcFormatOf(const MarcRecord& record)
{
    static const QRegularExpression codedData(QStringLiteral("^\\d{8}"));
    const std::vector<const MarcField*> names = record.fieldsTagged(u"100");
    if (!names.empty() && codedData.match(names[0]->subfield(QLatin1Char('a'))).hasMatch()) return MarcFormat::Unimarc;
    if (record.fieldsTagged(u"245").empty() && !record.fieldsTagged(u"200").empty()) return MarcFormat::Unimarc;
    return MarcFormat::Marc21;
}

CatalogueMedium mediumFromMarc(const MarcRecord& record, const QString& preferredIsbn)
{
    // The ISBN asked for, and the price beside it, come first.
    const QStringList preferred = isbnForms(preferredIsbn);
    const MarcRecord* source = &record;
    MarcRecord reordered;
    if (!preferred.isEmpty()) {
        reordered = record;
        std::stable_partition(reordered.fields.begin(), reordered.fields.end(), [&](const MarcField& f) {
            return (f.tag == QLatin1String("020") || f.tag == QLatin1String("010")) &&
                   preferred.contains(isbnDigits(f.subfield(QLatin1Char('a'))));
        });
        source = &reordered;
    }
    CatalogueMedium medium;
    for (const Rule& rule : mapping(marcFormatOf(record))) {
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

QString shownPrice(const CatalogueMedium& medium)
{
    if (!medium.cena.isEmpty()) return medium.cena + QStringLiteral(" Kč");
    return medium.priceText.isEmpty() ? QString() : medium.priceText + QStringLiteral(" (nečitelná)");
}
