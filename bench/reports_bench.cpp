// The administration's reports on a generated library: the statistics of the school year (its numbers, and
// the window with its charts until it is shown), the annual report of the last finished year (its window until
// it is shown), the notices of every overdue loan written to a PDF file; the library
// cards of 2,000 pupils and the labels of 20,000 media written to PDF files; and the catalogue: a look-up by ISBN on
// loopback (yaz-ztest) until the medium is filled in, and the import of 20,000 records in MARC 21 (read, compared with
// the library, written after a backup) into a copy of the library.
//   lendora_reports_bench --size school|large --library FOLDER --out FILE.tsv [--iterations N] [--only TEXT]
// (--only: the cases whose name holds TEXT)
// Writes the medians as lines of the table that "lendora_bench --report" prints (scripts/bench.sh does).
#include "bench/timing.h"
#include "data/base/dates.h"
#include "data/catalogue/catalogue_lookup.h"
#include "data/catalogue/marc_import.h"
#include "data/db/database.h"
#include "data/library/settings_files.h"
#include "data/school/label_sheets.h"
#include "data/school/labels.h"
#include "data/school/statistics.h"
#include "reviews/annual_report_window.h"
#include "reviews/notices_window.h"
#include "reviews/statistics_window.h"
#include "support/catalogue_server.h"
#include "support/marc_records.h"
#include "ui/file_dialog.h"
#include "ui/label_printing.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using bench::Clock;
using bench::cpuMs;
using bench::median;
using bench::msSince;

struct Case {
    QString name;
    double goalMs;
    std::function<void()> act;
    int iterations = 0; // 0: as the run says
};

const QString kBook = QStringLiteral("00000nam a2200000 i 4500");

// A school's stock exported from another system: each record a title with its copy's code.
QByteArray catalogueOf(int records)
{
    QList<QByteArray> xml;
    for (int i = 1; i <= records; ++i)
        xml << marcXml(kBook,
                       {QStringLiteral("020    $a978-80-00-05432-2$cKč %1").arg(100 + i % 300),
                        QStringLiteral("100 1  $aČapek, Karel"),
                        QStringLiteral("245 10 $aKniha číslo %1 :$bpříběh ze školy /").arg(i),
                        QStringLiteral("264  1 $aPraha :$bAlbatros,$c2019"), QStringLiteral("655  7 $ačeské pohádky"),
                        QStringLiteral("996    $b7%1").arg(i, 7, 10, QLatin1Char('0'))});
    return iso2709(marcCollection(xml), IsoCharset::Utf8);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QString size, library, out, only;
    int iterations = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = QString::fromLocal8Bit(argv[i]), value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == QLatin1String("--size"))
            size = value;
        else if (option == QLatin1String("--library"))
            library = value;
        else if (option == QLatin1String("--out"))
            out = QFileInfo(value).absoluteFilePath();
        else if (option == QLatin1String("--only"))
            only = value;
        else if (option == QLatin1String("--iterations"))
            iterations = std::max(1, value.toInt());
    }
    if (size.isEmpty() || library.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: lendora_reports_bench --size school|large --library FOLDER --out FILE.tsv "
                             "[--iterations N] [--only TEXT]\n");
        return 2;
    }
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    QApplication app(argc, argv);
    initProgramLocale();
    QStringList boxes; // a box shown is a failure of the run
    msg::setSeam([&boxes](msg::Kind kind, const QString& text) {
        if (kind != msg::Kind::Information) boxes << text;
        return true;
    });
    benchmark::ConsoleReporter reporter; // one for every run: the library's default one lives for one run only
    QTemporaryDir pdfs;
    QString tsv;
    try {
        if (!QDir::setCurrent(QDir(library).absolutePath())) throw std::runtime_error("no library folder");
        // The library's day is the day it was made: its loans are open and overdue as generated.
        setToday(parseDate(readLines(kLastRunFile, 1).value(0)));
        openDatabase();
        const QDate day = today();
        int overdue = 0;

        CatalogueServer catalogue;
        if (!catalogue.running()) throw std::runtime_error(qPrintable(catalogue.error()));
        catalogue.setRecord(1, marcXml(kBook, {"020    $a978-80-00-05432-2$cKč 299", "100 1  $aČapek, Karel",
                                               "245 10 $aDášeňka, čili, Život štěněte /",
                                               "264  1 $aPraha :$bAlbatros,$c2019", "655  7 $ačeské pohádky"}));
        QString filled;
        QTemporaryDir importDir;
        const QString importFile = importDir.filePath(QStringLiteral("katalog.mrc"));
        {
            QFile f(importFile);
            if (!f.open(QIODevice::WriteOnly) || f.write(catalogueOf(20000)) <= 0)
                throw std::runtime_error("the catalogue of 20,000 records cannot be written");
        }
        int imported = 0;
        const std::vector<Case> cases = {
            {QStringLiteral("statistics of the school year, numbers"), 300,
             [&] { benchmark::DoNotOptimize(libraryStatistics(schoolYearOf(day), day)); }},
            {QStringLiteral("statistics window shown"), 300,
             [&] {
                 TFStatistiky window(day, nullptr);
                 window.show();
                 QCoreApplication::processEvents();
             }},
            {QStringLiteral("annual report of the last year, window shown"), 1000,
             [&] {
                 TFVykaz window(day, nullptr);
                 window.show();
                 QCoreApplication::processEvents();
                 if (window.report().total.loans == 0) throw std::runtime_error("the annual report counted no loan");
             }},
            {QStringLiteral("notices of the overdue loans to PDF"), 2000,
             [&] {
                 TFUpominky window(day, nullptr); // one slip for each overdue loan
                 fileDialog::setNextFileName(pdfs.filePath(QStringLiteral("upominky.pdf")));
                 window.findChild<QPushButton*>(QStringLiteral("btnPdf"))->click();
                 overdue = static_cast<int>(window.slips().size());
             }},
            {QStringLiteral("catalogue look-up by ISBN on loopback, medium filled in"), 200,
             [&] {
                 IsbnLookup lookup;
                 QEventLoop loop;
                 QObject::connect(&lookup, &IsbnLookup::finished, &loop, &QEventLoop::quit);
                 lookup.start({catalogue.catalogue(QStringLiteral("Katalog"))}, QStringLiteral("978-80-00-05432-2"));
                 loop.exec();
                 if (lookup.result().records.empty()) throw std::runtime_error("the catalogue found nothing");
                 filled = lookup.result().records.front().medium.nazev;
             }},
            {QStringLiteral("catalogue import of 20,000 records (MARC 21)"), 20000,
             [&] {
                 // Into a copy of the library, which each run makes anew.
                 QTemporaryDir copy;
                 closeDatabase();
                 QFile::copy(QDir(library).filePath(kDatabaseFile), copy.filePath(kDatabaseFile));
                 QDir::setCurrent(copy.path());
                 openDatabase();
                 MarcFile file = readMarcFile(importFile, [](int64_t, int64_t) { return true; });
                 planMarcImport(file);
                 imported = applyMarcImport(file, [](int64_t, int64_t) { return true; }).added;
                 closeDatabase();
                 QDir::setCurrent(QDir(library).absolutePath());
                 openDatabase();
             }},
            // A whole school's cards and a whole stock's labels, read from the library and written to PDF (pages
            // of ten or more show the progress dialog, as the window does).
            {QStringLiteral("cards of 2,000 pupils to PDF (200 pages)"), 3000,
             [&] {
                 PupilChoice pupils;
                 pupils.kind = PupilChoice::Kind::Chosen;
                 for (int32_t key = 1; key <= 2000; ++key)
                     pupils.chosen.push_back(key);
                 LabelRun run;
                 run.kind = LabelRun::Kind::Cards;
                 run.sheet = cardSheet();
                 run.library = QStringLiteral("Knihovna Základní školy Čtyřlístek");
                 run.schoolYear = schoolYearText(day);
                 run.cards = pupilCards(pupils);
                 if (run.pageCount() != 200) throw std::runtime_error("not 200 pages of cards");
                 writeLabelsPdf(run, pdfs.filePath(QStringLiteral("prukazy.pdf")));
             },
             3},
            {QStringLiteral("labels of 20,000 media to PDF (834 pages)"), 20000,
             [&] {
                 MediaChoice media;
                 media.kind = MediaChoice::Kind::Chosen;
                 for (int32_t key = 1; key <= 20000; ++key)
                     media.chosen.push_back(key);
                 LabelRun run;
                 run.sheet = builtInSheets().front();
                 run.library = QStringLiteral("Knihovna Základní školy Čtyřlístek");
                 run.media = mediumLabels(media);
                 if (run.pageCount() != 834) throw std::runtime_error("not 834 pages of labels");
                 writeLabelsPdf(run, pdfs.filePath(QStringLiteral("stitky.pdf")));
             },
             3},
        };
        for (const Case& c : cases) {
            if (!c.name.contains(only)) continue;
            std::vector<double> ms, cpu;
            benchmark::RegisterBenchmark(qPrintable(size + QLatin1Char('/') + c.name),
                                         [&](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 const auto t0 = Clock::now();
                                                 const double c0 = cpuMs();
                                                 c.act();
                                                 const double spent = msSince(t0);
                                                 ms.push_back(spent);
                                                 cpu.push_back(cpuMs() - c0);
                                                 state.SetIterationTime(spent / 1000);
                                             }
                                         })
                ->UseManualTime()
                ->Iterations(c.iterations > 0 ? std::min(c.iterations, iterations) : iterations)
                ->Unit(benchmark::kMillisecond);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::ClearRegisteredBenchmarks();
            QString name = c.name;
            if (name.contains(QLatin1String("notices"))) name += QStringLiteral(" (%1)").arg(overdue);
            if (name.contains(QLatin1String("import"))) name += QStringLiteral(" (%1 added)").arg(imported);
            if (name.contains(QLatin1String("look-up")) && filled.isEmpty())
                throw std::runtime_error("nothing filled in");
            tsv += QStringLiteral("report\t%1\t%2\t%3\t0\t0\t%4\t%5\t0\n")
                       .arg(name, size)
                       .arg(median(ms))
                       .arg(c.goalMs)
                       .arg(median(cpu));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!boxes.isEmpty()) {
        std::fprintf(stderr, "message boxes were shown, the run is spoilt:\n%s\n", qPrintable(boxes.join('\n')));
        return 1;
    }
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(tsv.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
