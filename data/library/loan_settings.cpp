/*
 * Reads and writes the two-line renewal and hold-days file through the shared settings-file
 * helpers, and accepts only whole numbers from 0 to 365.
 */
#include "data/library/loan_settings.h"

#include "data/library/settings_files.h"

#include <QFile>

namespace {

void readNumber(const QStringList& lines, int index, int& value)
{
    // Past the end, lines.value gives an empty string, which fails to parse, so value keeps its
    // default. For example, "400" leaves holdDays at 7.
    value = loanSettingValue(lines.value(index)).value_or(value);
}

} // namespace

std::optional<int> loanSettingValue(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < 0 || number > 365) return std::nullopt;
    return number;
}

LoanSettings readLoanSettings()
{
    LoanSettings settings;
    if (!QFile::exists(kLoanSettingsFile)) return settings;
    const QStringList lines = readLines(kLoanSettingsFile, 2);
    readNumber(lines, 0, settings.maxRenewals);
    readNumber(lines, 1, settings.holdDays);
    return settings;
}

void writeLoanSettings(const LoanSettings& settings)
{
    writeLines(kLoanSettingsFile, {QString::number(settings.maxRenewals), QString::number(settings.holdDays)});
}
