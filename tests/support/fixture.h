#pragma once
// Test fixtures: a temporary library folder as the working directory, Czech locale, a fixed today, the
// schema, and rows as each case needs them. Message boxes are answered from a queue and recorded.
#include "data/db/query.h"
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
// without blocking, and fails the test at the next check. A second instance made while one is alive takes
// the boxes over until it ends, and then hands what it left (boxes not taken, answers not used) back to the
// first one, so that the test's cleanup still sees them.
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
    // A confirmation that had no answer waiting: the test let it go to Cancel without saying so.
    bool unansweredConfirmation() const { return unansweredConfirmation_; }
    // Every box taken, no confirmation left to chance and no answer left over.
    bool settled() const { return shown_.isEmpty() && !unansweredConfirmation_ && answers_.empty(); }
    // Forgets what was shown and the answers not used: for a test that does not care about the boxes.
    void ignoreRest();
    // Called as each box is shown, before it is answered: a test looks at the windows behind it.
    std::function<void(const Shown&)> onShow;

  private:
    void install();
    std::deque<bool> answers_;
    QList<Shown> shown_;
    bool unexpected_ = false;
    bool unansweredConfirmation_ = false;
    MessageBoxes* outer_ = nullptr;
    static MessageBoxes* current_;
};

// Boxes as text, one "kind: text" line each.
QString boxLine(msg::Kind kind, const QString& text);
QString boxLines(const QList<MessageBoxes::Shown>& shown);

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

// Replaces the open library of the working directory with a new, empty one of an earlier version, as that
// version of the program made it, and leaves it open: a test adds rows of that shape, then opens it again
// to see it brought up to date.
void makeLibraryOfVersion(int version);

// Every row of the library's three tables, in key order, one text per row: what "nothing written" is
// compared against.
QStringList libraryRows();

// The texts of a table's row (empty for a cell without an item).
QStringList rowOf(class QTableWidget* table, int row);

// Overwrites a kilobyte from the page nearest the middle of a database file: the b-tree page there is damaged.
void damageTheMiddle(const QString& path);

// A pupil's debt as stored (zakaznici.Dluhy).
int debtOf(int idOsoby);

// A file's bytes (empty when it cannot be read); writing fails the test when the file cannot be written.
QByteArray bytesOf(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// Runs `action` as soon as a modal window is open and `ready` holds (checked every few milliseconds, for at
// most `timeoutMs`).
void whenModal(std::function<void(class QWidget*)> action, std::function<bool()> ready = {}, int timeoutMs = 5000);

// Runs `action` once on the first modal window that is open and `ready` while the watch lives, however long the
// window takes to come: the test's own step (a click) opens it, and the watch ends with the scope of that step, so
// nothing waits against a clock and nothing is left watching for a later test.
class ModalWatch {
  public:
    explicit ModalWatch(std::function<void(class QWidget*)> action, std::function<bool()> ready = {});
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

  private:
    std::unique_ptr<class QTimer> timer_;
};
