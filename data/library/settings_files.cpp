#include "data/library/settings_files.h"

#include "data/base/error_texts.h"
#include "data/base/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

QByteArray convert(const char* to, const char* from, const QByteArray& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw FileError(QStringLiteral("Převod znaků %1 není k dispozici").arg(QLatin1String(to)));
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
                while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80)
                    ++inPtr, --inLeft;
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

// A file operation that failed: what could not be done, why in Czech, and the technical text. The system's
// errno is taken when it gave one; some failures Qt finds by itself (a folder where the file should be, a
// file that may not be written), and the path tells them.
FileError fileFailure(const QString& path, const QString& what, const QFileDevice& file, int errorNumber)
{
    const QFileInfo info(path);
    const bool writing = qobject_cast<const QSaveFile*>(&file) != nullptr;
    if (!errorNumber && info.isDir()) errorNumber = EISDIR;
    if (!errorNumber && writing && info.exists() && !info.isWritable()) errorNumber = EACCES;
    return FileError(QStringLiteral("Soubor \"%1\" %2. %3")
                         .arg(path, what, systemErrorText(errorNumber, errorNumber ? QString() : file.errorString())));
}

// The first characters of a text too long to show whole.
QString beginning(const QByteArray& bytes)
{
    constexpr int kShown = 40;
    return fromWindows1250(bytes.left(kShown)) + (bytes.size() > kShown ? QStringLiteral("…") : QString());
}

} // namespace

QString fromWindows1250(const QByteArray& bytes)
{
    return QString::fromUtf8(convert("UTF-8", "WINDOWS-1250", bytes));
}

QByteArray toWindows1250(const QString& text)
{
    return convert("WINDOWS-1250", "UTF-8", text.toUtf8());
}

QStringList readLines(const QString& path, int maxLines)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int errorNumber = errno;
        if (!file.exists()) throw FileError(QStringLiteral("Soubor \"%1\" nebyl nalezen.").arg(path));
        throw fileFailure(path, QStringLiteral("nelze otevřít"), file, errorNumber);
    }
    errno = 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw fileFailure(path, QStringLiteral("nelze přečíst"), file, errno);
    file.close();

    QStringList lines;
    for (qsizetype from = 0; from < bytes.size() && lines.size() < maxLines;) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0) end = bytes.size();
        // A CR that is not part of a line end is dropped, as is the CR of CR LF.
        const QByteArray line = bytes.mid(from, end - from).replace('\r', QByteArray());
        if (line.size() > kLongestSettingsLine)
            throw FileError(QStringLiteral("Řádek %1 souboru \"%2\" je příliš dlouhý (%3 znaků, nejvýše %4): %5")
                                .arg(lines.size() + 1)
                                .arg(path)
                                .arg(line.size())
                                .arg(kLongestSettingsLine)
                                .arg(beginning(line)));
        lines << fromWindows1250(line);
        from = end + 1;
    }
    return lines;
}

QString settingsValueProblem(const QString& value)
{
    if (value.size() > kLongestSettingsLine)
        return QStringLiteral("Hodnota je příliš dlouhá (%1 znaků, nejvýše %2).")
            .arg(value.size())
            .arg(kLongestSettingsLine);
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return QStringLiteral("Hodnota nesmí obsahovat konec řádku.");
    // Each character is one byte of Windows-1250; one that the code page lacks would be written as "?".
    const QList<uint> characters = value.toUcs4();
    const QByteArray bytes = toWindows1250(value);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (i < bytes.size() && (bytes[i] != '?' || characters[i] == '?')) continue;
        const char32_t c = characters[i];
        return QStringLiteral("Znak „%1“ (U+%2) nelze uložit: soubory nastavení jsou v kódování Windows-1250.")
            .arg(QString::fromUcs4(&c, 1), QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return {};
}

void writeLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        if (const QString problem = settingsValueProblem(line); !problem.isEmpty())
            throw FileError(QStringLiteral("Soubor \"%1\" nelze zapsat. %2").arg(path, problem));
        bytes += toWindows1250(line) + "\r\n";
    }
    writeWholeFile(path, bytes);
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    // Written beside the file and put in its place only when whole: on any failure the old file stays.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) throw fileFailure(path, QStringLiteral("nelze zapsat"), file, errno);
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw fileFailure(path, QStringLiteral("nelze zapsat celý"), file, errno);
    errno = 0;
    if (!file.commit()) throw fileFailure(path, QStringLiteral("nelze zapsat"), file, errno);
}

bool flagFromLine(const QString& line)
{
    return line == QLatin1String("T");
}

QString flagToLine(bool flag)
{
    return flag ? QStringLiteral("T") : QStringLiteral("F");
}

Settings readSettingsFile(const QString& path)
{
    const QStringList lines = readLines(path, 7);
    const auto line = [&](int n) { return n <= lines.size() ? lines[n - 1] : QString(); };
    Settings v;
    v.DobaVypujcky = line(1);
    v.DenniPrirustekDluhu = line(2);
    v.PosilatUpominky = flagFromLine(line(3));
    v.IntervalUpominek = line(4);
    v.EmailOdesilatele = line(5);
    v.SmtpServer = line(6);
    v.PouzivatSpecifickySmtp = flagFromLine(line(7));
    return v;
}

void writeSettingsFile(const QString& path, const Settings& v)
{
    writeLines(path, {v.DobaVypujcky, v.DenniPrirustekDluhu, flagToLine(v.PosilatUpominky), v.IntervalUpominek,
                      v.EmailOdesilatele, v.SmtpServer, flagToLine(v.PouzivatSpecifickySmtp)});
}
