#include "data/db/query.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/base/error_texts.h"
#include "data/base/errors.h"
#include "data/db/engine.h"
#include "data/db/schema.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

// Turns the named parameters of the text into positional ones, in order of appearance, skipping literals.
QString positional(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// The first page is read at the open; a result of up to this many rows is counted while it is stepped
// through, a bigger one by the engine, which need not build the rows to count them (unless the engine has
// sorted the result, when all its rows are made before the first one and the rest are counted in passing).
constexpr int kPageRows = 64;
constexpr int kCountedByStepping = 20000;
// Runs of moves to the next row read pages that double up to this size.
constexpr int kLongestFetch = 4096;

// The statement without trailing semicolons and white space, which would end it before what follows.
QByteArray ended(QByteArray sql)
{
    while (!sql.isEmpty() && (sql.endsWith(';') || QChar::isSpace(sql.back())))
        sql.chop(1);
    return sql;
}

} // namespace

std::function<void(const QString&, const QVariantList&)> Query::trace;

Query::Query(QString name) : name_(std::move(name)) {}

Query::~Query()
{
    const auto observers = observers_;
    for (const auto& o : observers)
        o.second(Change::Destroyed);
}

void Query::clearSql()
{
    setSql({});
}
void Query::addSql(const QString& line)
{
    lines_ << line;
    countLines_.clear();
    positionLines_.clear();
    beforeRun_ = nullptr;
}
void Query::setSql(const QStringList& lines)
{
    lines_ = lines;
    countLines_.clear();
    positionKey_.clear();
    positionLines_.clear();
    beforeRun_ = nullptr;
}
void Query::setCountSql(const QStringList& lines)
{
    countLines_ = lines;
}
void Query::setBeforeRun(std::function<void()> step)
{
    beforeRun_ = std::move(step);
}
void Query::setPositionSql(const QString& keyField, const QStringList& lines)
{
    positionKey_ = keyField;
    positionLines_ = lines;
}

void Query::setText(const QString& param, const QString& value)
{
    params_[param.toLower()] = value;
}
void Query::setInt(const QString& param, int32_t value)
{
    params_[param.toLower()] = QVariant(value);
}
void Query::setInt64(const QString& param, int64_t value)
{
    params_[param.toLower()] = QVariant(qint64{value});
}
void Query::setDate(const QString& param, const QDate& value)
{
    params_[param.toLower()] = value.isValid() ? QVariant(isoDate(value)) : QVariant();
}
void Query::setNull(const QString& param)
{
    params_[param.toLower()] = QVariant();
}

// The text with positional parameters, and their values in that order.
static std::pair<QByteArray, QVariantList> statementOf(const QStringList& lines,
                                                       const std::map<QString, QVariant>& params)
{
    QStringList names;
    const QString text = positional(lines.join(QLatin1Char('\n')), names);
    QVariantList values;
    for (const QString& name : names) {
        const auto it = params.find(name.toLower());
        if (it == params.end()) throw DbError(QStringLiteral("Parametr '%1' nemá hodnotu").arg(name));
        values << it->second;
    }
    if (Query::trace) Query::trace(text, values);
    return {text.toUtf8(), values};
}

void Query::open()
{
    if (active_) return;
    if (beforeRun_) beforeRun_();
    auto [sql, values] = statementOf(lines_, params_);
    std::vector<Row> first;
    int count = 0;
    bool counted = false;
    QStringList fields;
    std::vector<bool> dateField;
    {
        Statement statement(sql, values);
        const int columns = statement.columns();
        for (int i = 0; i < columns; ++i) {
            fields << statement.name(i);
            dateField.push_back(isDateColumn(fields.last()));
        }
        const auto readRow = [&] {
            Row row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.push_back(statement.value(i));
            first.push_back(std::move(row));
        };
        if (!countLines_.isEmpty()) {
            // Counted first: no rows are looked for when there are none.
            const auto [countSql, countValues] = statementOf(countLines_, params_);
            Statement total(countSql, countValues);
            if (total.step()) count = static_cast<int>(total.value(0).toLongLong());
            counted = true;
            while (static_cast<int>(first.size()) < std::min(count, kPageRows) && statement.step())
                readRow();
        } else {
            while ((count < kCountedByStepping || statement.sorted()) && statement.step()) {
                if (count < kPageRows) readRow();
                ++count;
            }
            counted = count < kCountedByStepping || statement.sorted() || !statement.step();
        }
    }
    if (!counted) {
        Statement total("SELECT COUNT(*) FROM (\n" + ended(sql) + "\n)", values);
        total.step();
        count = static_cast<int>(total.value(0).toLongLong());
    }
    fields_ = fields;
    dateField_ = std::move(dateField);
    statement_ = std::move(sql);
    values_ = std::move(values);
    count_ = count;
    runs_.clear();
    readFromStart_ = false;
    if (!first.empty()) runs_.emplace(0, std::move(first));
    lastFetchEnd_ = static_cast<int>(std::min(count_, kPageRows));
    nextFetchSize_ = kPageRows;
    current_ = count_ > 0 ? 0 : -1;
    active_ = true;
    notify(Change::Opened);
    if (afterOpen) afterOpen();
    if (count_ > 0 && afterScroll) afterScroll();
}

void Query::close()
{
    if (!active_) return;
    if (beforeClose) beforeClose();
    active_ = false;
    runs_.clear();
    statement_.clear();
    values_.clear();
    count_ = 0;
    current_ = -1;
    notify(Change::Closed);
}

int Query::exec()
{
    const auto [sql, values] = statementOf(lines_, params_);
    Statement statement(sql, values);
    while (statement.step()) {
    }
    return statement.changes();
}

const Query::Row* Query::row(int index) const
{
    if (!active_ || index < 0 || index >= count_) return nullptr;
    auto it = runs_.upper_bound(index);
    if (it != runs_.begin()) {
        const auto& [start, rows] = *std::prev(it);
        if (index < start + static_cast<int>(rows.size())) return &rows[index - start];
    }
    fetch(index);
    it = runs_.upper_bound(index);
    if (it == runs_.begin()) return nullptr;
    const auto& [start, rows] = *std::prev(it);
    return index < start + static_cast<int>(rows.size()) ? &rows[index - start] : nullptr;
}

// Reads the rows from the page of `index` on, up to the next rows already read: runs the statement again
// and steps over the rows before them.
void Query::fetch(int index) const
{
    const auto next = runs_.upper_bound(index);
    int from = index / kPageRows * kPageRows;
    if (next != runs_.begin()) {
        const auto& [start, rows] = *std::prev(next);
        from = std::max(from, start + static_cast<int>(rows.size()));
    }
    // Moving on row by row reads ever longer pages, so that going through a whole result stays linear.
    nextFetchSize_ = from == lastFetchEnd_ ? std::min(nextFetchSize_ * 2, kLongestFetch) : kPageRows;
    int to = std::min(count_, from + std::max(nextFetchSize_, index - from + 1));
    if (next != runs_.end()) to = std::min(to, next->first);
    // The engine passes over the rows before the page without handing them out one by one. A list in the
    // order of its keys is read from its end backwards when fewer rows follow the page than precede it.
    const bool backwards = !positionLines_.isEmpty() && !readFromStart_ && count_ - to < from;
    const QByteArray sql = backwards ? "SELECT * FROM (\n" + ended(statement_) + "\n)\nORDER BY \"" +
                                           positionKey_.toUtf8() + "\" DESC LIMIT ? OFFSET ?"
                                     : ended(statement_) + "\nLIMIT ? OFFSET ?";
    const QVariantList values = QVariantList(values_) << (to - from) << (backwards ? count_ - to : from);
    beforeRerun(sql, values);
    Statement statement(sql, values);
    const int columns = static_cast<int>(fields_.size());
    std::vector<Row> rows;
    rows.reserve(to - from);
    while (statement.step()) {
        Row row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.push_back(statement.value(c));
        rows.push_back(std::move(row));
    }
    if (backwards) std::reverse(rows.begin(), rows.end());
    lastFetchEnd_ = to;
    // Fewer rows than counted: the tables changed since the open; the missing rows stay empty.
    if (!rows.empty()) runs_.emplace(from, std::move(rows));
}

void Query::beforeRerun(const QByteArray& sql, const QVariantList& values) const
{
    if (beforeRun_) beforeRun_();
    if (trace) trace(QString::fromUtf8(sql), values);
}

void Query::moveToIndex(int index)
{
    if (!active_ || count_ == 0) return;
    index = std::clamp(index, 0, count_ - 1);
    if (index == current_) return;
    row(index); // read now, so that the row stays as it is while it is current
    current_ = index;
    notify(Change::Scrolled);
    if (afterScroll) afterScroll();
}

void Query::first()
{
    moveToIndex(0);
}
void Query::next()
{
    moveToIndex(current_ + 1);
}
void Query::prior()
{
    moveToIndex(current_ - 1);
}
void Query::last()
{
    moveToIndex(recordCount() - 1);
}
void Query::moveTo(int recNo)
{
    moveToIndex(recNo - 1);
}

bool Query::locate(const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    if (column < 0 || !active_) return false;
    const QString wanted = value.toString();
    const auto matches = [&](const QVariant& v) { return !v.isNull() && v.toString() == wanted; };
    // The rows at hand first, then the whole result in the engine, reading only the one field.
    int found = -1;
    int covered = 0; // the rows before this index are all at hand
    for (const auto& [start, rows] : runs_) {
        if (start != covered) break;
        for (size_t i = 0; i < rows.size() && found < 0; ++i)
            if (matches(rows[i][column])) found = start + static_cast<int>(i);
        if (found >= 0) break;
        covered = start + static_cast<int>(rows.size());
    }
    // The position of the row in the engine: first through the key alone, which an index can give without
    // reading the rows; among rows equal in the sort order it may come in another order than the whole statement
    // gives them, so the row at that position must be the one, else the whole statement is read.
    const auto position = [&](const QByteArray& sql, int valueColumn) {
        beforeRerun(sql, values_);
        Statement statement(sql, values_);
        for (int i = 0; i < count_ && statement.step(); ++i)
            if (i >= covered && matches(statement.value(valueColumn))) return i;
        return -1;
    };
    if (found < 0 && covered < count_ && !positionLines_.isEmpty() &&
        field.compare(positionKey_, Qt::CaseInsensitive) == 0) {
        auto params = params_;
        params[QStringLiteral("parklic")] = value;
        const auto [sql, values] = statementOf(positionLines_, params);
        if (beforeRun_) beforeRun_();
        Statement statement(sql, values);
        if (!statement.step()) return false;
        const int before = static_cast<int>(statement.value(0).toLongLong());
        if (before < count_) {
            moveToIndex(before);
            if (matches(this->value(field))) return true;
            if (!readFromStart_) {
                // The rows are no longer as many as counted at the open, so the pages read from the end are
                // off: they are read from the start from now on, where the count before the key places them.
                readFromStart_ = true;
                runs_.clear();
                if (matches(this->value(field))) return true;
            }
        }
    }
    if (found < 0 && covered < count_) {
        const QByteArray keyOnly = "SELECT \"" + fields_[column].toUtf8() + "\" FROM (" + ended(statement_) + "\n)";
        found = position(keyOnly, 0);
        if (found >= 0) {
            moveToIndex(found);
            if (matches(this->value(field))) return true;
        }
        found = position(statement_, column);
    }
    if (found < 0) return false;
    moveToIndex(found);
    return true;
}

template <class T> std::optional<T> Query::readFirst(const QStringList& sql, T (Query::*read)(const QString&) const)
{
    close();
    setSql(sql);
    open();
    std::optional<T> value;
    try {
        if (!isEmpty()) value = (this->*read)(fields_.front());
    } catch (...) {
        close();
        throw;
    }
    close();
    return value;
}

std::optional<QString> Query::readText(const QStringList& sql)
{
    return readFirst(sql, &Query::text);
}
std::optional<int32_t> Query::readInteger(const QStringList& sql)
{
    return readFirst(sql, &Query::integer);
}
std::optional<QDate> Query::readDate(const QStringList& sql)
{
    return readFirst(sql, &Query::date);
}

int Query::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString Query::textOf(const QVariant& value, int column) const
{
    if (value.isNull()) return {};
    if (dateField_[column]) {
        const QDate d = fromIsoDate(value.toString());
        return d.isValid() ? formatDate(d) : value.toString();
    }
    if (value.typeId() == QMetaType::Double) return numberText(value.toDouble());
    return value.toString();
}

QString Query::textAt(int index, int column) const
{
    if (index < 0 || index >= count_ || column < 0 || column >= fields_.size()) return {};
    const Row* r = row(index);
    return r ? textOf((*r)[column], column) : QString();
}

QVariant Query::value(const QString& field) const
{
    const int column = fieldIndex(field);
    if (current_ < 0 || column < 0) return {};
    const Row* r = row(current_);
    return r ? (*r)[column] : QVariant();
}

QString Query::text(const QString& field) const
{
    const int column = fieldIndex(field);
    if (current_ < 0 || column < 0) return {};
    const Row* r = row(current_);
    return r ? textOf((*r)[column], column) : QString();
}

int32_t Query::integer(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return static_cast<int32_t>(v.toLongLong());
    return toInt(v.toString());
}

QDate Query::date(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull()) return {};
    const QDate d = fromIsoDate(v.toString());
    if (!d.isValid()) throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
    return d;
}

int Query::addObserver(Observer observer)
{
    observers_.emplace_back(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void Query::removeObserver(int id)
{
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void Query::notify(Change change)
{
    for (const auto& o : observers_)
        o.second(change);
}

void eachRow(const QString& sql, const QVariantList& values, const std::function<void(const QVariantList& row)>& row)
{
    if (Query::trace) Query::trace(sql, values);
    Statement statement(sql.toUtf8(), values);
    QVariantList fields;
    while (statement.step()) {
        if (!row) continue;
        fields.clear();
        for (int i = 0; i < statement.columns(); ++i)
            fields << statement.value(i);
        row(fields);
    }
}

bool RawRow::isNull(int column) const
{
    return sqlite3_value_type(values_[column]) == SQLITE_NULL;
}

int64_t RawRow::integer(int column) const
{
    return sqlite3_value_int64(values_[column]);
}

std::string_view RawRow::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values_[column]));
    return text ? std::string_view(text, sqlite3_value_bytes(values_[column])) : std::string_view();
}

void eachRawRow(const QString& sql, const QVariantList& values, const std::function<void(const RawRow& row)>& row)
{
    if (Query::trace) Query::trace(sql, values);
    Statement statement(sql.toUtf8(), values);
    RawRow raw;
    raw.values_.resize(statement.columns());
    while (statement.step()) {
        // The values of the row, taken once: each call of the statement's column functions takes the
        // connection's lock, the values' own functions do not (the connection is used by one thread).
        for (size_t c = 0; c < raw.values_.size(); ++c)
            raw.values_[c] = sqlite3_column_value(statement.handle(), static_cast<int>(c));
        row(raw);
    }
}

Transaction::Transaction()
{
    Statement("BEGIN", {}).step();
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::rollback()
{
    if (done_) return;
    done_ = true;
    try {
        Statement("ROLLBACK", {}).step();
    } catch (const DbError&) {
        // The engine has rolled back on its own (a failed COMMIT, a full disk), or the library was closed.
    }
}

void Transaction::commit()
{
    Statement("COMMIT", {}).step();
    done_ = true;
}
