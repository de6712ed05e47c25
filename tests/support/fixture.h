#pragma once
// Test fixtures: a temporary library folder as the working directory, Czech locale, a fixed today, the
// schema, and rows as each case needs them. Message boxes are answered from a queue and recorded.
#include "data/query.h"
#include "ui/message_boxes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>

// The boxes a test expects, answered in order; a box nobody expected is recorded and answered Cancel/OK
// without blocking, and fails the test at the next check.
class MessageBoxes {
public:
    struct Shown {
        msg::Kind kind;
        QString text;
    };
    MessageBoxes();
    ~MessageBoxes();
    // The next box gets this answer (true = OK).
    void answer(bool ok);
    // Everything shown since the last take(), in order; the queue must be used up.
    QList<Shown> take();
    const QList<Shown>& shown() const { return shown_; }
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    // A box that had no answer waiting.
    bool unexpected() const { return unexpected_; }
    QString describe() const;
    // Called as each box is shown, before it is answered: a test looks at the windows behind it.
    std::function<void(const Shown&)> onShow;

private:
    std::deque<bool> answers_;
    QList<Shown> shown_;
    bool unexpected_ = false;
};

class LibraryFixture {
public:
    explicit LibraryFixture(const QDate& today = QDate(2026, 12, 16));
    ~LibraryFixture();
    QString path() const { return dir_.path(); }

    // Settings files as the desk reads them (CR LF, Windows-1250).
    void writeSettings(const QStringList& lines);
    void writeLastRun(const QDate& date);

    // Rows; each returns the key the store gave.
    int addCustomer(const QString& trida, const QString& prijmeni, const QString& jmeno, int dluhy = 0,
                    const QVariant& dluhyZapl = QVariant(), const QString& email = QString());
    int addMedium(const QString& nazev, const QString& autor = QStringLiteral("Autor"),
                  const QString& druh = QStringLiteral("Kniha"), const QVariant& cena = 100,
                  const QString& stav = QStringLiteral("Nepůjčeno"));
    int addLoan(int idOsoby, int idMedia, const QDate& pujc, const QDate& maVratit, const QString& stav,
                const QDate& vrac = QDate(), const QVariant& pokuta = QVariant());

    // One value by SQL (with positional ? parameters).
    static QVariant scalar(const QString& sql, const QVariantList& params = {});
    static void exec(const QString& sql, const QVariantList& params = {});

private:
    QTemporaryDir dir_;
    QString previousDir_;
};

// Runs `action` as soon as a modal window is open (checked every few milliseconds, for at most 5 s).
void whenModal(std::function<void(class QWidget*)> action);
