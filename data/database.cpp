#include "data/database.h"

#include "data/dates.h"
#include "data/errors.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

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

void sqlUpper(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        // The common case needs no locale and no QString.
        char* out = static_cast<char*>(sqlite3_malloc(size + 1));
        if (!out) {
            sqlite3_result_error_nomem(context);
            return;
        }
        for (int i = 0; i < size; ++i) {
            const char c = text[i];
            out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        sqlite3_result_text(context, out, size, sqlite3_free);
        return;
    }
    const QByteArray upper = localeUpper(QString::fromUtf8(text, size)).toUtf8();
    sqlite3_result_text(context, upper.constData(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
}

// ShortDate(x): a date column's ISO text in the short date format, as the program shows dates; other
// text is returned as it is, an empty value stays empty.
void sqlShortDate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                             sqlite3_value_bytes(argv[0]));
    const QDate date = fromIsoDate(stored);
    const QByteArray shown = (date.isValid() ? formatDate(date) : stored).toUtf8();
    sqlite3_result_text(context, shown.constData(), static_cast<int>(shown.size()), SQLITE_TRANSIENT);
}

DbError openError(const QString& path, const QString& why)
{
    return DbError(QStringLiteral("Databázi \"%1\" nelze otevřít: %2").arg(path, why));
}

} // namespace

QString localeUpper(const QString& text) { return QLocale().toUpper(text); }

QString searchPattern(const QString& text) { return QLatin1Char('%') + localeUpper(text) + QLatin1Char('%'); }

void openDatabase(const QString& path)
{
    closeDatabase();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) throw openError(path, QStringLiteral("není to soubor"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open()) throw openError(path, db.lastError().text());
    QSqlQuery check(db);
    // Reading the schema fails on a file that is not a database, before anything is written to it.
    if (!check.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString why = check.lastError().text();
        check = QSqlQuery();
        closeDatabase();
        throw openError(path, why);
    }
    // SQLite refuses to replace a built-in function (its ASCII-only upper()) while a statement is active.
    check.finish();
    auto* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
    const int upper = sqlite3_create_function(handle, "Upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              sqlUpper, nullptr, nullptr);
    const int shortDate =
        sqlite3_create_function(handle, "ShortDate", 1, SQLITE_UTF8, nullptr, sqlShortDate, nullptr, nullptr);
    if (upper != SQLITE_OK || shortDate != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        check = QSqlQuery();
        closeDatabase();
        throw openError(path, why);
    }
    for (const char* statement : kSchema) {
        if (!check.exec(QString::fromLatin1(statement))) {
            const QString why = check.lastError().text();
            check = QSqlQuery();
            closeDatabase();
            throw openError(path, why);
        }
    }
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
