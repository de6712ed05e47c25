#pragma once
// The database engine as the rest of the program meets it. Only data/db/ holds the engine's handles: the
// library's connection (opened by data/db/database), database files opened by the engine alone (a backup,
// a check), and the one statement wrapper that runs SQL on either.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A database file opened by the engine alone, beside the library's connection; closed at the end of its scope.
class EngineFile {
  public:
    enum class Access { ReadOnly, Create };
    EngineFile(const QString& path, Access access);
    ~EngineFile();
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    bool opened() const { return opened_; }
    // The engine's last failure on this file as a Czech sentence (data/base/error_texts).
    QString error() const;
    // The engine's result code of the open, or of the last failed call.
    int result() const { return rc_; }

  private:
    friend class Statement;
    friend void copyDatabase(const EngineFile* source, const QString& target);
    friend void restoreDatabase(const EngineFile& source);
    sqlite3* db_ = nullptr;
    int rc_ = 0;
    bool opened_ = false;
};

// A statement (positional "?" parameters, bound in order), finalized at the end of its scope. On the library's
// connection unless a file is given. Raises DbError with the engine's text as a Czech sentence.
class Statement {
  public:
    Statement(const QByteArray& sql, const QVariantList& values);
    Statement(const EngineFile& file, const QByteArray& sql, const QVariantList& values = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True for a row, false at the end.
    bool step();
    // Makes the statement ready to run again with other values: for one statement run many times, prepared once.
    void rebind(const QVariantList& values);
    int columns() const;
    // Rows changed by the statement just stepped through.
    int changes() const;
    // The engine sorted the result before its first row: all rows are made, stepping through them is cheap.
    bool sorted() const;
    // As the engine names the column, without double quotes.
    QString name(int column) const;
    // The value as the rest of the program knows it: integers as qlonglong, reals as double, texts as
    // QString, an empty value as a null text.
    QVariant value(int column) const;
    // For the query layer's raw rows: the statement as the engine holds it.
    sqlite3_stmt* handle() const { return stmt_; }

  private:
    void prepare(const QByteArray& sql, const QVariantList& values);
    void bind(int i, const QVariant& v);
    [[noreturn]] void fail() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QByteArray kept_; // the text it is kept under for its next run, on the library's connection
};

// Finalizes the library's statements kept prepared for their next run; before its connection closes.
void forgetPreparedStatements();

// The library's connection as the engine holds it; raises DbError when no library is open. Only data/db/ uses it.
sqlite3* libraryConnection();

// What every write to the library passes while its check at start runs (data/library/database_check.h): a
// statement on the library's connection that would change the file, a copy of the library (a backup) and a
// restore into it call the gate first; it returns when the write may go ahead and raises AppError when it may
// not, before anything is written. With no gate set (the default) writes go ahead.
void setLibraryWriteGate(std::function<void()> gate);

// Copies a whole database (the library's when no file is given) into a new file through the engine's online
// backup: one consistent state of the source. A copy that fails leaves no file behind; raises DbError.
void copyDatabase(const EngineFile* source, const QString& target);
// Replaces the library's content with the file's in one step of the engine; raises DbError and leaves the
// library as it was when that fails.
void restoreDatabase(const EngineFile& source);

// Whether an engine failure (DbError::engineCode) means a damaged file or one that is no database.
bool isDamageCode(int engineCode);
// Whether it means a library that cannot be written (a read-only file or folder).
bool isReadOnlyCode(int engineCode);
