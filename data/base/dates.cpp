#include "data/base/dates.h"

#include "data/base/errors.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
QDate fixedToday;
}

void initProgramLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C || system.name() == QLatin1String("C") ||
        system.name().startsWith(QLatin1String("POSIX")))
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    else
        QLocale::setDefault(system);
}

QDate today()
{
    return fixedToday.isValid() ? fixedToday : QDate::currentDate();
}

void setToday(const QDate& date)
{
    fixedToday = date;
}

QString shortDateFormat()
{
    // Every date shown passes here: the widened format is kept for the locale's format it was made from.
    static QString localeFormat, widened;
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (format != localeFormat || widened.isEmpty()) {
        // A two-digit year read back would land in the wrong century: widen it to four digits.
        static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
        widened = QString(format).replace(twoDigitYear, QStringLiteral("yyyy"));
        localeFormat = format;
    }
    return widened;
}

QString formatDate(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, shortDateFormat()) : QString();
}

namespace {

// A space after a separator ("1. 9. 2014"), in a text or in a format, is left out before reading.
QString withoutSpacesAfterSeparators(QString text)
{
    static const QRegularExpression spaceAfterSeparator(QStringLiteral("(?<=[^\\w\\s])\\s+"));
    return text.replace(spaceAfterSeparator, QString());
}

// The short date format as it is typed: day and month with or without a leading zero, no space after a
// separator; the year stays as the format has it, in four digits, so that no century is guessed.
QString typedDateFormat()
{
    static QString shortFormat, typed;
    if (shortFormat != shortDateFormat() || typed.isEmpty()) {
        shortFormat = shortDateFormat();
        static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)")), month(QStringLiteral("(?<!M)MM(?!M)"));
        typed = withoutSpacesAfterSeparators(shortFormat)
                    .replace(day, QStringLiteral("d"))
                    .replace(month, QStringLiteral("M"));
    }
    return typed;
}

} // namespace

QDate parseDate(const QString& text)
{
    QDate date = QLocale().toDate(text, shortDateFormat());
    if (!date.isValid()) date = QLocale().toDate(withoutSpacesAfterSeparators(text.trimmed()), typedDateFormat());
    if (!date.isValid()) throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QString isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QDate fromIsoDate(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}
