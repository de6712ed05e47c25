#pragma once
// The program's start on the library in the working directory: the check of its database, the opening and
// the desk. A database file that is there is checked in the background (data/library/database_check.h) while
// the library opens and the desk shows, so that the desk of a large library is on screen about as soon as
// that of an empty one. Nothing is written to the library before the verdict: the opening's own writes (a
// library brought up to date, search indexes that need it) wait for it; the desk searches and shows, its
// accrual and its close wait for it, and any other write is refused with the reason. A damaged library gets
// the offer of its newest intact backup as before the opening (admin/startup_check.h); its desk goes without
// writing anything. A missing or empty database file is answered before the opening, as the check did it.
#include "data/db/database.h"
#include "data/library/database_check.h"
#include "desk/main_window.h"

#include <QObject>
#include <memory>
#include <optional>

class DeskStart : public QObject {
    Q_OBJECT
  public:
    explicit DeskStart(QString databasePath = kDatabaseFile);
    ~DeskStart() override;

    // Checks, opens and shows the desk. False when the program is to end; what went wrong has been shown.
    bool start();
    // The desk on screen; null while a damaged library is answered and after it was not restored.
    TFHlavni* desk() const { return desk_.get(); }
    // The background check, while there is one (a test waits for its verdict).
    BackgroundCheck* check() const { return check_.get(); }

  signals:
    // The desk has been told the verdict: the library is intact and writes go ahead.
    void checked();
    // The program is to end with this code: a damaged library was not restored.
    void ended(int code);

  private:
    void openLibraryShowingProgress();
    void showDesk();
    void verdictArrived(const DatabaseCheck& verdict);
    // Hands the verdict on once no window of the desk is open over it (the accrual uses the desk's queries).
    void handOver();
    // The offer of a backup for a damaged library, its desk gone; true when a restored library is on the desk.
    bool answerDamage(const DatabaseCheck& verdict);
    QString refusal() const;

    QString databasePath_;
    std::unique_ptr<BackgroundCheck> check_;
    std::optional<DatabaseCheck> verdict_; // as it arrived on this thread
    bool handedOver_ = false;
    bool handOverPosted_ = false;
    std::unique_ptr<TFHlavni> desk_;
    class StartMarks;
    std::unique_ptr<StartMarks> marks_;
};
