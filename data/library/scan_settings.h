#pragma once
// How the desk takes a scanned medium, in a file of its own beside nastaveni.cfg (whose seven lines are
// fixed): one line, "T" to lend a scanned medium at once, "F" to only select it. Windows-1250, CR LF.
#include <QString>

inline const QString kScanSettingsFile = QStringLiteral("Skenovani.cfg");

struct ScanSettings {
    bool lendOnScan = true; // "Po naskenování média rovnou půjčit"
};

// A missing file gives the defaults. Raises FileError when the file exists but cannot be read.
ScanSettings readScanSettings();
// Raises FileError when the file cannot be written (the old one stays).
void writeScanSettings(const ScanSettings& settings);
