#pragma once
// The rules of renewals and reservations, in a file of their own beside nastaveni.cfg (whose seven lines are
// fixed): two lines, the most renewals of one loan and the days a returned copy is held for the pupil who
// reserved its title. Windows-1250, CR LF.
#include <QString>
#include <optional>

inline const QString kLoanSettingsFile = QStringLiteral("Prodlouzeni.cfg");

struct LoanSettings {
    int maxRenewals = 2; // "Nejvýše prodloužení jedné výpůjčky"
    int holdDays = 7;    // "Dní, po které se rezervovaný výtisk drží"
};

// A value of either line: a whole number from 0 to 365 (spaces around it do not count); none for any other text.
std::optional<int> loanSettingValue(const QString& text);
// Why a typed value is refused, in Czech.
inline const QString kLoanSettingRange = QStringLiteral("Hodnota musí být celé číslo od 0 do 365.");

// A missing file gives the defaults; a line that is not a value (loanSettingValue) keeps its default.
// Raises FileError when the file exists but cannot be read.
LoanSettings readLoanSettings();
// Raises FileError when the file cannot be written (the old one stays).
void writeLoanSettings(const LoanSettings& settings);
