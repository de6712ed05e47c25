/*
 * Runs SQL on the default database connection and reads the whole result into memory on open, so
 * rows can be moved over freely and shown by views. Named parameters are rewritten into positional
 * ones and bound from a map keyed by lower-case name. Field names, per-column date flags and rows
 * are then filled. Every move goes through moveToIndex, which tells observers before afterScroll
 * runs. Open tells observers before afterOpen, and close runs beforeClose before telling them.
 * Transaction wraps begin, commit and rollback on the same default connection.
 */
#include "data/query.h"

#include "data/conversions.h"
#include "data/dates.h"
#include "data/errors.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Turns the named parameters of the text into positional ones, in order of appearance, skipping literals.
QString positional(const QString& sql, QStringList& names)
{
    // Example: "WHERE a = :Par1 AND b = ':x'" becomes "WHERE a = ? AND b = ':x'" and adds "Par1"
    // to names. A doubled quote ('it''s') closes the literal and at once reopens it, so its text
    // still stays literal.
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
        // A colon counts as a parameter only before a letter or underscore. Each appearance adds a
        // name, so a parameter used twice is bound twice, in order.
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            // Set one short of j because the loop's ++i moves onto the first character after the
            // name.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

DbError engineError(const QSqlQuery& q, const QString& sql)
{
    const QSqlError e = q.lastError();
    // Takes the engine's own message first, then Qt's text, then a fixed text, so the error is
    // never empty.
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (text.isEmpty()) text = QStringLiteral("chyba databáze");
    Q_UNUSED(sql);
    return DbError(text);
}

} // namespace

bool isDateColumn(const QString& field)
{
    static const QStringList dates = {QStringLiteral("datum_naroz"), QStringLiteral("datum_pujc"),
                                      QStringLiteral("ma_vratit"), QStringLiteral("datum_vrac")};
    // Lower-casing makes the match case-insensitive, so "Ma_Vratit" and "MA_VRATIT" both count as
    // date columns.
    return dates.contains(field.toLower());
}

Query::Query(QString name) : name_(std::move(name)) {}

Query::~Query()
{
    // Iterates a copy, so an observer that removes itself or another during the call does not
    // disturb the loop.
    const auto observers = observers_;
    for (const auto& o : observers) o.second(Change::Destroyed);
}

void Query::clearSql() { lines_.clear(); }
void Query::addSql(const QString& line) { lines_ << line; }
void Query::setSql(const QStringList& lines) { lines_ = lines; }

// Names are lowered both here and at binding, so setText("ParDen") matches ":parden" in the SQL.
void Query::setText(const QString& param, const QString& value) { params_[param.toLower()] = value; }
void Query::setInt(const QString& param, int32_t value) { params_[param.toLower()] = QVariant(value); }
void Query::setInt64(const QString& param, int64_t value) { params_[param.toLower()] = QVariant(qint64{value}); }
void Query::setDate(const QString& param, const QDate& value)
{
    // Dates are bound as ISO text, the form they are stored in. An invalid date binds NULL.
    params_[param.toLower()] = value.isValid() ? QVariant(isoDate(value)) : QVariant();
}
void Query::setNull(const QString& param) { params_[param.toLower()] = QVariant(); }

static void prepareAndBind(QSqlQuery& q, const QStringList& lines, const std::map<QString, QVariant>& params)
{
    QStringList names;
    const QString text = positional(lines.join(QLatin1Char('\n')), names);
    if (!q.prepare(text)) throw engineError(q, text);
    for (const QString& name : names) {
        const auto it = params.find(name.toLower());
        // A name in the SQL with no value set raises DbError before anything runs.
        if (it == params.end()) throw DbError(QStringLiteral("Parametr '%1' nemá hodnotu").arg(name));
        q.addBindValue(it->second);
    }
}

void Query::open()
{
    if (active_) return;
    QSqlQuery q;
    // Forward-only is enough because every row is copied into rows_ here.
    q.setForwardOnly(true);
    prepareAndBind(q, lines_, params_);
    if (!q.exec()) throw engineError(q, lines_.join(QLatin1Char(' ')));
    const QSqlRecord record = q.record();
    fields_.clear();
    dateField_.clear();
    for (int i = 0; i < record.count(); ++i) {
        fields_ << record.fieldName(i);
        // These flags decide which columns textOf shows as dates.
        dateField_.push_back(isDateColumn(record.fieldName(i)));
    }
    rows_.clear();
    const int columns = record.count();
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) row.push_back(q.value(i));
        rows_.push_back(std::move(row));
    }
    // Errors met while fetching rows surface only after the loop, so they are checked here.
    if (q.lastError().isValid()) throw engineError(q, lines_.join(QLatin1Char(' ')));
    // Index 0 is the first row; -1 means an empty result has no current row.
    current_ = rows_.empty() ? -1 : 0;
    active_ = true;
    notify(Change::Opened);
    if (afterOpen) afterOpen();
    // afterScroll runs only when a row actually became current.
    if (!rows_.empty() && afterScroll) afterScroll();
}

void Query::close()
{
    if (!active_) return;
    // beforeClose runs while the rows are still readable.
    if (beforeClose) beforeClose();
    active_ = false;
    rows_.clear();
    current_ = -1;
    notify(Change::Closed);
}

void Query::exec()
{
    QSqlQuery q;
    // The statement runs without touching the open state, the rows or the current row.
    prepareAndBind(q, lines_, params_);
    if (!q.exec()) throw engineError(q, lines_.join(QLatin1Char(' ')));
}

void Query::moveToIndex(int index)
{
    if (!active_ || rows_.empty()) return;
    // Clamping makes moves past either end land on the nearest row. With 5 rows and index 4
    // current, next() asks for 5, which is clamped to 4, and returns without notifying.
    index = std::clamp(index, 0, recordCount() - 1);
    if (index == current_) return;
    current_ = index;
    notify(Change::Scrolled);
    if (afterScroll) afterScroll();
}

void Query::first() { moveToIndex(0); }
void Query::next() { moveToIndex(current_ + 1); }
void Query::prior() { moveToIndex(current_ - 1); }
void Query::last() { moveToIndex(recordCount() - 1); }
// recNo is 1-based, so moveTo(1) makes index 0 current.
void Query::moveTo(int recNo) { moveToIndex(recNo - 1); }

bool Query::locate(const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    if (column < 0 || !active_) return false;
    // Values compare as text, so an integer 7 matches the string "7". Null cells never match.
    const QString wanted = value.toString();
    for (int i = 0; i < recordCount(); ++i) {
        const QVariant& v = rows_[i][column];
        if (!v.isNull() && v.toString() == wanted) {
            moveToIndex(i);
            return true;
        }
    }
    return false;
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
        // A date column's ISO text is shown in the short date format. Text that does not parse is
        // shown as stored.
        return d.isValid() ? formatDate(d) : value.toString();
    }
    // Doubles use the default locale's separator and the fewest digits that read back as the same
    // value.
    if (value.typeId() == QMetaType::Double) return QLocale().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return value.toString();
}

QString Query::textAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fields_.size()) return {};
    return textOf(rows_[row][column], column);
}

QVariant Query::value(const QString& field) const
{
    const int column = fieldIndex(field);
    if (current_ < 0 || column < 0) return {};
    return rows_[current_][column];
}

QString Query::text(const QString& field) const
{
    const int column = fieldIndex(field);
    if (current_ < 0 || column < 0) return {};
    return textOf(rows_[current_][column], column);
}

int32_t Query::integer(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull()) return 0;
    // Integer values are narrowed to 32 bits. Any other type is parsed from its text by toInt.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return static_cast<int32_t>(v.toLongLong());
    return toInt(v.toString());
}

QDate Query::date(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull()) return {};
    const QDate d = fromIsoDate(v.toString());
    // A non-null date column holding text that is not an ISO date raises ConversionError, rather
    // than reading as an invalid date.
    if (!d.isValid()) throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
    return d;
}

int Query::addObserver(Observer observer)
{
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    observers_.emplace_back(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void Query::removeObserver(int id)
{
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void Query::notify(Change change)
{
    for (const auto& o : observers_) o.second(change);
}

Transaction::Transaction()
{
    QSqlDatabase db = QSqlDatabase::database();
    // Begins on the default connection and raises DbError when that fails.
    if (!db.transaction()) throw DbError(db.lastError().text());
}

Transaction::~Transaction()
{
    // Without a successful commit, leaving scope rolls back, including when an exception unwinds
    // the user action.
    if (!done_) QSqlDatabase::database().rollback();
}

void Transaction::commit()
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.commit()) throw DbError(db.lastError().text());
    // done_ is set only after a successful commit, so a failed commit is still rolled back by the
    // destructor.
    done_ = true;
}
