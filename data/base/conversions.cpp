/*
 * Converts text to the whole numbers, decimals and whole-Kč amounts the desk uses, raising
 * ConversionError with a fixed message on failure. toWholeKc tries a strict whole number first.
 * Otherwise it reads a decimal and rounds it, reporting either failure with the integer message.
 */
#include "data/base/conversions.h"

#include "data/base/errors.h"

#include <QLocale>
#include <cmath>
#include <limits>

QString notAnInteger(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

int32_t toInt(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // QString::toLongLong accepts surrounding blanks; a setting or an edit holding them does not convert.
    if (!ok || text.trimmed().size() != text.size() || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        throw ConversionError(notAnInteger(text));
    return static_cast<int32_t>(value);
}

double toNumber(const QString& text)
{
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    // The locale's form is tried before the plain C form.
    if (!ok) value = QLocale::c().toDouble(text, &ok);
    // An infinite or NaN result is rejected as well.
    if (!ok || !std::isfinite(value))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // The shortest digits that read back to the same double.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

int32_t toWholeKc(const QString& text)
{
    try {
        // A plain whole number is taken as is, without passing through a double.
        return toInt(text);
    } catch (const ConversionError&) {
    }
    double value = 0;
    try {
        value = toNumber(text);
    } catch (const ConversionError&) {
        throw ConversionError(notAnInteger(text));
    }
    const std::optional<int32_t> whole = toWholeKc(value);
    if (!whole) throw ConversionError(notAnInteger(text));
    return *whole;
}

std::optional<int32_t> toWholeKc(double value)
{
    // Example: 2.5 gives 3, -2.5 gives -3, 199.49 gives 199; 3e9 does not fit and gives none.
    const double rounded = std::round(value); // half away from zero
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}
