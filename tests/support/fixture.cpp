/*
 * Test support for the library database and for dialogs. MessageBoxes installs a callback in the
 * msg seam that records each box and answers it from a queue. Live instances form a stack through
 * current_ and outer_: each one destroyed merges its leftovers into the one beneath it and
 * reinstalls that one. LibraryFixture moves the working directory into a temporary folder, sets
 * the Czech locale and a fixed today, and opens the database there, restoring the directory and
 * today on destruction. whenModal and ModalWatch check for an active modal widget from a 10 ms
 * timer, so they act only while an event loop runs, such as the modal window's own.
 */
#include "support/fixture.h"

#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/db/schema.h"
#include "data/library/settings_files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

// The innermost live instance, or null when none is alive.
MessageBoxes* MessageBoxes::current_ = nullptr;

// The new instance takes over the seam; the outer one keeps its queue and records untouched until
// this one ends.
MessageBoxes::MessageBoxes() : outer_(current_)
{
    current_ = this;
    install();
}

MessageBoxes::~MessageBoxes()
{
    // With no outer instance left, the seam is cleared so that boxes no longer call into a
    // destroyed object.
    current_ = outer_;
    if (!outer_) {
        msg::setSeam(nullptr);
        return;
    }
    // Boxes not taken are appended after the outer instance's, unused answers go to the back of
    // its queue, and the flags are ORed. The outer instance's settled() and describe() therefore
    // count the inner one's leftovers, and install() points the seam back at it.
    outer_->shown_ += shown_;
    outer_->answers_.insert(outer_->answers_.end(), answers_.begin(), answers_.end());
    outer_->unexpected_ = outer_->unexpected_ || unexpected_;
    outer_->unansweredConfirmation_ = outer_->unansweredConfirmation_ || unansweredConfirmation_;
    outer_->install();
}

void MessageBoxes::install()
{
    // The callback captures this, so it is valid only until the destructor reinstalls the outer
    // instance or clears the seam. onShow sees the box already recorded. For example, after
    // answer(true) and two boxes, the first gets true and the second gets false with unexpected_
    // set.
    msg::setSeam([this](msg::Kind kind, const QString& text) {
        shown_.append({kind, text});
        if (onShow) onShow(shown_.last());
        if (answers_.empty()) {
            unexpected_ = true;
            unansweredConfirmation_ = unansweredConfirmation_ || kind == msg::Kind::Confirmation;
            return false;
        }
        const bool ok = answers_.front();
        answers_.pop_front();
        return ok;
    });
}

// Resetting the flags as well makes settled() true at once.
void MessageBoxes::ignoreRest()
{
    shown_.clear();
    answers_.clear();
    unexpected_ = false;
    unansweredConfirmation_ = false;
}

void MessageBoxes::answer(bool ok)
{
    answers_.push_back(ok);
}

// Only the shown boxes are cleared; queued answers and the flags stay, so settled() still fails on
// an answer left over.
QList<MessageBoxes::Shown> MessageBoxes::take()
{
    QList<Shown> out = shown_;
    shown_.clear();
    return out;
}

QString boxLine(msg::Kind kind, const QString& text)
{
    return msg::kindName(kind) + QStringLiteral(": ") + text;
}

QString boxLines(const QList<MessageBoxes::Shown>& shown)
{
    QStringList lines;
    for (const MessageBoxes::Shown& s : shown)
        lines << boxLine(s.kind, s.text);
    return lines.join(QLatin1Char('\n'));
}

// Empty when nothing is left. One box and two unused answers give that box's line followed by "2
// answer(s) never used".
QString MessageBoxes::describe() const
{
    QStringList lines;
    if (!shown_.isEmpty()) lines << boxLines(shown_);
    if (!answers_.empty()) lines << QStringLiteral("%1 answer(s) never used").arg(answers_.size());
    return lines.join(QLatin1Char('\n'));
}

LibraryFixture::LibraryFixture(const QDate& day)
{
    // Throwing here comes before the working directory changes, so a failed construction leaves
    // the process where it was.
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    setToday(day);
    openDatabase();
}

// The file is removed after it is closed, so the next open makes it afresh at the target version.
// The target goes back to 0 whether or not the open throws, so later opens are not held at this
// version.
void makeLibraryOfVersion(int version)
{
    closeDatabase();
    QFile::remove(kDatabaseFile);
    setSchemaTargetForTests(version);
    try {
        openDatabase();
    } catch (...) {
        setSchemaTargetForTests(0);
        throw;
    }
    setSchemaTargetForTests(0);
}

// Undoes the constructor in reverse: the database is closed before the directory changes back, and
// today is set to an invalid date.
LibraryFixture::~LibraryFixture()
{
    closeDatabase();
    setToday(QDate());
    QDir::setCurrent(previousDir_);
}

void LibraryFixture::writeSettings(const QStringList& lines)
{
    writeLines(kSettingsFile, lines);
}

// The date is written with formatDate, the desk's format, not with the ISO text that run binds
// into SQL.
void LibraryFixture::writeLastRun(const QDate& date)
{
    writeLines(kLastRunFile, {formatDate(date)});
}

// Runs the statement with its parameters bound (dates as ISO text); throws on an error.
static QSqlQuery run(const QString& sql, const QVariantList& params)
{
    QSqlQuery q;
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& p : params)
        q.addBindValue(p.typeId() == QMetaType::QDate ? QVariant(isoDate(p.toDate())) : p);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

void LibraryFixture::exec(const QString& sql, const QVariantList& params)
{
    run(sql, params);
}

QVariant LibraryFixture::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = run(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

// An invalid date becomes SQL NULL; a loan not yet returned, for example, gets a NULL Datum_Vrac.
static QVariant orNull(const QDate& d)
{
    return d.isValid() ? QVariant(isoDate(d)) : QVariant();
}

// Residence and birth date are fixed values. The key is read with last_insert_rowid on the same
// connection right after the insert.
int LibraryFixture::addCustomer(const QString& trida, const QString& prijmeni, const QString& jmeno, int dluhy,
                                const QVariant& dluhyZapl, const QString& email)
{
    exec(
        QStringLiteral("INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, Dluhy, Dluhy_zapl)"
                       " VALUES (?, ?, ?, 'Brno', '2014-03-02', ?, ?, ?)"),
        {trida, prijmeni, jmeno, email, dluhy, dluhyZapl});
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

int LibraryFixture::addMedium(const QString& nazev, const QString& autor, const QString& druh, const QVariant& cena,
                              const QString& stav)
{
    exec(QStringLiteral("INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav) VALUES (?, ?, ?, 'pohádka', "
                        "'Albatros', ?, ?)"),
         {nazev, autor, druh, cena, stav});
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

int LibraryFixture::addLoan(int idOsoby, int idMedia, const QDate& pujc, const QDate& maVratit, const QString& stav,
                            const QDate& vrac, const QVariant& pokuta)
{
    exec(QStringLiteral("INSERT INTO historie (ID_Osoby, ID_Media, Datum_Pujc, Ma_Vratit, Datum_Vrac, Stav, Pokuta)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {idOsoby, idMedia, orNull(pujc), orNull(maVratit), orNull(vrac), stav, pokuta});
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

// Rows are sorted by their first column, and NULL is shown as <null> so that it differs from empty
// text. Each entry looks like "media:3|Nazev|…".
QStringList libraryRows()
{
    QStringList out;
    for (const char* table : {"zakaznici", "media", "historie"}) {
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table))))
            throw std::runtime_error(q.lastError().text().toStdString());
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            out << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

int debtOf(int idOsoby)
{
    return LibraryFixture::scalar(QStringLiteral("SELECT Dluhy FROM zakaznici WHERE ID_Osoby = ?"), {idOsoby}).toInt();
}

// A missing file and an empty one give the same empty result.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure the QVERIFY2 and QCOMPARE macros return from this function only; the failure is
// recorded in the running test and the caller goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The timer and clock are shared by copies in the lambda. When it fires due, or after timeoutMs,
// it stops, schedules the timer's deletion and deletes the clock. After a timeout with no modal
// window, action never runs and nothing is reported.
void whenModal(std::function<void(QWidget*)> action, std::function<bool()> ready, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, ready, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool due = modal && (!ready || ready());
        if (!due && clock->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (due) action(modal);
    });
    timer->start();
}

// The timer is owned by the watch, so destroying the watch ends the polling even if no window
// came. After the first action the timer is stopped, so action runs at most once.
ModalWatch::ModalWatch(std::function<void(QWidget*)> action, std::function<bool()> ready)
    : timer_(std::make_unique<QTimer>())
{
    QTimer* timer = timer_.get();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action), ready = std::move(ready)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || (ready && !ready())) return;
        timer->stop();
        action(modal);
    });
    timer->start();
}

ModalWatch::~ModalWatch() = default;

// Columns without an item give an empty string, so the list always has columnCount entries.
QStringList rowOf(QTableWidget* table, int row)
{
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return cells;
}

// The file must be at least 8 pages of 4096 bytes. The offset is half the size rounded down to a
// page boundary: a 40960-byte file gives 20480, and 1024 bytes of one fixed value overwrite the
// start of that page.
void damageTheMiddle(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    QVERIFY(file.size() >= 8 * page);
    QVERIFY(file.seek(file.size() / 2 / page * page));
    QCOMPARE(file.write(QByteArray(1024, '\xA5')), qint64(1024));
}
