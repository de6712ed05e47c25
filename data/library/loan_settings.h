#pragma once
// The rules of renewals and reservations, in a file of their own beside nastaveni.cfg (whose seven lines are
// fixed): two lines, the most renewals of one loan and the days a returned copy is held for the pupil who
// reserved its title. Windows-1250, CR LF.
#include <QString>

inline const QString kLoanSettingsFile = QStringLiteral("Prodlouzeni.cfg");

struct LoanSettings {
    int maxRenewals = 2; // "Nejvýše prodloužení jedné výpůjčky"
    int holdDays = 7;    // "Dní, po které se rezervovaný výtisk drží"
};

// A missing file gives the defaults; a line that is not a whole number from 0 to 365 keeps its default.
// Raises FileError when the file exists but cannot be read.
LoanSettings readLoanSettings();
// Raises FileError when the file cannot be written (the old one stays).
void writeLoanSettings(const LoanSettings& settings);
