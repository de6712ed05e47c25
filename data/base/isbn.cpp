#include "data/base/isbn.h"

namespace {

// The text without hyphens and spaces, a trailing "x" as "X".
QString compact(const QString& typed)
{
    QString text;
    for (const QChar c : typed)
        if (c != QLatin1Char('-') && !c.isSpace()) text += c == QLatin1Char('x') ? QLatin1Char('X') : c;
    return text;
}

bool allDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !text.isEmpty();
}

int digit(QChar c)
{
    return c == QLatin1Char('X') ? 10 : c.unicode() - '0';
}

// The check digit of an ISBN-13 whose first twelve digits are given.
QChar check13(QStringView twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digit(twelve[i]) * (i % 2 ? 3 : 1);
    return QLatin1Char(static_cast<char>('0' + (10 - sum % 10) % 10));
}

bool valid10(const QString& text)
{
    if (text.size() != 10 || !allDigits(QStringView(text).first(9))) return false;
    if (!text[9].isDigit() && text[9] != QLatin1Char('X')) return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digit(text[i]) * (10 - i);
    return sum % 11 == 0;
}

bool valid13(const QString& text)
{
    return text.size() == 13 && allDigits(text) &&
           (text.startsWith(QLatin1String("978")) || text.startsWith(QLatin1String("979"))) &&
           check13(QStringView(text).first(12)) == text[12];
}

} // namespace

std::optional<QString> isbn13(const QString& typed)
{
    const QString text = compact(typed);
    if (valid13(text)) return text;
    if (!valid10(text)) return std::nullopt;
    const QString twelve = QStringLiteral("978") + text.first(9);
    return twelve + check13(twelve);
}

QString isbnProblem(const QString& typed)
{
    const QString text = compact(typed);
    if (isbn13(typed)) return {};
    const bool shape10 = text.size() == 10 && allDigits(QStringView(text).first(9)) &&
                         (text[9].isDigit() || text[9] == QLatin1Char('X'));
    if (shape10) return QStringLiteral("ISBN %1 nemá správnou kontrolní číslici.").arg(typed.trimmed());
    if (text.size() == 13 && allDigits(text)) {
        if (!text.startsWith(QLatin1String("978")) && !text.startsWith(QLatin1String("979")))
            return QStringLiteral("ISBN-13 začíná číslicemi 978 nebo 979, %1 ne.").arg(typed.trimmed());
        return QStringLiteral("ISBN %1 nemá správnou kontrolní číslici.").arg(typed.trimmed());
    }
    return QStringLiteral("ISBN %1 není platné: má 10 číslic (poslední může být X) nebo 13 číslic, pomlčky a "
                          "mezery smějí být mezi nimi.")
        .arg(typed.trimmed());
}
