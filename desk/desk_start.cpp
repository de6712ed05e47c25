#include "desk/desk_start.h"

#include "admin/startup_check.h"
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/db/engine.h"
#include "data/db/search_index.h"
#include "data/library/backups.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <utility>

// For the benchmark (bench/desk_bench.cpp): with LENDORA_MEASURE_START set, the start prints a line to stdout
// when the desk's first frame after its activation has been painted ("first frame") and one when the desk
// has been told the verdict ("checked"), each with the milliseconds since the start began, and then ends
// the program without closing the desk, so that nothing of the close is written.
class DeskStart::StartMarks : public QObject {
  public:
    explicit StartMarks(DeskStart* start) : start_(start)
    {
        clock_.start();
        connect(start, &DeskStart::checked, this, [this] { mark(checked_, "checked"); });
    }
    void watch(TFHlavni* desk) { desk->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* desk = static_cast<TFHlavni*>(watched);
        if (event->type() == QEvent::Paint && desk->activationDone()) {
            desk->removeEventFilter(this);
            // The desk is painted before its controls: the frame is whole once this event has been handled.
            QTimer::singleShot(0, this, [this] { mark(painted_, "first frame"); });
        }
        return false;
    }

  private:
    void mark(bool& done, const char* what)
    {
        done = true;
        std::printf("%s %lld ms\n", what, static_cast<long long>(clock_.elapsed()));
        std::fflush(stdout);
        if (painted_ && checked_) emit start_->ended(0);
    }

    DeskStart* start_;
    QElapsedTimer clock_;
    bool painted_ = false;
    bool checked_ = false;
};

DeskStart::DeskStart(QString databasePath) : databasePath_(std::move(databasePath))
{
    if (qEnvironmentVariableIsSet("LENDORA_MEASURE_START")) marks_ = std::make_unique<StartMarks>(this);
}

DeskStart::~DeskStart()
{
    desk_.reset();
    check_.reset();
    setLibraryWriteGate(nullptr);
}

bool DeskStart::start()
{
    // A file that is there is checked in the background; a missing or empty one is answered now.
    const QFileInfo file(databasePath_);
    if (file.isFile() && file.size() > 0) {
        check_ = std::make_unique<BackgroundCheck>(databasePath_, this,
                                                   [this](const DatabaseCheck& verdict) { verdictArrived(verdict); });
        // What the opening writes waits for the verdict.
        setLibraryWriteGate([this] {
            const DatabaseCheck verdict = check_->wait();
            if (!verdict.intact)
                throw AppError(QStringLiteral("Databáze knihovny je poškozená (%1).").arg(verdict.damage));
        });
    } else if (!checkDatabaseAtStart(databasePath_)) {
        return false;
    }
    try {
        openLibraryShowingProgress();
    } catch (const std::exception& e) {
        // A library that could not be opened may be a damaged one: then the check's verdict says so.
        if (check_) {
            const DatabaseCheck verdict = check_->wait();
            if (!verdict.intact) {
                handedOver_ = true;
                return answerDamage(verdict);
            }
        }
        msg::showException(e);
        return false;
    }
    if (check_)
        setLibraryWriteGate([this] { throw AppError(refusal()); });
    else
        useWriteAheadLog();
    showDesk();
    return true;
}

void DeskStart::openLibraryShowingProgress()
{
    // Building the search indexes of a library that has none takes seconds on a large one: it is shown.
    std::unique_ptr<QProgressDialog> building;
    setSearchIndexProgress([&building](qint64 done, qint64 total) {
        if (!building) {
            building = std::make_unique<QProgressDialog>(QStringLiteral("Připravuje se rejstřík pro vyhledávání…"),
                                                         QString(), 0, 100);
            building->setWindowTitle(QStringLiteral("Lendora"));
            building->setCancelButton(nullptr);
            building->setMinimumDuration(0);
            building->setWindowModality(Qt::ApplicationModal);
        }
        building->setValue(static_cast<int>(done * 100 / total));
    });
    try {
        openLibrary(databasePath_);
    } catch (...) {
        setSearchIndexProgress(nullptr);
        throw;
    }
    setSearchIndexProgress(nullptr);
}

void DeskStart::showDesk()
{
    desk_ = std::make_unique<TFHlavni>();
    if (check_ && !handedOver_) desk_->awaitDatabaseCheck();
    if (marks_) marks_->watch(desk_.get());
    desk_->show();
    // A verdict that came while the library opened is handed on from the event loop, as any other.
    if (verdict_ && !handedOver_) QTimer::singleShot(0, this, &DeskStart::handOver);
    // A library checked before the desk was made (a new one, or one answered at once) has its verdict already.
    if (!check_) QTimer::singleShot(0, this, &DeskStart::checked);
}

void DeskStart::verdictArrived(const DatabaseCheck& verdict)
{
    if (handedOver_) return; // the opening failed on it and has answered it
    verdict_ = verdict;
    handOver();
}

void DeskStart::handOver()
{
    if (handedOver_ || !verdict_ || !desk_) return;
    // Not while a window or a box is open over the desk, nor inside another event loop: the accrual uses the
    // desk's queries, and a damaged library takes the desk away. Tried again until they are closed.
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
        if (!std::exchange(handOverPosted_, true))
            QTimer::singleShot(100, this, [this] {
                handOverPosted_ = false;
                handOver();
            });
        return;
    }
    handedOver_ = true;
    if (verdict_->intact) {
        setLibraryWriteGate(nullptr);
        useWriteAheadLog();
        desk_->databaseChecked();
        emit checked();
        return;
    }
    if (!answerDamage(*verdict_)) emit ended(1);
}

bool DeskStart::answerDamage(const DatabaseCheck& verdict)
{
    // The desk goes as it is: its close would write the last run and back the damaged library up. The boxes
    // that follow are then the program's only windows: closing them does not end it.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const auto restoreQuit = qScopeGuard([quitOnClose] { QGuiApplication::setQuitOnLastWindowClosed(quitOnClose); });
    desk_.reset();
    closeDatabase();
    if (!checkDatabaseAtStart(databasePath_, verdict)) return false;
    // A restored library is a backup that passed the check.
    setLibraryWriteGate(nullptr);
    try {
        openLibraryShowingProgress();
    } catch (const std::exception& e) {
        msg::showException(e);
        return false;
    }
    showDesk();
    return true;
}

QString DeskStart::refusal() const
{
    if (!verdict_)
        return QStringLiteral("Databáze knihovny se ještě kontroluje, zatím do ní nelze nic zapsat. Zkuste to prosím "
                              "za chvíli znovu.");
    if (verdict_->intact)
        return QStringLiteral("Kontrola databáze knihovny skončila; zapisovat do ní lze, až se zavře toto okno.");
    return QStringLiteral("Databáze knihovny je poškozená (%1), nic se do ní nezapíše.").arg(verdict_->damage);
}
