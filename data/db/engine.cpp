/*
 * Wraps the SQLite C API for the library. EngineFile opens a file of its own by path, which copies
 * and restores use. Statement runs SQL either on the library's connection, taken from Qt's default
 * connection, or on an EngineFile. Statements on the library's connection are taken from a cache
 * of at most 100 prepared statements and given back to it. That cache belongs to one connection,
 * and forgetPreparedStatements() must empty it before the connection closes. The gate set by
 * setLibraryWriteGate() is called before a writing statement on the library's connection, before a
 * copy of the library and before a restore into it. Each failure becomes a DbError carrying the
 * engine's extended code.
 */
#include "data/db/engine.h"

#include "data/base/error_texts.h"
#include "data/base/errors.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <list>
#include <sqlite3.h>

EngineFile::EngineFile(const QString& path, Access access)
{
    // ReadOnly never creates a file; any other access opens for reading and writing and creates a
    // missing file.
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // The engine usually hands back a handle even when opening fails, so that error() can read its
    // message; rc_ keeps the code for result().
    rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    opened_ = rc_ == SQLITE_OK;
}

EngineFile::~EngineFile()
{
    // Closing a null handle does nothing, so a file that failed to open is released the same way.
    sqlite3_close(db_);
}

QString EngineFile::error() const
{
    return db_ ? databaseErrorText(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)))
               : QStringLiteral("nedostatek paměti");
}

namespace {

std::function<void()> writeGate;

void passWriteGate()
{
    if (!writeGate) return;
    // The call runs on a copy because the gate may replace writeGate while it runs, which would
    // otherwise destroy the function being called.
    const std::function<void()> gate = writeGate; // the gate may set another one
    gate();
}

} // namespace

void setLibraryWriteGate(std::function<void()> gate)
{
    writeGate = std::move(gate);
}

namespace {

// The library's statements, prepared, kept for their next run: the desk runs the same few statements over and
// over, and preparing one can cost as much as running it. A statement in use is out of the cache; one given
// back is reset, its values cleared. The cache belongs to one connection and is emptied before it closes.
class PreparedStatements {
  public:
    sqlite3_stmt* take(sqlite3* db, const QByteArray& sql)
    {
        // The first take() for a new connection drops everything cached for the old one.
        if (db != db_) {
            // Another connection: the statements of one closed without emptying the cache are let go unfinalized
            // (their connection is gone), not run.
            kept_.clear();
            db_ = db;
        }
        // The search is linear over at most kKept entries; the first match is the one given back
        // most recently.
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->first == sql) {
                sqlite3_stmt* stmt = it->second;
                kept_.erase(it);
                return stmt;
            }
        return nullptr;
    }
    void giveBack(sqlite3* db, const QByteArray& sql, sqlite3_stmt* stmt)
    {
        if (db != db_) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // Resetting the sort counter to zero makes sorted() report only the statement's next run.
        sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);
        kept_.emplace_front(sql, stmt);
        // Example: the 101st statement given back finalizes the one given back longest ago.
        // Several copies of one SQL text can be kept when they were in use at the same time.
        if (kept_.size() > kKept) {
            sqlite3_finalize(kept_.back().second);
            kept_.pop_back();
        }
    }
    void clear()
    {
        for (const auto& [sql, stmt] : kept_)
            sqlite3_finalize(stmt);
        kept_.clear();
        db_ = nullptr;
    }

  private:
    static constexpr size_t kKept = 100;
    sqlite3* db_ = nullptr;
    std::list<std::pair<QByteArray, sqlite3_stmt*>> kept_; // the last given back first
};

// Never destroyed: a connection still open at the program's exit is closed after every static object.
PreparedStatements& preparedStatements()
{
    static auto* statements = new PreparedStatements;
    return *statements;
}

} // namespace

void forgetPreparedStatements()
{
    preparedStatements().clear();
}

// The Qt driver's handle is a QVariant holding the sqlite3 pointer; it is checked because a closed
// connection has none.
sqlite3* libraryConnection()
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !*static_cast<sqlite3* const*>(handle.constData()))
        throw DbError(QStringLiteral("Databáze knihovny není otevřená."));
    return *static_cast<sqlite3* const*>(handle.constData());
}

// On a cache hit only the values are bound; on a miss the SQL is prepared. If binding or the gate
// throws, the statement is finalized and not cached, because the destructor never runs.
Statement::Statement(const QByteArray& sql, const QVariantList& values) : db_(libraryConnection())
{
    stmt_ = preparedStatements().take(db_, sql);
    try {
        if (stmt_) {
            for (int i = 0; i < values.size(); ++i)
                bind(i + 1, values[i]);
        } else {
            prepare(sql, values);
        }
        if (stmt_ && writeGate && !sqlite3_stmt_readonly(stmt_)) passWriteGate();
    } catch (...) {
        sqlite3_finalize(stmt_); // the destructor of a statement not made does not run
        throw;
    }
    // kept_ is the key under which the destructor gives the statement back; a statement that
    // stayed null or came from an EngineFile leaves it null and is finalized.
    if (stmt_) kept_ = sql;
}

// Statements on a separate file skip both the cache and the gate.
Statement::Statement(const EngineFile& file, const QByteArray& sql, const QVariantList& values) : db_(file.db_)
{
    if (!file.opened()) throw DbError(file.error(), file.result());
    prepare(sql, values);
}

void Statement::prepare(const QByteArray& sql, const QVariantList& values)
{
    if (sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) fail();
    if (!stmt_) return; // nothing but a comment or white space
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

Statement::~Statement()
{
    if (stmt_ && !kept_.isNull())
        preparedStatements().giveBack(db_, kept_, stmt_);
    else
        sqlite3_finalize(stmt_);
}

// Clearing the bindings makes every placeholder past the end of `values` NULL for the next run.
void Statement::rebind(const QVariantList& values)
{
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

// Returns true for each row and false at the end or for an empty statement; any other result code
// throws.
bool Statement::step()
{
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
}

int Statement::columns() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

int Statement::changes() const
{
    // sqlite3_changes counts the connection's last finished INSERT, UPDATE or DELETE, which is not
    // necessarily this statement's.
    return stmt_ ? sqlite3_changes(db_) : 0;
}

bool Statement::sorted() const
{
    return stmt_ && sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_SORT, 0) > 0;
}

QString Statement::name(int column) const
{
    // A column written as "Nazev" in the SQL comes back as Nazev.
    return QString::fromUtf8(sqlite3_column_name(stmt_, column)).remove(QLatin1Char('"'));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong{sqlite3_column_int64(stmt_, column)});
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_NULL:
        // SQL NULL comes back typed as a string, not as an invalid variant.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                   sqlite3_column_bytes(stmt_, column)));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)));
    }
    }
}

// Integer types and bool bind as 64-bit integers. A null variant binds NULL. Any type not listed,
// unsigned 64-bit included, binds as its toString() text in UTF-8.
void Statement::bind(int i, const QVariant& v)
{
    int rc;
    if (v.isNull())
        rc = sqlite3_bind_null(stmt_, i);
    else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt_, i, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, since the local array dies at the
            // end of this case.
            rc = sqlite3_bind_blob(stmt_, i, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) fail();
}

void Statement::fail() const
{
    QString text = QString::fromUtf8(sqlite3_errmsg(db_));
    // An empty engine message still gives the DbError some text; the extended code is kept either
    // way.
    if (text.isEmpty()) text = QStringLiteral("chyba databáze");
    const int code = sqlite3_extended_errcode(db_);
    throw DbError(databaseErrorText(code, text), code);
}

void copyDatabase(const EngineFile* source, const QString& target)
{
    // A null source means the library's own connection.
    if (!source) passWriteGate(); // no backup of a library that may be damaged
    sqlite3* from = source ? source->db_ : libraryConnection();
    if (source && !source->opened()) throw DbError(source->error(), source->result());
    // The target is removed first, so the backup writes into a new file and not into an older
    // database at that path.
    QFile::remove(target);
    int rc;
    QString why;
    {
        EngineFile dest(target, EngineFile::Access::Create);
        rc = dest.rc_;
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(dest.db_, "main", from, "main");
            if (backup) {
                // A step of -1 copies every page in one go.
                sqlite3_backup_step(backup, -1);
                rc = sqlite3_backup_finish(backup);
                // The copy takes the library's write-ahead log mode with its first page; a copy is a file of
                // its own, readable alone and from a folder that cannot be written.
                if (rc == SQLITE_OK)
                    rc = sqlite3_exec(dest.db_, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
            } else {
                rc = sqlite3_errcode(dest.db_);
            }
        }
        if (rc != SQLITE_OK) why = dest.error();
    }
    // The closing brace before this line has already closed `dest`, so on failure the files
    // removed below are no longer held open.
    if (rc == SQLITE_OK) return;
    QFile::remove(target);
    // The partial copy and any rollback journal it left are removed.
    QFile::remove(target + QStringLiteral("-journal"));
    throw DbError(QStringLiteral("Kopii databáze \"%1\" nelze vytvořit: %2").arg(target, why));
}

void restoreDatabase(const EngineFile& source)
{
    if (!source.opened()) throw DbError(source.error(), source.result());
    passWriteGate();
    sqlite3* live = libraryConnection();
    // The backup replaces every page of the live library with the source's pages, on the same
    // connection the program keeps using.
    sqlite3_backup* backup = sqlite3_backup_init(live, "main", source.db_, "main");
    if (backup) sqlite3_backup_step(backup, -1);
    if (!backup || sqlite3_backup_finish(backup) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(live);
        throw DbError(databaseErrorText(code, QString::fromUtf8(sqlite3_errmsg(live))), code);
    }
}

bool isDamageCode(int engineCode)
{
    // Extended codes keep the primary code in their low byte; for example, SQLITE_CORRUPT_INDEX
    // masked with 0xFF is SQLITE_CORRUPT.
    return (engineCode & 0xFF) == SQLITE_CORRUPT || (engineCode & 0xFF) == SQLITE_NOTADB;
}

bool isReadOnlyCode(int engineCode)
{
    return (engineCode & 0xFF) == SQLITE_READONLY;
}
