#include "data/library/loan_settings.h"

#include "data/library/settings_files.h"

#include <QFile>

namespace {

void readNumber(const QStringList& lines, int index, int& value)
{
    bool ok = false;
    const int number = lines.value(index).trimmed().toInt(&ok);
    if (ok && number >= 0 && number <= 365) value = number;
}

} // namespace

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
