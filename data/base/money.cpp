#include "data/base/money.h"

#include "data/base/conversions.h"
#include "data/base/errors.h"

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
