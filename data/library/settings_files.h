#pragma once
// The settings files beside the database: single-byte Windows-1250 text, one value per line.
// Written with CR LF; read with LF or CR LF line ends, a lone CR dropped.
#include <QString>
#include <QStringList>

inline const QString kSettingsFile = QStringLiteral("nastaveni.cfg");
inline const QString kFactorySettingsFile = QStringLiteral("PuvodniNastaveni.cfg");
inline const QString kLastRunFile = QStringLiteral("DatumPoslednihoSpusteni.cfg");

// The seven settings, as the lines of nastaveni.cfg and PuvodniNastaveni.cfg hold them; the desk holds one.
struct Settings {
    QString DobaVypujcky;                // line 1
    QString DenniPrirustekDluhu;         // line 2
    bool PosilatUpominky = false;        // line 3
    QString IntervalUpominek;            // line 4
    QString EmailOdesilatele;            // line 5
    QString SmtpServer;                  // line 6
    bool PouzivatSpecifickySmtp = false; // line 7
};

// No value of a settings file is anywhere near this long; a longer line is refused when read or written.
constexpr int kLongestSettingsLine = 1000;

// The first maxLines lines of a file; missing lines are not added. Raises FileError when the file
// cannot be opened or read, or when one of those lines is longer than kLongestSettingsLine (the message
// shows only its first characters).
QStringList readLines(const QString& path, int maxLines);
// Writes each line with CR LF into a new file that takes the old one's place only when it is whole.
// Raises FileError, the old file untouched, when a line cannot be held (settingsValueProblem) or the
// file cannot be written.
void writeLines(const QString& path, const QStringList& lines);
// Writes the bytes into a new file that takes the old one's place only when it is whole; raises FileError,
// the old file untouched, when it cannot be written.
void writeWholeFile(const QString& path, const QByteArray& bytes);
// Why a value cannot be a line of a settings file (too long, a line end, a character that Windows-1250
// lacks, named); empty when it can.
QString settingsValueProblem(const QString& value);

// A flag is true only for a line that is exactly "T".
bool flagFromLine(const QString& line);
QString flagToLine(bool flag);

// Reads a seven-line settings file; a short file leaves the missing values empty or false.
Settings readSettingsFile(const QString& path);
void writeSettingsFile(const QString& path, const Settings& settings);

// The text of Windows-1250 bytes, and back.
QString fromWindows1250(const QByteArray& bytes);
QByteArray toWindows1250(const QString& text);
