#include "data/database.h"

#include "data/dates.h"
#include "data/error_texts.h"
#include "data/errors.h"
#include "data/search_index.h"
#include "data/statistics.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS zakaznici ("
    " ID_Osoby INTEGER PRIMARY KEY AUTOINCREMENT, Trida TEXT, Prijmeni TEXT, Jmeno TEXT, Bydliste TEXT,"
    " Datum_Naroz DATE, Email TEXT, SMTP TEXT, Dluhy INTEGER, Dluhy_zapl INTEGER)",
    "CREATE TABLE IF NOT EXISTS media ("
    " ID_Media INTEGER PRIMARY KEY AUTOINCREMENT, Nazev TEXT, Autor TEXT, Druh TEXT, Zanr TEXT, Vydal TEXT,"
    " Cena NUMERIC, Stav TEXT)",
    "CREATE TABLE IF NOT EXISTS historie ("
    " ID_Vypujcky INTEGER PRIMARY KEY AUTOINCREMENT, ID_Osoby INTEGER, ID_Media INTEGER, Datum_Pujc DATE,"
    " Ma_Vratit DATE, Datum_Vrac DATE, Stav TEXT, Pokuta INTEGER)",
    // The day through which the desk's start has charged the overdue loans (one row once it has run).
    "CREATE TABLE IF NOT EXISTS uctovani (Uctovano_Do DATE)",
    "CREATE INDEX IF NOT EXISTS historie_osoba ON historie (ID_Osoby)",
    "CREATE INDEX IF NOT EXISTS historie_stav ON historie (Stav)",
    // The reminders handed to delivery today: one loan gets at most one reminder a day.
    "CREATE TABLE IF NOT EXISTS upominky (ID_Vypujcky INTEGER NOT NULL, Datum DATE NOT NULL,"
    " PRIMARY KEY (ID_Vypujcky, Datum))",
};

// Upper() works on the engine's UTF-8 text. Characters of one and two bytes (ASCII, Latin, Greek,
// Cyrillic: all of Czech) are looked up in a table made with the locale's own rules when the database is
// opened; anything else takes the locale's rules on the whole text. The result is built in a buffer that
// lives on, and the engine copies it into a register that it reuses row after row, so a call allocates
// nothing.
struct UpperTable {
    struct Entry {
        uint8_t size = 0; // 0: not in the table, the whole text takes the slow path
        char bytes[7] = {};
    };
    std::array<Entry, 0x800> entries;
};

UpperTable& upperTable()
{
    static UpperTable table;
    return table;
}

void buildUpperTable()
{
    UpperTable& table = upperTable();
    const QLocale locale;
    // Lithuanian and Greek upper-case some letters by what surrounds them: no table for them.
    const bool contextFree = locale.language() != QLocale::Lithuanian && locale.language() != QLocale::Greek;
    for (char32_t c = 0; c < table.entries.size(); ++c) {
        UpperTable::Entry& e = table.entries[c];
        e = {};
        if (!contextFree || (c >= 0xD800 && c < 0xE000)) continue;
        const QByteArray upper = locale.toUpper(QString::fromUcs4(&c, 1)).toUtf8();
        if (upper.size() > static_cast<qsizetype>(sizeof(e.bytes)) || (upper.isEmpty() && c != 0)) continue;
        e.size = static_cast<uint8_t>(upper.size());
        std::memcpy(e.bytes, upper.constData(), upper.size());
    }
}

void sqlUpper(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const UpperTable& table = *static_cast<const UpperTable*>(sqlite3_user_data(context));
    thread_local std::vector<char> buffer;
    const size_t longest = static_cast<size_t>(size) * sizeof(UpperTable::Entry::bytes) + 1;
    if (buffer.size() < longest) buffer.resize(longest);
    char* out = buffer.data();
    bool fast = true;
    for (int i = 0; i < size;) {
        const unsigned char b = text[i];
        char32_t c;
        if (b < 0x80) {
            c = b;
            i += 1;
        } else if (b >= 0xC2 && b < 0xE0 && i + 1 < size && (text[i + 1] & 0xC0) == 0x80) {
            c = (char32_t(b & 0x1F) << 6) | (text[i + 1] & 0x3F);
            i += 2;
        } else {
            fast = false;
            break;
        }
        const UpperTable::Entry& e = table.entries[c];
        if (e.size == 1) {
            *out++ = e.bytes[0];
        } else if (e.size == 0 || c == 0) {
            fast = false;
            break;
        } else {
            std::memcpy(out, e.bytes, e.size);
            out += e.size;
        }
    }
    if (!fast) {
        const QByteArray upper = localeUpper(QString::fromUtf8(reinterpret_cast<const char*>(text), size)).toUtf8();
        sqlite3_result_text(context, upper.constData(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
        return;
    }
    *out = 0;
    // Handed over with its terminating NUL (length -1), the copy needs no second pass to add one when LIKE
    // reads it.
    sqlite3_result_text(context, buffer.data(), -1, SQLITE_TRANSIENT);
}

// ShortDate(x): a date column's ISO text in the short date format, as the program shows dates; other
// text is returned as it is, an empty value stays empty.
void sqlShortDate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString stored =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    const QDate date = fromIsoDate(stored);
    const QByteArray shown = (date.isValid() ? formatDate(date) : stored).toUtf8();
    sqlite3_result_text(context, shown.constData(), static_cast<int>(shown.size()), SQLITE_TRANSIENT);
}

DbError openError(const QString& path, const QString& why)
{
    return DbError(QStringLiteral("Databázi \"%1\" nelze otevřít. %2").arg(path, why));
}

} // namespace

QString localeUpper(const QString& text)
{
    return QLocale().toUpper(text);
}

QString searchPattern(const QString& text)
{
    return QLatin1Char('%') + localeUpper(text) + QLatin1Char('%');
}

void openDatabase(const QString& path)
{
    closeDatabase();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) throw openError(path, systemErrorText(EISDIR));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open()) throw openError(path, databaseErrorText(db.lastError()));
    QSqlQuery check(db);
    // Reading the schema fails on a file that is not a database, before anything is written to it.
    if (!check.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString why = databaseErrorText(check.lastError());
        check = QSqlQuery();
        closeDatabase();
        throw openError(path, why);
    }
    // SQLite refuses to replace a built-in function (its ASCII-only upper()) while a statement is active.
    check.finish();
    auto* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
    buildUpperTable();
    const int upper = sqlite3_create_function(handle, "Upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upperTable(),
                                              sqlUpper, nullptr, nullptr);
    const int shortDate =
        sqlite3_create_function(handle, "ShortDate", 1, SQLITE_UTF8, nullptr, sqlShortDate, nullptr, nullptr);
    if (upper != SQLITE_OK || shortDate != SQLITE_OK) {
        const QString why =
            databaseErrorText(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
        check = QSqlQuery();
        closeDatabase();
        throw openError(path, why);
    }
    for (const char* statement : kSchema) {
        if (!check.exec(QString::fromLatin1(statement))) {
            const QString why = databaseErrorText(check.lastError());
            check = QSqlQuery();
            closeDatabase();
            throw openError(path, why);
        }
    }
    prepareSearchIndexes();
    prepareStatisticsTables();
}

void closeDatabase()
{
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

sqlite3* databaseHandle()
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !*static_cast<sqlite3* const*>(handle.constData()))
        throw DbError(QStringLiteral("Databáze knihovny není otevřená."));
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString databasePath()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).databaseName();
}
