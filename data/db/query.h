#pragma once
// The query object: the one way any window reaches the tables.
//
// SQL is held as lines with named parameters (:ParNazev). Opening runs the statement and counts its rows;
// the rows themselves are read from the engine as they are needed (a page at a time, runs of moves to the
// next row in growing pages), so a list of a million loans costs no more than the rows that are shown.
// No statement stays pending between calls: a page is read by running the statement again with LIMIT and
// OFFSET, which gives the same rows as long as the tables have not changed. Rows already read keep the values
// they were read with; the record count is that of the open; a row first read after a write to the tables
// comes from the tables as they are then. The current row is 1-based. Events are plain callbacks, so an
// exception thrown by a handler travels back through the code that opened or moved the query. Data-bound
// views watch the query through observers, which are told before the events run and never throw.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3_value;

class Query {
  public:
    enum class Change { Opened, Scrolled, Closed, Destroyed };
    using Observer = std::function<void(Change)>;

    explicit Query(QString name = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& objectName() const { return name_; }

    // SQL text held as lines. Parameter values survive changes of the text.
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QStringList& lines);
    const QStringList& sql() const { return lines_; }
    // What belongs to the text and goes with any change of it: a statement with the same parameters that
    // gives the number of rows (one row, one value) more cheaply than stepping through them, and a step
    // that runs before the statement does, at the open and at every later read (a search brings its index
    // up to date there).
    void setCountSql(const QStringList& lines);
    void setBeforeRun(std::function<void()> step);
    // For a result in the order of its key field: a statement with the same parameters and :ParKlic that
    // gives the number of rows before the row with that key, or no row when the result has none. Locating
    // by the key then costs a count in the engine instead of reading the keys of the rows before it; the
    // row found there is checked as any located row is.
    void setPositionSql(const QString& keyField, const QStringList& lines);

    void setText(const QString& param, const QString& value);
    void setInt(const QString& param, int32_t value);
    void setInt64(const QString& param, int64_t value);
    void setDate(const QString& param, const QDate& value);
    void setNull(const QString& param);

    // Opening an open query or closing a closed one does nothing.
    void open();
    void close();
    bool active() const { return active_; }
    // INSERT, UPDATE, DELETE: no result is read. Returns the number of rows the statement changed.
    int exec();

    int recordCount() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // 1-based number of the current row; 0 with no current row.
    int recNo() const { return current_ + 1; }
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int recNo);
    // Makes current the first row whose field equals the value exactly; otherwise the current row stays.
    bool locate(const QString& field, const QVariant& value);

    // Fields of the current row by name, case-insensitive. With no current row: empty text, 0, invalid date.
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    QString text(const QString& field) const;
    int32_t integer(const QString& field) const; // an empty value reads 0; raises ConversionError otherwise
    QDate date(const QString& field) const;
    QVariant value(const QString& field) const;

    // A statement of one row and one value (a re-check of what a list showed, a count, a maximum): runs the
    // text with the parameters set so far and reads the first field of its first row as a field of the
    // current row reads; no value when the statement gives no row. The query is closed before and after.
    std::optional<QString> readText(const QStringList& sql);
    std::optional<int32_t> readInteger(const QStringList& sql);
    std::optional<QDate> readDate(const QStringList& sql);

    // Any row, for data-bound views. Row is 0-based.
    int fieldIndex(const QString& field) const;
    QString textAt(int row, int fieldIndex) const;

    std::function<void()> afterOpen;
    std::function<void()> afterScroll;
    std::function<void()> beforeClose;

    // Told of every statement that open() and exec() run: its text with the parameters as "?" and their
    // values in that order. Measurements replay the statements through the engine alone.
    static std::function<void(const QString& sql, const QVariantList& values)> trace;

    int addObserver(Observer observer);
    void removeObserver(int id);

  private:
    using Row = std::vector<QVariant>;
    void moveToIndex(int index);
    void notify(Change change);
    // Before the open result's statement runs again (as `sql`): the step before it, and the trace.
    void beforeRerun(const QByteArray& sql, const QVariantList& values) const;
    QString textOf(const QVariant& value, int fieldIndex) const;
    // The row at 0-based index, read from the engine when it is not at hand; null when there is none.
    const Row* row(int index) const;
    void fetch(int index) const;
    // Opens the text alone and reads its first row's first field with `read`, then closes.
    template <class T> std::optional<T> readFirst(const QStringList& sql, T (Query::*read)(const QString&) const);

    QString name_;
    QStringList lines_;
    QStringList countLines_;
    QString positionKey_;
    QStringList positionLines_;
    std::function<void()> beforeRun_;
    std::map<QString, QVariant> params_; // by lower-case name
    bool active_ = false;
    QStringList fields_;
    std::vector<bool> dateField_;
    // The open result: the statement as run, its values, the number of rows, and the rows read so far in
    // runs of consecutive rows keyed by the index of their first row.
    QByteArray statement_;
    QVariantList values_;
    int count_ = 0;
    mutable std::map<int, std::vector<Row>> runs_;
    // Pages are read from the start only: the rows were found not to be as many as counted.
    bool readFromStart_ = false;
    mutable int lastFetchEnd_ = -1;
    mutable int nextFetchSize_ = 0;
    int current_ = -1;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
};

// Runs a statement (positional "?" parameters) once and hands each of its rows to `row` as it is stepped:
// for passes over a whole table, which a query would read page by page. Traced like a query's statements.
void eachRow(const QString& sql, const QVariantList& values = {},
             const std::function<void(const QVariantList& row)>& row = {});

// A row of a statement as the engine holds it while the statement is stepped, read without conversion: for
// passes over many rows, where a QVariant for every value would cost more than the engine's own work. Valid
// only inside the call that it is handed to.
class RawRow {
  public:
    bool isNull(int column) const;
    int64_t integer(int column) const;       // a null value reads 0
    std::string_view text(int column) const; // UTF-8; a null value reads empty

  private:
    RawRow() = default;
    friend void eachRawRow(const QString&, const QVariantList&, const std::function<void(const RawRow&)>&);
    std::vector<sqlite3_value*> values_;
};

// eachRow with the rows read raw.
void eachRawRow(const QString& sql, const QVariantList& values, const std::function<void(const RawRow& row)>& row);

// All of a user action's statements or none of them: commits only when told, rolls back otherwise.
class Transaction {
  public:
    Transaction();
    ~Transaction();
    void commit();
    // Undoes what was written so far, at once rather than at the end of the scope.
    void rollback();

  private:
    bool done_ = false;
};
