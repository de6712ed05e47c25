/*
 * Reads a class name such as "5. A" or "V.A" into its grade, its spelling and its letter, writes
 * it back with a grade that may have changed, and makes one key shared by every spelling of a
 * class. parseClassName does the reading; classText and classKey both build on it, and romanGrade
 * turns a numeral back into a grade by trying every grade up to kHighestGrade.
 */
#include "data/school/class_names.h"

#include "data/db/database.h"

#include <QRegularExpression>

namespace {

constexpr int kHighestGrade = 13;

QString romanNumeral(int n)
{
    static const std::pair<int, const char*> digits[] = {{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    QString roman;
    for (const auto& [value, letters] : digits)
        for (; n >= value; n -= value)
            roman += QLatin1String(letters);
    return roman;
}

// The grade of a Roman numeral written as it should be ("IV", not "IIII"); 0 when it is none.
int romanGrade(const QString& text)
{
    // Only a numeral that romanNumeral would itself write matches, so "IIII" or "IIV" gives 0.
    for (int grade = 1; grade <= kHighestGrade; ++grade)
        if (romanNumeral(grade) == text) return grade;
    return 0;
}

} // namespace

std::optional<ClassName> parseClassName(const QString& trida)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}|[IVX]+)(\\.?\\s*)(\\p{L})$"));
    const QRegularExpressionMatch m = form.match(trida.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    ClassName name;
    name.between = m.captured(2);
    name.letter = m.captured(3);
    // The first group is either all digits or all of I, V and X, so its first character decides
    // which kind it is.
    name.roman = !m.captured(1).front().isDigit();
    name.grade = name.roman ? romanGrade(m.captured(1)) : m.captured(1).toInt();
    // Without a separator, "VI" would otherwise read as grade V with the letter I, so a Roman
    // grade written straight before an I, V or X is no class.
    if (name.roman && (name.grade == 0 || (name.between.isEmpty() && QStringLiteral("IVX").contains(name.letter))))
        return std::nullopt;
    return name;
}

QString classText(const ClassName& name)
{
    return (name.roman ? romanNumeral(name.grade) : QString::number(name.grade)) + name.between + name.letter;
}

QString classKey(const QString& trida)
{
    if (const std::optional<ClassName> name = parseClassName(trida))
        return QString::number(name->grade) + localeUpper(name->letter);
    return localeUpper(trida.trimmed());
}
