/*
 * Turns database engine result codes and errno values into Czech sentences by looking them up in
 * two fixed tables, then appends the technical text in brackets when there is one. The engine
 * overload masks an extended code down to its primary part before the lookup, and the QSqlError
 * overload reads the driver's native code and text and passes them on. systemErrorText falls back
 * to a general sentence for an unlisted errno, and takes the system's own text for the errno when
 * it is given none.
 */
#include "data/base/error_texts.h"

#include <QSqlError>
#include <cerrno>
#include <sqlite3.h>

namespace {

// One table row: one or two codes that share a sentence.
struct Sentence {
    int codes[2]; // 0: no second code
    const char* text;
};

// Result codes of the engine (primary codes; an extended code is looked up by its primary part).
const Sentence kDatabase[] = {
    {{SQLITE_BUSY, SQLITE_LOCKED}, "Databázi právě používá jiný program, proto je zamčená. Zkuste to za chvíli znovu."},
    {{SQLITE_FULL}, "Na disku není místo pro zápis do databáze."},
    {{SQLITE_READONLY}, "Do databáze nelze zapisovat: soubor nebo složka je jen pro čtení."},
    {{SQLITE_CANTOPEN}, "Soubor databáze nelze otevřít."},
    {{SQLITE_IOERR}, "Čtení nebo zápis databáze na disk selhal."},
    {{SQLITE_CORRUPT}, "Soubor databáze je poškozený."},
    {{SQLITE_NOTADB}, "Soubor není databáze."},
    {{SQLITE_PERM}, "Systém nedovolil přístup k databázi."},
    {{SQLITE_NOMEM}, "Programu došla paměť."},
    {{SQLITE_TOOBIG}, "Hodnota je pro databázi příliš velká."},
    {{SQLITE_CONSTRAINT}, "Zápis by porušil pravidlo databáze."},
    {{SQLITE_ERROR}, "Databáze odmítla příkaz."},
};

// errno of a file or folder operation.
const Sentence kSystem[] = {
    {{ENOENT}, "Soubor nebo složka neexistuje."},
    {{EACCES, EPERM}, "Soubor nebo složka je jen pro čtení, nebo k nim chybí oprávnění."},
    {{EROFS}, "Disk je jen pro čtení."},
    {{ENOSPC, EDQUOT}, "Na disku není dost místa."},
    {{EFBIG}, "Soubor by přesáhl největší velikost, kterou systém dovolí zapsat."},
    {{EISDIR}, "Na místě souboru je složka."},
    {{ENOTDIR}, "Cesta k souboru vede přes soubor, který není složkou."},
    {{EIO}, "Disk ohlásil chybu čtení nebo zápisu."},
    {{EBUSY, ETXTBSY}, "Soubor právě používá jiný program."},
    {{EMFILE, ENFILE}, "Program nebo systém má otevřeno příliš mnoho souborů."},
    {{ENAMETOOLONG}, "Název souboru je příliš dlouhý."},
};

// Scans the rows in order and returns the first row's text whose first or second code equals
// `code`, or nullptr when no row does. The second slot is compared only when it is nonzero, so a 0
// never matches an empty slot.
template <size_t N> const char* find(const Sentence (&table)[N], int code)
{
    for (const Sentence& s : table)
        if (s.codes[0] == code || (s.codes[1] != 0 && s.codes[1] == code)) return s.text;
    return nullptr;
}

// Example: sentence "X." with technical "disk I/O error" gives "X. (disk I/O error)"; with an
// empty technical text, the sentence stands alone.
QString withTechnical(const char* sentence, const QString& technical)
{
    const QString czech = QString::fromUtf8(sentence);
    return technical.isEmpty() ? czech : czech + QStringLiteral(" (") + technical + QLatin1Char(')');
}

} // namespace

QString databaseErrorText(int engineCode, const QString& engineText)
{
    // Checked before the masking below, because masking would turn this extended code into
    // SQLITE_CONSTRAINT and wrap the library's own text in the general constraint sentence.
    if (engineCode == SQLITE_CONSTRAINT_TRIGGER) return engineText; // the library's own words
    // `& 0xff` keeps the primary code in the low byte, so every extended I/O code finds the
    // SQLITE_IOERR row. A code with no row returns the engine's text unchanged.
    const char* sentence = find(kDatabase, engineCode & 0xff);
    return sentence ? withTechnical(sentence, engineText) : engineText;
}

QString databaseErrorText(const QSqlError& error)
{
    // nativeErrorCode is text; toInt gives 0 when it is no number, and 0 has no row, so only the
    // engine text comes back. The driver's database text is preferred, with text() as the
    // fallback.
    return databaseErrorText(error.nativeErrorCode().toInt(),
                             error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

QString systemErrorText(int errorNumber, const QString& technicalText)
{
    // The system is asked for its text only for a nonzero errno; with 0 and no text given, the
    // sentence stands alone.
    const QString technical = technicalText.isEmpty() && errorNumber ? qt_error_string(errorNumber) : technicalText;
    const char* sentence = find(kSystem, errorNumber);
    return withTechnical(sentence ? sentence : "Systém ohlásil chybu.", technical);
}
