// Overdue marking and debt accrual at the desk's start: the days to charge, the pass over the library as a
// start of the desk runs it, its failures (nothing kept), and a real desk killed after its pass and started
// again, which must not charge the same days twice.
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/lending/accrual.h"
#include "data/library/settings_files.h"
#include "desk/main_window.h"
#include "support/desk.h"
#include "support/fixture.h"
#include "support/gui_test.h"

#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

QString loanStatus(int id)
{
    return LibraryFixture::scalar("SELECT Stav FROM historie WHERE ID_Vypujcky = ?", {id}).toString();
}

QDate chargedThrough()
{
    return fromIsoDate(LibraryFixture::scalar("SELECT MAX(Uctovano_Do) FROM uctovani").toString());
}

QDate day(int d)
{
    return QDate(2026, 12, d);
}

} // namespace

class TestAccrual : public GuiTest {
    Q_OBJECT
  private slots:
    void daysToCharge_data()
    {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("charged"); // the day through which the loan has been charged
        QTest::addColumn<qint64>("days");
        // clang-format off
        QTest::newRow("charged through after the due date") << day(5) << day(12) << day(10) << 2LL;
        QTest::newRow("charged through before the due date") << day(5) << day(12) << day(1) << 7LL;
        QTest::newRow("due today") << day(12) << day(12) << day(1) << 0LL;
        QTest::newRow("five days without a run") << day(1) << day(15) << day(10) << 5LL;
        QTest::newRow("second start the same day") << day(5) << day(12) << day(12) << 0LL;
        QTest::newRow("clock set back below the charged day") << day(5) << day(8) << day(10) << 0LL;
        // clang-format on
    }

    void daysToCharge()
    {
        QFETCH(QDate, due);
        QFETCH(QDate, today);
        QFETCH(QDate, charged);
        QTEST(qint64{accrualDays(due, today, charged)}, "days");
    }

    void planAddsUpPerCustomerAndConvertsLazily()
    {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        // Two overdue loans of one customer add up from the debt read; a loan not yet due adds nothing.
        const std::vector<OpenLoan> loans = {
            {1, 10, "5", formatDate(day(5))}, {2, 20, "0", formatDate(day(13))}, {3, 10, "5", formatDate(day(8))}};
        const AccrualPlan plan = planAccrual(loans, day(12), "2", formatDate(day(10)), QDate());
        QCOMPARE(plan.overdueLoans, std::vector<int32_t>({1, 3}));
        QCOMPARE(plan.debts.size(), size_t{1});
        QCOMPARE(plan.debts[0].idOsoby, 10);
        QCOMPARE(plan.debts[0].debt, 5 + 2 * 2 + 2 * 2);
        QCOMPARE(plan.chargedThrough, day(12));
        // Nothing overdue: neither the increment nor the last-run date is read.
        QCOMPARE(planAccrual({{2, 20, "0", formatDate(day(13))}}, day(12), "x", "y", QDate()).debts.size(), size_t{0});
        // A recorded day is the only memory: a later last run (written by the close of a start that charged
        // nothing) is neither read nor trusted.
        const AccrualPlan charged = planAccrual({{1, 10, "5", formatDate(day(5))}}, day(12), "2", "y", day(9));
        QCOMPARE(charged.debts[0].debt, 5 + 3 * 2);
        // A clock set back keeps the later recorded day.
        QCOMPARE(planAccrual({}, day(8), "2", "", day(10)).chargedThrough, day(10));
    }

    // The pass as a start of the desk runs it, on the worked cases.
    void passAtStart_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("lastRun");
        QTest::addColumn<QDate>("recorded"); // the day charged through before the start; invalid when none
        QTest::addColumn<QString>("increment");
        QTest::addColumn<int>("debt"); // after the start; the customer starts at 10
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QDate>("recordedAfter");
        // clang-format off
        QTest::newRow("due 5th, last run 10th, 12th") << day(12) << day(5) << "Vypůjčeno" << day(10) << QDate() << "2" << 14 << "Nevráceno" << day(12);
        QTest::newRow("due 5th, last run 1st, 12th") << day(12) << day(5) << "Vypůjčeno" << day(1) << QDate() << "2" << 24 << "Nevráceno" << day(12);
        QTest::newRow("due today") << day(12) << day(12) << "Vypůjčeno" << day(11) << QDate() << "2" << 10 << "Nevráceno" << day(12);
        QTest::newRow("due tomorrow") << day(12) << day(13) << "Vypůjčeno" << day(11) << QDate() << "x" << 10 << "Vypůjčeno" << day(12);
        QTest::newRow("second start the same day") << day(12) << day(5) << "Nevráceno" << day(12) << day(12) << "2" << 10 << "Nevráceno" << day(12);
        QTest::newRow("five days without a run") << day(15) << day(1) << "Nevráceno" << day(10) << day(10) << "3" << 25 << "Nevráceno" << day(15);
        QTest::newRow("returned loans are not touched") << day(12) << day(5) << "Opožděně" << day(1) << QDate() << "2" << 10 << "Opožděně" << day(12);
        QTest::newRow("last run after today") << day(12) << day(5) << "Nevráceno" << day(14) << QDate() << "2" << 10 << "Nevráceno" << day(14);
        QTest::newRow("recorded day, not a later last run") << day(12) << day(5) << "Nevráceno" << day(11) << day(9) << "2" << 16 << "Nevráceno" << day(12);
        QTest::newRow("clock set back below the recorded day") << day(10) << day(5) << "Nevráceno" << day(10) << day(12) << "2" << 10 << "Nevráceno" << day(12);
        // clang-format on
    }

    void passAtStart()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, due);
        QFETCH(QString, status);
        QFETCH(QDate, lastRun);
        QFETCH(QDate, recorded);
        QFETCH(QString, increment);
        ReadyLibrary f({.today = today, .lastRun = lastRun, .settings = usualSettings(increment)});
        if (recorded.isValid()) LibraryFixture::exec("INSERT INTO uctovani (Uctovano_Do) VALUES (?)", {recorded});
        const int who = f.addCustomer("2.A", "Malá", "Eva", 10);
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno");
        const int loan = f.addLoan(who, m, day(1), due, status);
        TFHlavni w;
        startDesk(w, boxes());
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        QTEST(debtOf(who), "debt");
        QTEST(loanStatus(loan), "statusAfter");
        QTEST(chargedThrough(), "recordedAfter");
        QCOMPARE(control<QLabel>(w, "Label17")->text(), QString::number(debtOf(who))); // the pane shows it
    }

    void customerWithTwoOverdueLoansGetsBoth()
    {
        ReadyLibrary f({.today = day(12), .lastRun = day(10), .settings = usualSettings("2")});
        const int who = f.addCustomer("2.A", "Malá", "Eva", 1);
        const int other = f.addCustomer("2.A", "Novák", "Jan", 0);
        const int a = f.addLoan(who, f.addMedium("A"), day(1), day(5), "Vypůjčeno");    // 2 days
        const int b = f.addLoan(other, f.addMedium("B"), day(1), day(11), "Vypůjčeno"); // 1 day
        const int c = f.addLoan(who, f.addMedium("C"), day(1), day(3), "Nevráceno");    // 2 days
        TFHlavni w;
        startDesk(w, boxes());
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        QCOMPARE(debtOf(who), 1 + 4 + 4);
        QCOMPARE(debtOf(other), 2);
        for (int loan : {a, b, c})
            QCOMPARE(loanStatus(loan), QString("Nevráceno"));
        QCOMPARE(chargedThrough(), day(12));
    }

    // Start on the 12th, loan due the 5th, last run the 10th, increment 2: +4 and marked. Starting again the
    // same day raises nothing, whether the first desk was closed or ended without its close (killed).
    void startingAgainChargesNothingMore()
    {
        ReadyLibrary f({.today = day(12), .lastRun = day(10), .settings = usualSettings("2")});
        const int who = f.addCustomer("2.A", "Malá", "Eva", 0);
        const int loan = f.addLoan(who, f.addMedium("Ostrov"), day(1), day(5), "Vypůjčeno");
        {
            TFHlavni w;
            startDesk(w, boxes());
            QCOMPARE(debtOf(who), 4);
            QCOMPARE(loanStatus(loan), QString("Nevráceno"));
            // Opening and closing a window does not run the pass again.
            whenModal([](QWidget* modal) { modal->close(); });
            QTest::mouseClick(control<QPushButton>(w, "btnVrat"), Qt::LeftButton);
            QCOMPARE(debtOf(who), 4);
        } // destroyed without its close: the last-run file still says the 10th
        {
            TFHlavni w;
            startDesk(w, boxes());
            QCOMPARE(debtOf(who), 4);
            w.close(); // the last run becomes the 12th
        }
        {
            TFHlavni w;
            startDesk(w, boxes());
            QCOMPARE(debtOf(who), 4);
        }
        setToday(day(13));
        {
            TFHlavni w;
            startDesk(w, boxes());
            QCOMPARE(debtOf(who), 6); // the next day is charged once
        }
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // A value that does not convert, or a store error halfway, keeps nothing of the pass; the error box says
    // why and the rest of the activation does not run. The last run that the start found is kept as the day
    // charged through, so the next start charges the days this one could not.
    void failedPassKeepsNothing_data()
    {
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("lastRun");
        QTest::addColumn<int>("debt"); // of the second customer
        QTest::addColumn<bool>("lockSecond");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QDate>("recorded");
        // clang-format off
        QTest::newRow("increment") << "dva" << "10.12.2026" << 0 << false << "'dva' is not a valid integer value" << day(10);
        QTest::newRow("negative increment") << "-5" << "10.12.2026" << 0 << false << "K dluhu denně přičítat: Částka musí být od 0 do 10000 Kč!" << day(10);
        QTest::newRow("increment of 32 bits") << "2147483647" << "10.12.2026" << 0 << false << "K dluhu denně přičítat: Částka musí být od 0 do 10000 Kč!" << day(10);
        QTest::newRow("last-run date") << "2" << "včera" << 0 << false << "'včera' is not a valid date" << QDate();
        QTest::newRow("empty last-run date") << "2" << "" << 0 << false << "'' is not a valid date" << QDate();
        QTest::newRow("debt leaves 32 bits") << "2" << "10.12.2026" << 2147483646 << false << "'2147483650' is not a valid integer value" << day(10);
        QTest::newRow("store error at the second customer") << "2" << "10.12.2026" << 0 << true << "zakázáno" << day(10);
        // clang-format on
    }

    void failedPassKeepsNothing()
    {
        QFETCH(QString, increment);
        QFETCH(QString, lastRun);
        QFETCH(int, debt);
        QFETCH(bool, lockSecond);
        LibraryFixture f(day(12));
        f.writeSettings(usualSettings(increment));
        writeLines(QStringLiteral("DatumPoslednihoSpusteni.cfg"), {lastRun});
        const int first = f.addCustomer("2.A", "Malá", "Eva", 0);
        const int second = f.addCustomer("2.A", "Novák", "Jan", debt);
        const int a = f.addLoan(first, f.addMedium("A"), day(1), day(5), "Vypůjčeno");
        const int b = f.addLoan(second, f.addMedium("B"), day(1), day(5), "Vypůjčeno");
        if (lockSecond)
            LibraryFixture::exec(
                "CREATE TRIGGER lock_debt BEFORE UPDATE OF Dluhy ON zakaznici WHEN OLD.Prijmeni = 'Novák'"
                " BEGIN SELECT RAISE(ABORT, 'zakázáno'); END");
        boxes().answer(true);
        TFHlavni w;
        startDesk(w, boxes());
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QTEST(shown[0].text, "error");
        QCOMPARE(debtOf(first), 0);
        QCOMPARE(debtOf(second), debt);
        QCOMPARE(loanStatus(a), QString("Vypůjčeno"));
        QCOMPARE(loanStatus(b), QString("Vypůjčeno"));
        QTEST(chargedThrough(), "recorded");
        QCOMPARE(control<QLabel>(w, "lblDatum")->text(), QString("Dnešní datum: ")); // activation stopped
    }

    // A loan due 07.03; a good start on 09.03 charges 4 Kč (increment 2). The start on 11.03 fails, and
    // "&Konec" writes 11.03 as the last run. The good start on 12.03 charges the 10th to the 12th: 10 Kč.
    void failedStartLosesNoDay_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error"); // a part of the box's text; empty when the start does not fail
        // clang-format off
        QTest::newRow("increment x") << "increment" << "'x' is not a valid integer value";
        QTest::newRow("database locked") << "locked" << "Databázi právě používá jiný program";
        QTest::newRow("settings file missing") << "settings" << "nastaveni.cfg";
        QTest::newRow("last-run file unreadable") << "last run" << ""; // the pass no longer needs it
        // clang-format on
    }

    void failedStartLosesNoDay()
    {
        QFETCH(QString, failure);
        QFETCH(QString, error);
        ReadyLibrary f({.today = QDate(2027, 3, 9), .lastRun = QDate(2027, 3, 6), .settings = usualSettings("2")});
        const int who = f.addCustomer("2.A", "Malá", "Eva", 0);
        f.addLoan(who, f.addMedium("Ostrov"), QDate(2027, 2, 20), QDate(2027, 3, 7), "Vypůjčeno");
        const auto runDesk = [&] {
            TFHlavni w;
            startDesk(w, boxes());
            QTest::mouseClick(control<QPushButton>(w, "Button1"), Qt::LeftButton); // "&Konec"
            QVERIFY(!w.isVisible());
        };
        runDesk();
        QCOMPARE(debtOf(who), 4);

        setToday(QDate(2027, 3, 11));
        if (failure == "increment") f.writeSettings(usualSettings("x"));
        if (failure == "settings") QVERIFY(QFile::remove(kSettingsFile));
        if (failure == "last run") writeLines(kLastRunFile, {"včera"});
        if (!error.isEmpty()) boxes().answer(true);
        if (failure == "locked") {
            // Another program holds the database for writing; the desk gives up after a tenth of a second.
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(f.path() + QStringLiteral("/lendora.sqlite"));
                QVERIFY(other.open());
                LibraryFixture::exec("PRAGMA busy_timeout = 100");
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
                runDesk();
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else {
            runDesk();
        }
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) QVERIFY2(shown[0].text.contains(error), qPrintable(shown[0].text));
        QCOMPARE(readLines(kLastRunFile, 1).value(0), formatDate(QDate(2027, 3, 11))); // the close wrote it

        setToday(QDate(2027, 3, 12));
        f.writeSettings(usualSettings("2"));
        runDesk();
        QCOMPARE(debtOf(who), 4 + 3 * 2);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // A desk started on the 11th stays open past midnight. A late loan returned on the 12th is charged the
    // 12th with its return; the other loan's 12th is charged by the next start, although the close on the
    // 12th wrote the 12th as the last run.
    void deskOpenPastMidnight()
    {
        ReadyLibrary f({.today = day(11), .lastRun = day(10), .settings = usualSettings("2")});
        const int returning = f.addCustomer("2.A", "Adámek", "Petr", 0); // the customer shown at start
        const int keeping = f.addCustomer("2.A", "Novák", "Jan", 0);
        const int loan = f.addLoan(returning, f.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno"), day(1), day(9),
                                   "Vypůjčeno");
        f.addLoan(keeping, f.addMedium("Babička", "Autor", "Kniha", 100, "Vypůjčeno"), day(1), day(9), "Vypůjčeno");
        {
            TFHlavni w;
            startDesk(w, boxes());
            QCOMPARE(debtOf(returning), 2); // the 11th
            QCOMPARE(debtOf(keeping), 2);
            setToday(day(12));
            control<QDateEdit>(w, "DTP2")->setDate(day(12));
            whenModal([](QWidget* dialog) {
                QTest::mouseClick(control<QPushButton>(dialog, "Button1"), Qt::LeftButton); // "&OK", condition "OK"
                if (dialog->isVisible()) dialog->close();
            });
            QTest::mouseClick(control<QPushButton>(w, "btnVrat"), Qt::LeftButton);
            QCOMPARE(loanStatus(loan), QString("Opožděně"));
            QCOMPARE(LibraryFixture::scalar("SELECT Pokuta FROM historie WHERE ID_Vypujcky = ?", {loan}).toInt(),
                     3 * 2);
            QCOMPARE(debtOf(returning), 4); // the 12th, charged with the return
            QCOMPARE(control<QLabel>(w, "Label17")->text(), QString("4"));
            w.close();
        }
        setToday(day(13));
        {
            TFHlavni w;
            startDesk(w, boxes());
            QCOMPARE(debtOf(keeping), 2 + 2 * 2); // the 12th and the 13th
            QCOMPARE(debtOf(returning), 4);
        }
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // A real desk is killed once its pass is committed and started again: the days are not charged twice. The
    // killed desks' lock file is stale, and the next desk takes it over.
    void killedDeskDoesNotChargeTwice()
    {
        const QString binary = qEnvironmentVariable("LENDORA_BINARY_DIR") + QStringLiteral("/lendora");
        if (!QFileInfo::exists(binary)) QSKIP("the lendora program is not built");
        const QDate now = QDate::currentDate(); // the program asks the clock
        ReadyLibrary f({.today = now, .lastRun = now.addDays(-2), .settings = usualSettings("2")});
        const int who = f.addCustomer("2.A", "Malá", "Eva", 0);
        const int loan = f.addLoan(who, f.addMedium("Ostrov"), now.addDays(-10), now.addDays(-7), "Vypůjčeno");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        auto run = [&](QProcess& desk) {
            desk.setProcessEnvironment(env);
            desk.setWorkingDirectory(f.path());
            desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            desk.start(binary, {});
            return desk.waitForStarted(10000);
        };
        auto stop = [](QProcess& desk) {
            if (desk.state() == QProcess::NotRunning) return;
            desk.kill(); // SIGKILL: no close sequence, no cleanup
            desk.waitForFinished(10000);
        };
        auto waitFor = [](const std::function<bool()>& done) {
            return QTest::qWaitFor(
                [&] {
                    try {
                        return done();
                    } catch (const std::exception&) {
                        return false; // the database is busy with the desk's transaction
                    }
                },
                20000);
        };

        // A desk whose pass fails (the increment "x") has kept the last run it found as the day charged
        // through before anything else; killed while its box waits, it leaves those days to the next desk.
        f.writeSettings(usualSettings("x"));
        QProcess failingDesk;
        QVERIFY(run(failingDesk));
        const bool adopted = waitFor([&] { return chargedThrough() == now.addDays(-2); });
        stop(failingDesk);
        QVERIFY2(adopted, "the failing desk did not keep the last run as the day charged through");
        QCOMPARE(debtOf(who), 0);
        f.writeSettings(usualSettings("2"));

        QProcess firstDesk;
        QVERIFY(run(firstDesk));
        const bool charged = waitFor([&] { return chargedThrough() == now; });
        QVERIFY2(charged, "the first desk did not commit its pass");
        QCOMPARE(debtOf(who), 4);
        QCOMPARE(loanStatus(loan), QString("Nevráceno"));

        // A loan that becomes due now shows when a desk's pass has been committed. A second copy started
        // while the first one runs refuses to start (its box waits unanswered) and runs no pass.
        const int other = f.addCustomer("2.A", "Novák", "Jan", 0);
        const int sign = f.addLoan(other, f.addMedium("Babička"), now.addDays(-3), now, "Vypůjčeno");
        QProcess refused;
        QVERIFY(run(refused));
        QTest::qWait(1500);
        const QString signWhileLocked = loanStatus(sign);
        stop(refused);
        QCOMPARE(signWhileLocked, QString("Vypůjčeno"));

        stop(firstDesk);
        QVERIFY(QFileInfo::exists(f.path() + QStringLiteral("/lendora.lock"))); // left behind by the kill
        QProcess secondDesk;
        QVERIFY(run(secondDesk));
        const bool ran = waitFor([&] { return loanStatus(sign) == QStringLiteral("Nevráceno"); });
        stop(secondDesk);
        QVERIFY2(ran, "the second desk did not run its pass (stale lock not taken over, or a box blocked it)");
        QCOMPARE(debtOf(who), 4);
        QCOMPARE(debtOf(other), 0);
        // The last-run file was never rewritten: only the recorded day kept the days from a second charge.
        QCOMPARE(readLines(QStringLiteral("DatumPoslednihoSpusteni.cfg"), 1).value(0), formatDate(now.addDays(-2)));
    }
};

QTEST_MAIN(TestAccrual)
#include "test_accrual.moc"
