#pragma once
// The administration's own settings, in a file of their own beside nastaveni.cfg (whose seven lines are
// fixed): the backup folder and the last grade of the school. Windows-1250 text, one value per line, CR LF.
#include <QString>

inline const QString kAdminSettingsFile = QStringLiteral("SpravaKnihovny.cfg");

// The grades a school may end with.
inline constexpr int kLowestLastGrade = 1;
inline constexpr int kHighestLastGrade = 13;

struct AdminSettings {
    QString backupFolder; // line 1; empty: "zalohy" beside the database
    int lastGrade = 9;    // line 2
};

// A missing file gives the defaults, and so does a last grade that is not a whole number in range.
// Raises FileError when the file exists but cannot be read.
AdminSettings readAdminSettings();
// Writes the whole file at once (a failed write leaves the previous file). Raises FileError on failure,
// and for a folder whose name Windows-1250 cannot hold.
void writeAdminSettings(const AdminSettings& settings);
