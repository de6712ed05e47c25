#include "support/fixture.h"

#include "data/database.h"
#include "data/dates.h"
#include "data/settings_files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

MessageBoxes::MessageBoxes()
{
    msg::setSeam([this](msg::Kind kind, const QString& text) {
        shown_.append({kind, text});
        if (onShow) onShow(shown_.last());
        if (answers_.empty()) {
            unexpected_ = true;
            return false;
        }
        const bool ok = answers_.front();
        answers_.pop_front();
        return ok;
    });
}

MessageBoxes::~MessageBoxes() { msg::setSeam(nullptr); }

void MessageBoxes::answer(bool ok) { answers_.push_back(ok); }

QList<MessageBoxes::Shown> MessageBoxes::take()
{
    QList<Shown> out = shown_;
    shown_.clear();
    return out;
}

QString MessageBoxes::describe() const
{
    QStringList lines;
    for (const Shown& s : shown_) lines << msg::kindName(s.kind) + QStringLiteral(": ") + s.text;
    return lines.join(QLatin1Char('\n'));
}

LibraryFixture::LibraryFixture(const QDate& day)
{
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    setToday(day);
    openDatabase();
}

LibraryFixture::~LibraryFixture()
{
    closeDatabase();
    setToday(QDate());
    QDir::setCurrent(previousDir_);
}

void LibraryFixture::writeSettings(const QStringList& lines) { writeLines(kSettingsFile, lines); }

void LibraryFixture::writeLastRun(const QDate& date) { writeLines(kLastRunFile, {formatDate(date)}); }

void LibraryFixture::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q;
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& p : params) q.addBindValue(p.typeId() == QMetaType::QDate ? QVariant(isoDate(p.toDate())) : p);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

QVariant LibraryFixture::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q;
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& p : params) q.addBindValue(p.typeId() == QMetaType::QDate ? QVariant(isoDate(p.toDate())) : p);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q.next() ? q.value(0) : QVariant();
}

static QVariant orNull(const QDate& d) { return d.isValid() ? QVariant(isoDate(d)) : QVariant(); }

int LibraryFixture::addCustomer(const QString& trida, const QString& prijmeni, const QString& jmeno, int dluhy,
                                const QVariant& dluhyZapl, const QString& email)
{
    exec(QStringLiteral("INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, Dluhy, Dluhy_zapl)"
                        " VALUES (?, ?, ?, 'Brno', '2014-03-02', ?, ?, ?)"),
         {trida, prijmeni, jmeno, email, dluhy, dluhyZapl});
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

int LibraryFixture::addMedium(const QString& nazev, const QString& autor, const QString& druh, const QVariant& cena,
                              const QString& stav)
{
    exec(QStringLiteral("INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav) VALUES (?, ?, ?, 'pohádka', 'Albatros', ?, ?)"),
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

void whenModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (modal) action(modal);
    });
    timer->start();
}
