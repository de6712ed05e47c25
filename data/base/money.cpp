#include "data/base/money.h"

#include "data/base/conversions.h"
#include "data/base/errors.h"

#include <QLocale>
#include <QRegularExpression>

QString outOfRange(const MoneyField& field)
{
    return QStringLiteral("%1: Částka musí být od 0 do %2 Kč!").arg(QString::fromUtf8(field.name)).arg(field.max);
}

bool inRange(const MoneyField& field, double amount)
{
    return amount >= 0 && amount <= field.max;
}

bool wholeNumberOutOfRange(const MoneyField& field, const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && text.trimmed().size() == text.size() && !inRange(field, static_cast<double>(value));
}

int32_t wholeAmount(const MoneyField& field, const QString& text)
{
    if (wholeNumberOutOfRange(field, text)) throw AppError(outOfRange(field));
    return toInt(text);
}

int32_t wholePrice(const QString& text)
{
    double value = 0;
    try {
        value = toNumber(text);
    } catch (const ConversionError&) {
        throw ConversionError(notAnInteger(text));
    }
    if (!inRange(kCena, value)) throw AppError(outOfRange(kCena));
    return toWholeKc(text);
}

PriceReading readPrice(const QString& text, CurrencyMark mark)
{
    // The currency before or after; the number: a minus sign (read, to be refused as out of range), the whole
    // crowns (in groups of three apart by one kind of separator, or plain digits), then the decimals.
    static const QRegularExpression price(
        QStringLiteral("^(?:(?<before>Kč|CZK)[\\s\\x{A0}\\x{202F}]*)?(?<minus>-\\s*)?"
                       "(?<whole>\\d{1,3}(?<sep>[. \\x{A0}\\x{202F}\\x{2009}])\\d{3}(?:\\k<sep>\\d{3})*|\\d+)"
                       "(?:,(?<decimals>\\d{1,2})|,(?:-{1,2}|\\x{2013}|\\x{2014})|\\.-|\\.(?<point>\\d{1,2}))?"
                       "(?:[\\s\\x{A0}\\x{202F}]*(?<after>Kč|CZK))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = price.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const bool before = m.hasCaptured(u"before"), after = m.hasCaptured(u"after");
    if (before && after) return {};
    if (mark == CurrencyMark::Required && !before && !after) return {};
    // A decimal point after groups apart by dots or spaces reads both ways: no price.
    if (m.hasCaptured(u"point") && m.hasCaptured(u"sep")) return {};
    QString plain = m.captured(u"whole");
    plain.remove(QRegularExpression(QStringLiteral("\\D")));
    const QString decimals = m.hasCaptured(u"decimals") ? m.captured(u"decimals") : m.captured(u"point");
    if (!decimals.isEmpty()) plain += QLatin1Char('.') + decimals;
    if (m.hasCaptured(u"minus")) plain.prepend(QLatin1Char('-'));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !inRange(kCena, value)) return {.outOfRange = ok};
    return {.kc = toWholeKc(value)};
}
