// How fast the desk answers on a library of a given size, through the real windows offscreen.
//
//   lendora_bench --size school|large --library FOLDER [--out FILE.tsv] [--case TEXT] [--iterations N]
//                [--benchmark_... flags]
//   lendora_bench --report FILE.tsv...      prints the table of one or more runs
//
// Each case does one thing in the real window, as the user does it (a key typed into a search box or a
// grid, a window opened), and waits until the window has handled it and painted (the "median"); "handler"
// is the part until the handlers returned. Its floor runs the very statements that ran, with the same
// values, straight through the engine on the same connection, stepping through every row. The start runs
// from creating the main window to the end of its activation, its first paint included. The start as the
// user waits for it runs the program itself (build/lendora, beside this one) on a copy of the library, from
// its exec to the desk's first frame and to the check's verdict on the desk; its floor is the same start on
// an empty library.
#include "bench/timing.h"
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/db/query.h"
#include "data/library/library_folder.h"
#include "data/library/settings_files.h"
#include "data/school/revision.h"
#include "desk/main_window.h"
#include "desk/scan_keys.h"
#include "records/records_window.h"
#include "reviews/debtors_window.h"
#include "reviews/history_window.h"
#include "reviews/revision_window.h"
#include "ui/message_boxes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::Clock;
using bench::cpuMs;
using bench::median;
using bench::msSince;

struct Statement {
    QByteArray sql;
    QVariantList values;
};
using Trace = std::vector<Statement>;

// What a case measures: a keystroke, a window's opening (both with their floors) or the start.
struct Result {
    QString kind;
    QString name;
    std::vector<double> ms, handlerMs, floorMs, cpu, floorCpu;
    double goalMs = 0;
};

// One frame: every keystroke is answered within it.
constexpr double kFrameMs = 16;

sqlite3* handle()
{
    return *static_cast<sqlite3**>(QSqlDatabase::database().driver()->handle().data());
}

// The statements straight through the engine: prepare, bind, step through every row.
void runFloor(const Trace& trace)
{
    sqlite3* db = handle();
    for (const Statement& s : trace) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, s.sql.constData(), static_cast<int>(s.sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        for (int i = 0; i < s.values.size(); ++i) {
            const QVariant& v = s.values[i];
            if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    }
}

struct Bench {
    QString size;
    benchmark::ConsoleReporter reporter{
        benchmark::ConsoleReporter::OO_None}; // one for every run: the library's default one lives for one run only
    std::vector<Result> results;
    TFHlavni* window = nullptr;
    double lastCpu = 0;
    QStringList boxes; // message boxes shown during the run: each one spoils it

    template <class T> T* control(const char* name)
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no control ") + name);
        return w;
    }

    // The number of measured iterations: about `budgetMs` of work, within bounds.
    int fixedIterations = 0; // when set, every case runs this many times (for profiling)

    int iterationsFor(double onceMs, double budgetMs, int least, int most) const
    {
        if (fixedIterations > 0) return fixedIterations;
        return std::clamp(static_cast<int>(budgetMs / std::max(onceMs, 0.01)), least, most);
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QString only; // run only the cases whose name contains this

    bool wanted(const QString& name) const { return only.isEmpty() || name.contains(only); }

    void startCase()
    {
        if (!wanted(QStringLiteral("start"))) return;
        Result r{QStringLiteral("start"), QStringLiteral("start (window created .. activated)")};
        r.goalMs = 300;
        const auto once = [&] {
            const auto t0 = Clock::now();
            const double c0 = cpuMs();
            auto* w = new TFHlavni;
            w->show();
            settle();
            const double ms = msSince(t0);
            lastCpu = cpuMs() - c0;
            const bool done =
                w->activated() && w->Query3.sql().join(QLatin1Char(' ')).contains(QLatin1String(":ParOsoba"));
            delete w;
            if (!done) throw std::runtime_error("the activation did not run");
            return ms;
        };
        const double warm = once();
        const int n = iterationsFor(warm, 8000, 3, 15);
        benchmark::RegisterBenchmark(qPrintable(size + QStringLiteral("/start")),
                                     [this, &r, once](benchmark::State& state) {
                                         for (auto _ : state) {
                                             const double ms = once();
                                             r.ms.push_back(ms);
                                             r.cpu.push_back(lastCpu);
                                             state.SetIterationTime(ms / 1000);
                                         }
                                     })
            ->UseManualTime()
            ->Iterations(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        results.push_back(r);
    }

    // The program run as a process on `folder` until it ends by itself after the check's verdict
    // (LENDORA_MEASURE_START): the times from its exec to its marks, and the CPU time of all its threads.
    struct ProcessStart {
        double firstFrameMs = 0, checkedMs = 0, cpuMs = 0;
    };
    static ProcessStart runProgram(const QString& folder)
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/lendora");
        QProcess process;
        process.setProgram(program);
        process.setArguments({QStringLiteral("--library"), folder});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LENDORA_MEASURE_START"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        ProcessStart r;
        const auto t0 = Clock::now();
        process.start();
        while ((r.checkedMs == 0 || r.firstFrameMs == 0) && process.waitForReadyRead(120000)) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine();
                if (line.startsWith("first frame")) r.firstFrameMs = msSince(t0);
                if (line.startsWith("checked")) r.checkedMs = msSince(t0);
            }
        }
        process.waitForFinished(120000);
        getrusage(RUSAGE_CHILDREN, &after);
        const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        r.cpuMs = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || r.firstFrameMs == 0 ||
            r.checkedMs == 0)
            throw std::runtime_error(qPrintable(QStringLiteral("%1 on %2 did not start as measured (exit code %3)")
                                                    .arg(program, folder)
                                                    .arg(process.exitCode())));
        return r;
    }

    // The start as the user waits for it, on copies (the program charges the days up to the real today) of the
    // library and of an empty one, run in turns so that both see the machine alike.
    void processStartCase(const QString& library)
    {
        if (!wanted(QStringLiteral("start: exec"))) return;
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("library")),
                      empty = scratch.filePath(QStringLiteral("empty"));
        QDir().mkpath(copy);
        for (const QFileInfo& file : QDir(library).entryInfoList(QDir::Files))
            if (!QFile::copy(file.filePath(), QDir(copy).filePath(file.fileName())))
                throw std::runtime_error("cannot copy " + file.filePath().toStdString());
        prepareLibraryFolder(empty); // its database is made by the first run
        Result frame{QStringLiteral("process"), QStringLiteral("start: exec .. first frame")};
        Result checked{QStringLiteral("process"), QStringLiteral("start: exec .. check's verdict on the desk")};
        frame.goalMs = 300; // above the empty library's start
        runProgram(empty);
        runProgram(copy);
        const int n = fixedIterations > 0 ? fixedIterations : 9;
        for (int i = 0; i < n; ++i) {
            const ProcessStart floor = runProgram(empty);
            const ProcessStart r = runProgram(copy);
            frame.ms.push_back(r.firstFrameMs);
            frame.floorMs.push_back(floor.firstFrameMs);
            checked.ms.push_back(r.checkedMs);
            checked.floorMs.push_back(floor.checkedMs);
            checked.cpu.push_back(r.cpuMs);
            checked.floorCpu.push_back(floor.cpuMs);
            std::fprintf(stderr,
                         "%s/start: exec .. first frame %.0f ms (empty %.0f ms), .. verdict %.0f ms (empty %.0f ms)\n",
                         qPrintable(size), r.firstFrameMs, floor.firstFrameMs, r.checkedMs, floor.checkedMs);
        }
        results.push_back(frame);
        results.push_back(checked);
    }

    // One case: `prepare` brings the windows to the state before the action (not timed), `act` does it:
    // types a key or opens a window.
    void measure(const QString& kind, const QString& name, double goalMs, const std::function<void()>& prepare,
                 const std::function<void()>& act)
    {
        if (!wanted(name)) return;
        Result r{kind, name};
        r.goalMs = goalMs;
        std::vector<Trace> traces;
        Trace current;
        const auto once = [&](bool keep) {
            prepare();
            settle();
            current.clear();
            Query::trace = [&current](const QString& sql, const QVariantList& values) {
                current.push_back({sql.toUtf8(), values});
            };
            const auto t0 = Clock::now();
            const double c0 = cpuMs();
            act();
            const double handler = msSince(t0);
            QCoreApplication::processEvents();
            const double ms = msSince(t0);
            const double cpu = cpuMs() - c0;
            Query::trace = nullptr;
            if (keep) {
                r.ms.push_back(ms);
                r.cpu.push_back(cpu);
                r.handlerMs.push_back(handler);
                traces.push_back(current);
            }
            return ms;
        };
        const double warm = once(false);
        const int n = iterationsFor(warm, 2500, 7, 61);
        benchmark::RegisterBenchmark(qPrintable(size + QLatin1Char('/') + name),
                                     [&](benchmark::State& state) {
                                         for (auto _ : state)
                                             state.SetIterationTime(once(true) / 1000);
                                     })
            ->UseManualTime()
            ->Iterations(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(qPrintable(size + QLatin1Char('/') + name + QStringLiteral(" floor")),
                                     [&](benchmark::State& state) {
                                         size_t i = 0;
                                         for (auto _ : state) {
                                             // What the statements write is undone: the library stays as the
                                             // case left it (a lend's statements again would lend twice).
                                             runFloor({{"SAVEPOINT floor", {}}});
                                             const auto t0 = Clock::now();
                                             const double c0 = cpuMs();
                                             runFloor(traces[i++ % traces.size()]);
                                             const double ms = msSince(t0);
                                             runFloor({{"ROLLBACK TO floor", {}}, {"RELEASE floor", {}}});
                                             r.floorMs.push_back(ms);
                                             r.floorCpu.push_back(cpuMs() - c0);
                                             state.SetIterationTime(ms / 1000);
                                         }
                                     })
            ->UseManualTime()
            ->Iterations(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        results.push_back(r);
    }

    // A keystroke in a search box: one frame, or for a text of one or two letters on the large library,
    // where most rows match, a little more.
    void searchCase(QWidget* in, const QString& name, const char* edit, const QString& before, char key,
                    const std::function<void()>& prepare = {})
    {
        const bool shortText = before.size() + 1 <= 2;
        measure(
            QStringLiteral("keystroke"), name, shortText && size == QLatin1String("large") ? 35 : kFrameMs,
            [=, this] {
                if (prepare) prepare();
                setText(in, edit, before);
            },
            [=, this] { QTest::keyClick(control<QLineEdit>(in, edit), key); });
    }

    // Opening a window of the desk: created, shown and activated; the one before is deleted untimed.
    template <class W> void windowCase(const QString& name, W*& opened, const std::function<W*()>& create)
    {
        measure(
            QStringLiteral("window"), name, 100,
            [&] {
                delete opened;
                opened = nullptr;
            },
            [&] {
                opened = create();
                opened->show();
            });
    }

    template <class T> T* control(QWidget* in, const char* name)
    {
        T* w = in->findChild<T*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no control ") + name);
        return w;
    }

    void setText(QWidget* in, const char* edit, const QString& text)
    {
        QLineEdit* e = control<QLineEdit>(in, edit);
        if (e->text() != text) e->setText(text);
        e->end(false);
    }
    void setText(const char* edit, const QString& text) { setText(window, edit, text); }

    // All customers listed, the one with this key current.
    void customer(int id)
    {
        setText("Edit1", QString());
        if (window->Query1.integer(QStringLiteral("ID_Osoby")) != id &&
            !window->Query1.locate(QStringLiteral("ID_Osoby"), id))
            throw std::runtime_error("no such customer");
    }

    // Types a code into the control that has the focus as a scanner does (a key every 3 ms by the keys'
    // clock), without its Enter.
    qint64 keyClock = 0;
    void typeCode(const QString& code)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target) throw std::runtime_error("no control has the focus");
        for (const QChar c : code)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, 0);
    }
    void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    QString firstValue(const QString& sql)
    {
        QSqlQuery q(sql);
        if (!q.next()) throw std::runtime_error("nothing for " + sql.toStdString());
        return q.value(0).toString();
    }

    // Scans: the code typed into the customer search (not timed) and its Enter, until the desk has written
    // what the scan does and painted.
    void scanCases(int debtor, int payer)
    {
        setKeyTimeForTests([this](const QKeyEvent&) { return keyClock += 3; });
        auto* tabs = control<QTabWidget>("PageControl1");
        auto* search = control<QLineEdit>("Edit1");
        const auto at = [&](int tab, int id) {
            tabs->setCurrentIndex(tab);
            customer(id);
            control<QLabel>("lblSken")->clear(); // the scan's line is the check that the scan was taken
            search->setFocus();
        };
        const QString card = firstValue(QStringLiteral("SELECT Kod FROM zakaznici WHERE ID_Osoby = %1").arg(debtor));
        // Typed into the customer search, the card's keys show the pupil on their way; typed on a grid they search
        // nothing, and the whole card is taken at its Enter.
        for (const auto& [name, grid] : {std::pair{QStringLiteral("scan: a pupil's card"), false},
                                         std::pair{QStringLiteral("scan: a pupil's card on a grid"), true}})
            measure(
                QStringLiteral("keystroke"), name, kFrameMs,
                [&] {
                    at(0, payer);
                    if (grid) control<QWidget>("DBGrid1")->setFocus();
                    typeCode(card);
                },
                [&] {
                    pressEnter();
                    if (!control<QLabel>("lblSken")->text().startsWith(QStringLiteral("Žák")))
                        throw std::runtime_error("no pupil shown");
                });
        // Each time another available medium, lent to the pupil who owes nothing.
        measure(
            QStringLiteral("keystroke"), QStringLiteral("scan: a medium lent by its code"), kFrameMs,
            [&] {
                at(0, payer);
                typeCode(firstValue(QStringLiteral("SELECT Kod FROM media WHERE Stav = 'Nepůjčeno' ORDER BY ID_Media"
                                                   " DESC LIMIT 1")));
            },
            [&] {
                pressEnter();
                if (!control<QLabel>("lblSken")->text().startsWith(QStringLiteral("Půjčeno")))
                    throw std::runtime_error("not lent");
            });
        // Each time another open loan of someone else, returned in the dialog that the scan opens.
        measure(
            QStringLiteral("keystroke"), QStringLiteral("scan: a return by its code"), kFrameMs,
            [&] {
                at(1, payer);
                typeCode(firstValue(QStringLiteral("SELECT media.Kod FROM historie JOIN media ON media.ID_Media ="
                                                   " historie.ID_Media WHERE historie.Stav = 'Vypůjčeno' AND"
                                                   " historie.ID_Osoby <> %1 ORDER BY historie.ID_Vypujcky LIMIT 1")
                                        .arg(payer)));
            },
            [&] {
                QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
                pressEnter();
                if (!control<QLabel>("lblSken")->text().startsWith(QStringLiteral("Vráceno")))
                    throw std::runtime_error("not returned");
            });
        setKeyTimeForTests({});
    }

    // The revision window opened on an open revision, and a scan during the revision: the code typed into the revision
    // window (not timed) and its Enter, until the scan is stored, counted and painted. Each time another expected
    // medium not found yet. The revision is begun for the case and removed again with its rows, so that the library
    // stays as it was.
    void revisionCase()
    {
        if (!wanted(QStringLiteral("revision window opens")) && !wanted(QStringLiteral("revision: a scan"))) return;
        const Revision revision = startRevision();
        // Expected media that no lend or return of the run has found already.
        std::vector<QString> codes;
        QSqlQuery expected(QStringLiteral("SELECT media.Kod FROM revize_media JOIN media USING (ID_Media) WHERE"
                                          " revize_media.ID_Revize = %1 AND revize_media.Vypujceno = 0 AND ID_Media"
                                          " NOT IN (SELECT ID_Media FROM historie WHERE Datum_Pujc >= '%2' OR"
                                          " Datum_Vrac >= '%2') LIMIT 200")
                               .arg(revision.id)
                               .arg(isoDate(revision.started)));
        while (expected.next())
            codes.push_back(expected.value(0).toString());
        // The window opened on the open revision: its counts read afresh.
        TFRevize* revisionWindow = nullptr;
        windowCase<TFRevize>(QStringLiteral("revision window opens"), revisionWindow,
                             [this] { return new TFRevize(window); });
        if (!revisionWindow) (revisionWindow = new TFRevize(window))->show();
        auto* code = control<QLineEdit>(revisionWindow, "edKod");
        auto* said = control<QLabel>(revisionWindow, "lblSken");
        size_t next = 0;
        measure(
            QStringLiteral("keystroke"), QStringLiteral("revision: a scan"), kFrameMs,
            [&] {
                if (next >= codes.size()) throw std::runtime_error("no medium left to scan");
                code->setFocus();
                code->setText(codes[next++]);
            },
            [&] {
                QTest::keyClick(code, Qt::Key_Return);
                if (!said->text().startsWith(QStringLiteral("Nalezeno"))) throw std::runtime_error("not found");
            });
        delete revisionWindow;
        for (const char* table : {"revize_skeny", "revize_media", "revize"})
            QSqlQuery(QStringLiteral("DELETE FROM %1 WHERE ID_Revize = %2").arg(QLatin1String(table)).arg(revision.id));
    }

    void run(const QString& library)
    {
        startCase();
        processStartCase(library);

        window = new TFHlavni;
        window->show();
        settle();
        QApplication::setActiveWindow(window);

        // The first customer owes money and has overdue loans out; the second owes nothing.
        const int debtor = 1;
        const int payer = 2;
        searchCase(window, QStringLiteral("customer search 'a'"), "Edit1", QString(), 'a');
        searchCase(window, QStringLiteral("customer search 'nov'"), "Edit1", QStringLiteral("no"), 'v');
        searchCase(window, QStringLiteral("customer search no match"), "Edit1", QStringLiteral("nová"), 'x');
        searchCase(window, QStringLiteral("lending search 'a'"), "Edit3", QString(), 'a', [&] { customer(payer); });
        searchCase(window, QStringLiteral("lending search '150'"), "Edit3", QStringLiteral("15"), '0',
                   [&] { customer(payer); });
        searchCase(window, QStringLiteral("returning search 'a'"), "Edit4", QString(), 'a', [&] { customer(debtor); });
        auto* grid = control<QTableView>("DBGrid1");
        measure(
            QStringLiteral("keystroke"), QStringLiteral("next customer in the grid"), kFrameMs,
            [&] {
                setText("Edit1", QString());
                if (window->Query1.recNo() >= 500) window->Query1.first();
                grid->setFocus();
            },
            [&] { QTest::keyClick(grid, Qt::Key_Down); });

        scanCases(debtor, payer);

        // A window that can change the data closed: the desk's lists read again, back on the same pupil and
        // on a medium far down the lending list.
        measure(
            QStringLiteral("window"), QStringLiteral("desk lists after a window closes"), 100,
            [&] {
                customer(payer);
                setText("Edit3", QString());
                window->Query2.last();
            },
            [&] { window->refreshLists(); });

        TFParametry* records = nullptr;
        const std::function<TFParametry*()> newRecords = [this] {
            return new TFParametry(window->RezimPodrobnosti, window->IdPodrobnosti, window->qrUpravy, window);
        };
        windowCase(QStringLiteral("records window opens"), records, newRecords);
        if (!records) (records = newRecords())->show();
        auto* pages = control<QTabWidget>(records, "Parametry");
        searchCase(records, QStringLiteral("records customer search 'nov'"), "Edit7", QStringLiteral("no"), 'v',
                   [&] { pages->setCurrentIndex(0); });
        searchCase(records, QStringLiteral("records media search 'a'"), "Edit8", QString(), 'a',
                   [&] { pages->setCurrentIndex(1); });
        searchCase(records, QStringLiteral("records media search '150'"), "Edit8", QStringLiteral("15"), '0',
                   [&] { pages->setCurrentIndex(1); });
        // The largest list the operator scrolls: every medium.
        auto* mediaGrid = control<QTableView>(records, "DBGrid2");
        measure(
            QStringLiteral("keystroke"), QStringLiteral("records media: to the last row"), kFrameMs,
            [&] {
                // The list opened afresh, with none of its later rows read yet.
                pages->setCurrentIndex(1);
                setText(records, "Edit8", QStringLiteral("x"));
                setText(records, "Edit8", QString());
                mediaGrid->setFocus();
            },
            [&] { QTest::keyClick(mediaGrid, Qt::Key_End, Qt::ControlModifier); });
        delete records;

        TFHistorie* history = nullptr;
        const std::function<TFHistorie*()> newHistory = [this] { return new TFHistorie(window->qrUpravy, window); };
        windowCase(QStringLiteral("history window opens"), history, newHistory);
        if (!history) (history = newHistory())->show();
        searchCase(history, QStringLiteral("history customer search 'nov'"), "Edit3", QStringLiteral("no"), 'v');
        // The pupil with the most loans, reached by a key in the customer grid.
        QSqlQuery mostLoans(
            QStringLiteral("SELECT ID_Osoby FROM historie GROUP BY ID_Osoby ORDER BY count(*) DESC LIMIT 1"));
        const int most = mostLoans.next() ? mostLoans.value(0).toInt() : 0;
        auto* customers = control<QTableView>(history, "DBGrid1");
        const auto toMost = [&] {
            setText(history, "Edit3", QString());
            if (!history->qrZakaznici.locate(QStringLiteral("ID_Osoby"), most))
                throw std::runtime_error("no pupil with the most loans");
        };
        toMost();
        const bool down = history->qrZakaznici.recNo() > 1;
        measure(
            QStringLiteral("keystroke"), QStringLiteral("history of the pupil with the most loans"), kFrameMs,
            [&] {
                toMost();
                history->qrZakaznici.moveTo(history->qrZakaznici.recNo() + (down ? -1 : 1));
                customers->setFocus();
            },
            [&] { QTest::keyClick(customers, down ? Qt::Key_Down : Qt::Key_Up); });
        searchCase(history, QStringLiteral("history text search 'a'"), "Edit4", QString(), 'a', toMost);
        delete history;

        TFDluznici* debtors = nullptr;
        const std::function<TFDluznici*()> newDebtors = [this] {
            return new TFDluznici(window->RezimPodrobnosti, window->Query1.text(QStringLiteral("Id_Osoby")),
                                  window->qrUpravy, window);
        };
        windowCase(QStringLiteral("debtors window opens"), debtors, newDebtors);
        if (!debtors) (debtors = newDebtors())->show();
        searchCase(debtors, QStringLiteral("debtors search 'a'"), "Edit1", QString(), 'a');
        searchCase(debtors, QStringLiteral("debtors search 'nov'"), "Edit1", QStringLiteral("no"), 'v');
        delete debtors;

        revisionCase();

        delete window;
        window = nullptr;
    }
};

// The peak resident memory of the process so far, in MB.
double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

QString fmt(double v)
{
    return QString::number(v, 'f', v < 10 ? 2 : 1);
}

// The table: wall-clock medians decide the goals; the CPU-time medians beside them show the cost when other
// programs share the cores.
int report(const QStringList& files)
{
    QTextStream out(stdout);
    const auto row = [&](const QStringList& c) {
        const int widths[] = {-42, -7, 10, 9, 9, 6, 8, 9, 6, -20, 0};
        QString text;
        for (int i = 0; i < c.size(); ++i)
            text += QStringLiteral("%1 ").arg(c[i], widths[i]);
        out << text.trimmed() << "\n";
    };
    const QString line = QString(134, QLatin1Char('-'));
    out << "\n";
    row({QStringLiteral("case"), QStringLiteral("size"), QStringLiteral("median ms"), QStringLiteral("handler"),
         QStringLiteral("floor ms"), QStringLiteral("ratio"), QStringLiteral("cpu ms"), QStringLiteral("floor cpu"),
         QStringLiteral("ratio"), QStringLiteral("goal"), QStringLiteral("met?")});
    out << line << "\n";
    bool allMet = true;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        while (!f.atEnd()) {
            const QStringList c = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
            if (c.size() < 9) continue;
            const QString kind = c[0], name = c[1], size = c[2];
            const double med = c[3].toDouble(), handler = c[4].toDouble(), floor = c[5].toDouble(),
                         goal = c[6].toDouble();
            const double cpu = c[7].toDouble(), floorCpu = c[8].toDouble();
            // Keystrokes and openings have a floor. A keystroke's ratio to it counts where the floor is over
            // 1 ms, a faster one is judged by its time alone; an opening is judged by its time, as most of it
            // is making the window's controls.
            const bool keystroke = kind == QLatin1String("keystroke") || kind == QLatin1String("window");
            const bool byRatio = kind == QLatin1String("keystroke") && floor > 1;
            QString goalText, met;
            bool ok = true;
            if (keystroke) {
                goalText = byRatio ? QStringLiteral("<= %1 ms, <= 2x").arg(goal) : QStringLiteral("<= %1 ms").arg(goal);
                const bool timeOk = med <= goal, ratioOk = !byRatio || med / floor <= 2;
                ok = timeOk && ratioOk;
                met = ok                    ? QStringLiteral("yes")
                      : !timeOk && !ratioOk ? QStringLiteral("NO (time, ratio)")
                      : !timeOk             ? QStringLiteral("NO (time)")
                                            : QStringLiteral("NO (ratio)");
            } else if (kind == QLatin1String("process")) {
                // The whole program's start, judged against the same start on an empty library.
                goalText = goal > 0 ? QStringLiteral("<= empty + %1 ms").arg(goal) : QStringLiteral("-");
                ok = goal <= 0 || med <= floor + goal;
                met = goal > 0 ? (ok ? QStringLiteral("yes") : QStringLiteral("NO")) : QStringLiteral("-");
            } else if (kind == QLatin1String("memory")) {
                goalText = goal > 0 ? QStringLiteral("<= %1 MB").arg(goal) : QStringLiteral("-");
                ok = goal <= 0 || med <= goal;
                met = goal > 0 ? (ok ? QStringLiteral("yes") : QStringLiteral("NO")) : QStringLiteral("-");
            } else {
                goalText = QStringLiteral("<= %1 ms").arg(goal);
                ok = med <= goal;
                met = ok ? QStringLiteral("yes") : QStringLiteral("NO");
            }
            allMet = allMet && ok;
            const QString none = QStringLiteral("-");
            const bool process = kind == QLatin1String("process");
            row({name, size, kind == QLatin1String("memory") ? fmt(med) + QStringLiteral(" MB") : fmt(med),
                 keystroke ? fmt(handler) : none, keystroke || process ? fmt(floor) : none,
                 keystroke && floor > 1 ? QString::number(med / floor, 'f', 1) : none, cpu > 0 ? fmt(cpu) : none,
                 keystroke || (process && floorCpu > 0) ? fmt(floorCpu) : none,
                 keystroke && floor > 1 && floorCpu > 0 ? QString::number(cpu / floorCpu, 'f', 1) : none, goalText,
                 met});
        }
    }
    out << line << "\n" << (allMet ? "every goal met\n" : "some goals are not met\n");
    return 0;
}

} // namespace

void usage(FILE* to)
{
    std::fprintf(to, "usage: lendora_bench --size school|large --library FOLDER [--out FILE.tsv] [--case TEXT]\n"
                     "                     [--iterations N] [--benchmark_... flags of Google Benchmark]\n"
                     "       lendora_bench --report FILE.tsv...\n"
                     "Measures the desk and its windows offscreen on the library in FOLDER and prints the table\n"
                     "of medians, floors and goals; --report prints the table of earlier runs.\n");
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own options first; Google Benchmark's go to it; anything else only prints the usage.
    QString size, library, out, only;
    int iterations = 0;
    QStringList reports;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--size") && i + 1 < argc)
            size = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--library") && i + 1 < argc)
            library = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--iterations") && i + 1 < argc)
            iterations = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == QLatin1String("--case") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--out") && i + 1 < argc)
            out = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--report")) {
            while (i + 1 < argc)
                reports << QString::fromLocal8Bit(argv[++i]);
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage(stdout);
            return 0;
        } else if (a.startsWith(QLatin1String("--benchmark_")))
            rest.push_back(argv[i]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (!reports.isEmpty()) return report(reports);
    if (!out.isEmpty()) out = QFileInfo(out).absoluteFilePath();
    if (size.isEmpty() || library.isEmpty()) {
        usage(stderr);
        return 2;
    }
    int benchArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchArgc, rest.data());

    QApplication app(argc, argv);
    initProgramLocale();
    Bench bench;
    bench.size = size;
    bench.only = only;
    bench.fixedIterations = iterations;
    msg::setSeam([&bench](msg::Kind kind, const QString& text) {
        bench.boxes << msg::kindName(kind) + QStringLiteral(": ") + text;
        return false;
    });
    try {
        const QString folder = QDir(library).absolutePath();
        if (!QDir::setCurrent(folder)) throw std::runtime_error("no library folder " + folder.toStdString());
        // The library's day is the day it was made: its loans are open and overdue as generated.
        setToday(parseDate(readLines(kLastRunFile, 1).value(0)));
        openDatabase();
        useWriteAheadLog(); // as the desk writes once the library's check has found it whole
        bench.run(folder);
        closeDatabase(); // one file again, as the desk leaves it
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!bench.boxes.isEmpty()) {
        std::fprintf(stderr, "message boxes were shown, the run is spoilt:\n%s\n", qPrintable(bench.boxes.join('\n')));
        return 1;
    }

    QString tsv;
    for (const Result& r : bench.results)
        tsv += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                   .arg(r.kind, r.name, size)
                   .arg(median(r.ms))
                   .arg(median(r.handlerMs))
                   .arg(median(r.floorMs))
                   .arg(r.goalMs)
                   .arg(median(r.cpu))
                   .arg(median(r.floorCpu));
    tsv += QStringLiteral("memory\tpeak memory\t%1\t%2\t0\t0\t%3\t0\t0\n").arg(size).arg(peakMemoryMb()).arg(120);
    if (!out.isEmpty()) {
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(tsv.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        f.close();
        return report({out});
    }
    QFile tmp(QDir::temp().filePath(QStringLiteral("lendora_bench_%1.tsv").arg(QCoreApplication::applicationPid())));
    if (!tmp.open(QIODevice::WriteOnly)) return 1;
    tmp.write(tsv.toUtf8());
    tmp.close();
    const int rc = report({tmp.fileName()});
    tmp.remove();
    return rc;
}
