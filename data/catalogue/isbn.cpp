/*
 * Finds the ISBN at the start of a text, checks its check digit and converts between ISBN-10 and
 * the 978 form of ISBN-13. isbnDigits only finds and normalises the characters, and isbnValid
 * judges them. isbnForms and isbn13Of build on isbnValid, so digits that are not a valid ISBN give
 * empty results from both.
 */
#include "data/catalogue/isbn.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The check digit of the first 9 digits of an ISBN-10: 0 to 9, or 10 written X.
QChar isbn10Check(const QString& nine)
{
    // Weights run from 10 down to 2: for 807252009 the sum is 208, 208 % 11 = 10, and 11 − 10
    // gives check 1, so 8072520091.
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * nine[i].digitValue();
    // The outer % 11 turns a sum divisible by 11 into 0 rather than 11.
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? QLatin1Char('X') : QChar(u'0' + check);
}

bool asciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QChar isbn13Check(const QString& twelve)
{
    // Weights alternate 1, 3: 978807252009 sums to 129, so the check digit is (10 − 9) % 10 = 1.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 ? 3 : 1) * twelve[i].digitValue();
    return QChar(u'0' + (10 - sum % 10) % 10);
}

} // namespace

// The pattern takes 9 to 12 digits, then an optional final digit or X, each optionally after a
// hyphen or a space; anything after that, such as " (brož.)", is ignored.
QString isbnDigits(const QString& text)
{
    // An ISBN is digits in groups parted by hyphens or single spaces; what follows it is not read.
    static const QRegularExpression isbn(
        QStringLiteral("^\\s*(?:isbn[:\\s]*)?([0-9](?:[- ]?[0-9]){8,11}(?:[- ]?[0-9xX])?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = isbn.match(text);
    if (!match.hasMatch()) return {};
    QString digits = match.captured(1);
    digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    digits = digits.toUpper();
    // Nine or twelve characters, or thirteen ending in X, give empty.
    const bool ends = digits.size() == 10 || (digits.size() == 13 && !digits.endsWith(QLatin1Char('X')));
    return ends ? digits : QString();
}

bool isbnValid(const QString& digits)
{
    // Only the first nine characters must be ASCII digits; the tenth is compared with the check
    // character, which may be X.
    if (digits.size() == 10)
        return asciiDigits(QStringView(digits).left(9)) && digits[9] == isbn10Check(digits.left(9));
    if (digits.size() == 13) return asciiDigits(digits) && digits[12] == isbn13Check(digits.left(12));
    return false;
}

QStringList isbnForms(const QString& digits)
{
    if (!isbnValid(digits)) return {};
    if (digits.size() == 10) {
        const QString twelve = QStringLiteral("978") + digits.left(9);
        return {digits, twelve + isbn13Check(twelve)};
    }
    // Only a 978 ISBN-13 has an ISBN-10; a 979 one gives itself alone.
    if (digits.startsWith(QLatin1String("978"))) {
        const QString nine = digits.mid(3, 9);
        return {digits, nine + isbn10Check(nine)};
    }
    return {digits};
}

QString isbn13Of(const QString& digits)
{
    const QStringList forms = isbnForms(digits);
    if (forms.isEmpty()) return {};
    // For ten digits, forms[1] is the ISBN-13 built above.
    return digits.size() == 13 ? digits : forms[1];
}
