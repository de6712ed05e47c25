#include "data/library/scan_settings.h"

#include "data/library/settings_files.h"

#include <QFile>

ScanSettings readScanSettings()
{
    ScanSettings settings;
    if (!QFile::exists(kScanSettingsFile)) return settings;
    const QStringList lines = readLines(kScanSettingsFile, 1);
    // Only an explicit "F" switches the lend off; anything else keeps the default.
    if (!lines.isEmpty()) settings.lendOnScan = lines[0] != flagToLine(false);
    return settings;
}

void writeScanSettings(const ScanSettings& settings)
{
    writeLines(kScanSettingsFile, {flagToLine(settings.lendOnScan)});
}
