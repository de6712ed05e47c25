#pragma once
// The query object: the one way any window reaches the tables.
//
// SQL is held as lines with named parameters (:ParNazev). Opening reads the result; the current row is
// 1-based. Events are plain callbacks, so an exception thrown by a handler travels back through the code
// that opened or moved the query. Data-bound views watch the query through observers, which are told
// before the events run and never throw.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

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

    void setText(const QString& param, const QString& value);
    void setInt(const QString& param, int32_t value);
    void setInt64(const QString& param, int64_t value);
    void setDate(const QString& param, const QDate& value);
    void setNull(const QString& param);

    // Opening an open query or closing a closed one does nothing.
    void open();
    void close();
    bool active() const { return active_; }
    // INSERT, UPDATE, DELETE: no result is read.
    void exec();

    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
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

    // Any row, for data-bound views. Row is 0-based.
    int fieldIndex(const QString& field) const;
    QString textAt(int row, int fieldIndex) const;

    std::function<void()> afterOpen;
    std::function<void()> afterScroll;
    std::function<void()> beforeClose;

    int addObserver(Observer observer);
    void removeObserver(int id);

private:
    void moveToIndex(int index);
    void notify(Change change);
    QString textOf(const QVariant& value, int fieldIndex) const;

    QString name_;
    QStringList lines_;
    std::map<QString, QVariant> params_; // by lower-case name
    bool active_ = false;
    QStringList fields_;
    std::vector<bool> dateField_;
    std::vector<std::vector<QVariant>> rows_;
    int current_ = -1;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
};

// Columns that hold calendar dates (stored as ISO text, read as text in the short date format).
bool isDateColumn(const QString& field);

// All of a user action's statements or none of them: commits only when told, rolls back otherwise.
class Transaction {
public:
    Transaction();
    ~Transaction();
    void commit();

private:
    bool done_ = false;
};
