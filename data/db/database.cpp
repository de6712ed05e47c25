#include "data/db/database.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/error_texts.h"
#include "data/base/errors.h"
#include "data/db/engine.h"
#include "data/db/query.h"
#include "data/db/schema.h"
#include "data/db/search_index.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <array>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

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

// ShownNumber(x): a number with decimals as the program shows it ("199,9"); any other value as its text.
void sqlShownNumber(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        const QByteArray shown = numberText(sqlite3_value_double(argv[0])).toUtf8();
        sqlite3_result_text(context, shown.constData(), static_cast<int>(shown.size()), SQLITE_TRANSIENT);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_text(context, text, sqlite3_value_bytes(argv[0]), SQLITE_TRANSIENT);
}

bool writeAheadLog = false;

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

void openDatabase(const QString& path, const std::function<void(int version)>& beforeUpgrade)
{
    closeDatabase();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) throw openError(path, systemErrorText(EISDIR));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open()) throw openError(path, databaseErrorText(db.lastError()));
    const auto fail = [&](const QString& why, int code = 0) {
        closeDatabase();
        return DbError(QStringLiteral("Databázi \"%1\" nelze otevřít. %2").arg(path, why), code);
    };
    int version = 0;
    bool empty = true;
    try {
        // Reading the schema fails on a file that is not a database, before anything is written to it.
        version = libraryVersion();
        empty = libraryIsEmpty();
    } catch (const DbError& e) {
        throw fail(e.message(), e.engineCode());
    }
    if (version > currentSchemaVersion())
        throw fail(QStringLiteral("Knihovnu upravila novější verze programu: databáze má verzi %1, tento program "
                                  "zná nejvýše verzi %2. Knihovnu otevřete novější verzí programu; tato verze do ní "
                                  "nic nezapsala.")
                       .arg(version)
                       .arg(currentSchemaVersion()));
    sqlite3* handle = libraryConnection();
    buildUpperTable();
    struct Function {
        const char* name;
        int flags;
        void* user;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    for (const Function& f : {Function{"Upper", SQLITE_DETERMINISTIC, &upperTable(), sqlUpper},
                              Function{"ShortDate", 0, nullptr, sqlShortDate},
                              Function{"ShownNumber", SQLITE_DETERMINISTIC, nullptr, sqlShownNumber}}) {
        if (sqlite3_create_function(handle, f.name, 1, SQLITE_UTF8 | f.flags, f.user, f.call, nullptr, nullptr) !=
            SQLITE_OK) {
            const int code = sqlite3_extended_errcode(handle);
            throw fail(databaseErrorText(code, QString::fromUtf8(sqlite3_errmsg(handle))), code);
        }
    }
    try {
        // A cache that holds the media, the customers and the hot parts of the search indexes (the engine's
        // default is 2 MB): scans and look-ups by key stay in memory, sorts of a few thousand rows need no file.
        eachRow(QStringLiteral("PRAGMA cache_size = -32768"));
        if (version < schemaTarget()) {
            if (!empty && beforeUpgrade) beforeUpgrade(version);
            upgradeSchema(version);
        }
        if (schemaTarget() == currentSchemaVersion()) prepareSearchIndexes();
    } catch (const AppError& e) {
        const int code = dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).engineCode() : 0;
        throw fail(e.message(), code);
    }
}

void useWriteAheadLog()
{
    try {
        eachRow(QStringLiteral("PRAGMA journal_mode = WAL"), {}, [](const QVariantList& row) {
            writeAheadLog = row.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        });
    } catch (const DbError&) {
        // Written in the rollback mode as before: slower, as safe.
    }
}

void closeDatabase()
{
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (!QSqlDatabase::contains(name)) return;
    if (std::exchange(writeAheadLog, false)) {
        try {
            eachRow(QStringLiteral("PRAGMA journal_mode = DELETE"));
        } catch (const AppError&) {
            // Left in the log's mode (another reader, a full disk): the next opening reads the log.
        }
    }
    forgetPreparedStatements(); // the engine closes no connection with statements of its own
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString databasePath()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).databaseName();
}
