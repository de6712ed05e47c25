/*
 * Normalises, checks and converts ISBNs. compact strips hyphens and whitespace and uppercases
 * every lowercase x. valid10 and valid13 check the length, the digits and the check digit by the
 * weighted sums, and check10 and check13 compute a check digit when one form is built from the
 * other. isbn13 and isbnProblem take text as it was typed, while isbnDigits pulls the first ISBN
 * out of catalogue or scanner text, and isbnValid, isbn13Of and isbnForms take those digits.
 */
#include "data/base/isbn.h"

#include <QRegularExpression>

namespace {

// The text without hyphens and spaces, a trailing "x" as "X".
QString compact(const QString& typed)
{
    QString text;
    for (const QChar c : typed)
        if (c != QLatin1Char('-') && !c.isSpace()) text += c == QLatin1Char('x') ? QLatin1Char('X') : c;
    return text;
}

// Empty text does not count as digits, so a caller's length check is not the only guard.
bool allDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !text.isEmpty();
}

// Only meant for characters already checked to be 0–9 or X; X counts 10.
int digit(QChar c)
{
    return c == QLatin1Char('X') ? 10 : c.unicode() - '0';
}

// The check digit of an ISBN-13 whose first twelve digits are given.
QChar check13(QStringView twelve)
{
    // Weights alternate 1, 3 from the first digit. Example: 978030640615 sums
    // 9+21+8+0+3+0+6+12+0+18+1+15 = 93, so the check is (10 − 3) % 10 = 7; the outer % 10 turns a
    // sum that ends in 0 into 0 instead of 10.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digit(twelve[i]) * (i % 2 ? 3 : 1);
    return QLatin1Char(static_cast<char>('0' + (10 - sum % 10) % 10));
}

// The check digit of the first 9 digits of an ISBN-10: 0 to 9, or 10 written X.
QChar check10(QStringView nine)
{
    // Weights 10 down to 2. Example: 030640615 sums 0+27+0+42+24+0+24+3+10 = 130, and 130 % 11 =
    // 9, so the check is 11 − 9 = 2; a check of 10 is written X.
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += digit(nine[i]) * (10 - i);
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? QLatin1Char('X') : QLatin1Char(static_cast<char>('0' + check));
}

// X is accepted only in the tenth position. With it weighted 1, the whole sum must divide by 11:
// 0306406152 sums 130 + 2 = 132 = 11 × 12.
bool valid10(const QString& text)
{
    if (text.size() != 10 || !allDigits(QStringView(text).first(9))) return false;
    if (!text[9].isDigit() && text[9] != QLatin1Char('X')) return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digit(text[i]) * (10 - i);
    return sum % 11 == 0;
}

// Beyond 13 digits and a 978 or 979 prefix, the 13th digit must equal the check digit recomputed
// from the first twelve.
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
    // A valid ISBN-13 comes back in its compacted form.
    if (valid13(text)) return text;
    if (!valid10(text)) return std::nullopt;
    // The ISBN-10's own check digit is dropped and a new ISBN-13 check digit is computed:
    // 0-306-40615-2 gives 978030640615 followed by 7.
    const QString twelve = QStringLiteral("978") + text.first(9);
    return twelve + check13(twelve);
}

QString isbnProblem(const QString& typed)
{
    const QString text = compact(typed);
    // The messages below quote the text as typed (trimmed), not compacted, so the desk sees what
    // it entered.
    if (isbn13(typed)) return {};
    const bool shape10 = text.size() == 10 && allDigits(QStringView(text).first(9)) &&
                         (text[9].isDigit() || text[9] == QLatin1Char('X'));
    if (shape10) return QStringLiteral("ISBN %1 nemá správnou kontrolní číslici.").arg(typed.trimmed());
    // Thirteen digits that fail are either a wrong prefix or, with a right prefix, a wrong check
    // digit.
    if (text.size() == 13 && allDigits(text)) {
        if (!text.startsWith(QLatin1String("978")) && !text.startsWith(QLatin1String("979")))
            return QStringLiteral("ISBN-13 začíná číslicemi 978 nebo 979, %1 ne.").arg(typed.trimmed());
        return QStringLiteral("ISBN %1 nemá správnou kontrolní číslici.").arg(typed.trimmed());
    }
    return QStringLiteral("ISBN %1 není platné: má 10 číslic (poslední může být X) nebo 13 číslic, pomlčky a "
                          "mezery smějí být mezi nimi.")
        .arg(typed.trimmed());
}

QString isbnDigits(const QString& text)
{
    // An ISBN is digits in groups parted by hyphens or single spaces; what follows it is not read.
    static const QRegularExpression isbn(
        QStringLiteral("^\\s*(?:isbn[:\\s]*)?([0-9](?:[- ]?[0-9]){8,11}(?:[- ]?[0-9xX])?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = isbn.match(text);
    if (!match.hasMatch()) return {};
    const QString digits = compact(match.captured(1)).toUpper();
    // Only lengths 10 and 13 are kept, and X is accepted only at the end of ten. Check digits are
    // not tested here; isbnValid does that.
    const bool ends = digits.size() == 10 || (digits.size() == 13 && !digits.endsWith(QLatin1Char('X')));
    return ends ? digits : QString();
}

bool isbnValid(const QString& digits)
{
    return valid10(digits) || valid13(digits);
}

QString isbn13Of(const QString& digits)
{
    // isbn13 compacts again, which leaves already compact digits as they are.
    return isbnValid(digits) ? isbn13(digits).value_or(QString()) : QString();
}

QStringList isbnForms(const QString& digits)
{
    if (!isbnValid(digits)) return {};
    // A valid ten always has a 978 form, so the dereference cannot meet an empty result.
    if (digits.size() == 10) return {digits, *isbn13(digits)};
    // Only 978 ISBNs have a ten form: 9780306406157 gives 030640615 with check 2, which is
    // 0306406152. A 979 ISBN comes back alone.
    if (digits.startsWith(QLatin1String("978"))) {
        const QStringView nine = QStringView(digits).mid(3, 9);
        return {digits, nine.toString() + check10(nine)};
    }
    return {digits};
}
