/*
 * Keeps the settings as a text file of Windows-1250 lines, converting through iconv to and from
 * the UTF-8 that Qt strings use. Reading splits the bytes into lines at LF and drops every CR;
 * writing ends each line with CR LF and replaces the file. The settings file holds seven lines in
 * a fixed order, with the two flags written as "T" or "F". A file that cannot be opened, read or
 * written throws a FileError carrying a Czech message that names the path.
 */
#include "data/settings_files.h"

#include "data/errors.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// Converts the whole input in one buffer. A character the target lacks becomes one "?" and the
// loop goes on. For UTF-8 input, the lead byte and its continuation bytes (10xxxxxx) are skipped
// together, so a three-byte sequence yields a single "?". Any other iconv error stops the loop,
// and the result keeps only what was converted up to that point.
QByteArray convert(const char* to, const char* from, const QByteArray& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw FileError(QStringLiteral("Převod znaků %1 není k dispozici").arg(QLatin1String(to)));
    // Allows four output bytes per input byte plus a margin, so 3 input bytes get a 28-byte
    // buffer; the truncate at the end trims it to what iconv wrote.
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == EILSEQ || errno == EINVAL) {
            // A character the code page lacks (or a byte it does not define) becomes "?".
            if (outLeft == 0) break;
            *outPtr++ = '?';
            --outLeft;
            if (std::strcmp(from, "UTF-8") == 0) {
                // skip one whole UTF-8 sequence
                ++inPtr, --inLeft;
                while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80) ++inPtr, --inLeft;
            } else {
                ++inPtr, --inLeft;
            }
            continue;
        }
        break;
    }
    iconv_close(cd);
    out.truncate(static_cast<int>(outPtr - out.data()));
    return out;
}

// Tells a missing file apart from one that exists but cannot be opened.
QString fileErrorText(const QFile& file, const QString& path)
{
    if (!file.exists()) return QStringLiteral("Soubor \"%1\" nebyl nalezen.").arg(path);
    return QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, file.errorString());
}

} // namespace

QString fromWindows1250(const QByteArray& bytes) { return QString::fromUtf8(convert("UTF-8", "WINDOWS-1250", bytes)); }

QByteArray toWindows1250(const QString& text) { return convert("WINDOWS-1250", "UTF-8", text.toUtf8()); }

// Returns at most maxLines lines. For example, "a\r\nb" gives ["a", "b"], while "a\n" gives only
// ["a"], because a final LF opens no further line.
QStringList readLines(const QString& path, int maxLines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(fileErrorText(file, path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Chyba čtení souboru \"%1\": %2").arg(path, file.errorString()));
    file.close();

    QStringList lines;
    QByteArray line;
    bool open = false; // a line has begun that no LF has ended yet
    for (const char c : bytes) {
        // Stops before handling another byte once the limit is reached, so the bytes after the
        // maxLines-th line are never converted.
        if (lines.size() >= maxLines) break;
        if (c == '\n') {
            lines << fromWindows1250(line);
            line.clear();
            open = false;
        } else {
            open = true;
            if (c != '\r') line += c; // a CR that is not part of a line end is dropped, as is the CR of CR LF
        }
    }
    // Keeps a last line that has no LF after it, unless the limit is already full.
    if (open && lines.size() < maxLines) lines << fromWindows1250(line);
    return lines;
}

// Builds all the bytes before truncating, so a conversion error thrown here leaves the old file as
// it was.
void writeLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) bytes += toWindows1250(line) + "\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileError(QStringLiteral("Chyba zápisu do souboru \"%1\": %2").arg(path, file.errorString()));
    file.close();
}

// Anything but exactly "T" is false, including the empty line that a short file gives.
bool flagFromLine(const QString& line) { return line == QLatin1String("T"); }

QString flagToLine(bool flag) { return flag ? QStringLiteral("T") : QStringLiteral("F"); }

SettingsValues readSettingsFile(const QString& path)
{
    const QStringList lines = readLines(path, 7);
    // Numbers lines from 1; a line past the end of a short file reads as an empty string.
    const auto line = [&](int n) { return n <= lines.size() ? lines[n - 1] : QString(); };
    SettingsValues v;
    v.DobaVypujcky = line(1);
    v.DenniPrirustekDluhu = line(2);
    v.PosilatUpominky = flagFromLine(line(3));
    v.IntervalUpominek = line(4);
    v.EmailOdesilatele = line(5);
    v.SmtpServer = line(6);
    v.PouzivatSpecifickySmtp = flagFromLine(line(7));
    return v;
}

void writeSettingsFile(const QString& path, const SettingsValues& v)
{
    writeLines(path, {v.DobaVypujcky, v.DenniPrirustekDluhu, flagToLine(v.PosilatUpominky), v.IntervalUpominek,
                      v.EmailOdesilatele, v.SmtpServer, flagToLine(v.PouzivatSpecifickySmtp)});
}
