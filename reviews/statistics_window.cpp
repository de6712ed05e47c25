/*
 * Computes the library statistics for the period set in the two date edits and shows each of the
 * four kinds on its own tab page, as a table beside a bar chart. Each change of a date, and the
 * school-year button, reruns loadStatistics. It refills all four tables at once but only hands
 * each page a chart maker, which runs when its page is current, either at once or on the tab
 * change. The copy and CSV buttons work on the table of the page shown, with its column headers as
 * the first row.
 */
#include "reviews/statistics_window.h"

#include "data/base/dates.h"
#include "data/school/csv_export.h"
#include "ui/busy_cursor.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/tables.h"
#include "ui_statistics_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QValueAxis>

namespace {

// Long form for the table rows: the locale's standalone month name, then the full year.
QString monthText(const QDate& month)
{
    return QStringLiteral("%1 %2").arg(QLocale().standaloneMonthName(month.month())).arg(month.year());
}

// Short form for the chart axis: month number, a slash, then the year's last two digits
// zero-padded, so month 3 of year 2005 gives "3/05".
QString monthLabel(const QDate& month)
{
    return QStringLiteral("%1/%2").arg(month.month()).arg(month.year() % 100, 2, 10, QLatin1Char('0'));
}

// Removed pupils take precedence over any class name they carry; an empty class name gets a
// placeholder, so the row and its bar still have a label.
QString classText(const ClassLoans& c)
{
    if (c.removed) return QStringLiteral("(vyřazení žáci)");
    return c.trida.isEmpty() ? QStringLiteral("(bez třídy)") : c.trida;
}

// Collects the column headers in column order; copying and CSV put them in front of the data rows.
QStringList headerOf(const QTableWidget* table)
{
    QStringList header;
    for (int c = 0; c < table->columnCount(); ++c)
        header << table->horizontalHeaderItem(c)->text();
    return header;
}

// Takes items from the front until the layout is empty; deleting the layout item alone would leave
// its widget alive, so the widget is deleted first.
void clearPlace(QLayout* place)
{
    while (QLayoutItem* item = place->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Shows the chart in the page's place for it, instead of the one there before.
void showChart(QLayout* place, QChart* chart)
{
    clearPlace(place);
    // The legend only helps when bars of several sets stand side by side, so it shows for the
    // class and money charts with their two sets. It stays hidden for a single set and for
    // horizontal bars, whose series type is not SeriesTypeBar.
    chart->legend()->setVisible(chart->series().size() > 0 &&
                                chart->series().front()->type() == QAbstractSeries::SeriesTypeBar &&
                                static_cast<QBarSeries*>(chart->series().front())->count() > 1);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    // The view goes into the layout, so the next clearPlace on that place deletes it together with
    // the chart it shows.
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    place->addWidget(view);
}

// A bar chart of the sets over the categories, values from zero.
QChart* barChart(QAbstractBarSeries* series, const QStringList& categories, const QList<QBarSet*>& sets)
{
    auto* chart = new QChart;
    for (QBarSet* set : sets)
        series->append(set);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    names->setTruncateLabels(false);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    // The value axis runs from zero to the highest bar of any set. With every value zero, or no
    // values at all, the top becomes 1, so the axis still has a range; applyNiceNumbers then
    // rounds its ends.
    qreal top = 0;
    for (QBarSet* set : sets)
        for (int i = 0; i < set->count(); ++i)
            top = std::max(top, set->at(i));
    values->setRange(0, std::max<qreal>(top, 1));
    values->applyNiceNumbers();
    // Horizontal bars swap the axes: categories go on the left and values along the bottom.
    const bool horizontal = series->type() == QAbstractSeries::SeriesTypeHorizontalBar;
    // Many months or classes: their names upright, so that none is cut short.
    if (!horizontal && categories.size() > 6) names->setLabelsAngle(-90);
    chart->addAxis(names, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(values);
    return chart;
}

QBarSet* barSet(const QString& name, const QList<qreal>& values)
{
    auto* set = new QBarSet(name);
    set->append(values);
    return set;
}

} // namespace

// Starts on the school year that contains day_. The dates are set before the dateChanged handlers
// are connected, so setting them loads nothing; the single first load is the guarded call at the
// end.
TFStatistiky::TFStatistiky(const QDate& day, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFStatistiky>()), day_(day)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    for (QDateEdit* edit : {ui->deOd, ui->deDo}) {
        edit->setDisplayFormat(shortDateFormat());
        edit->setKeyboardTracking(false); // a typed date is counted once it is whole, not at every digit
    }
    const Period year = schoolYearOf(day_);
    ui->deOd->setDate(year.from);
    ui->deDo->setDate(year.to);

    for (QTableWidget* table : {ui->tblVypujcky, ui->tblTituly, ui->tblTridy, ui->tblPenize})
        copySelectionByKeys(table);
    onEvent(ui->deOd, &QDateEdit::dateChanged, this, &TFStatistiky::loadStatistics);
    onEvent(ui->deDo, &QDateEdit::dateChanged, this, &TFStatistiky::loadStatistics);
    onEvent(ui->btnSkolniRok, &QPushButton::clicked, this, &TFStatistiky::btnSkolniRokClick);
    onEvent(ui->btnKopirovat, &QPushButton::clicked, this, &TFStatistiky::btnKopirovatClick);
    onEvent(ui->btnCsv, &QPushButton::clicked, this, &TFStatistiky::btnCsvClick);
    // A tab change builds the waiting chart of the page that becomes current, if there is one.
    onEvent(ui->Stranky, &QTabWidget::currentChanged, this, &TFStatistiky::showPendingChart);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    resize(980, 600);
    guarded([this] { loadStatistics(); });
}

TFStatistiky::~TFStatistiky() = default;

void TFStatistiky::loadStatistics()
{
    {
        // The busy cursor covers only the counting, and it is restored before the tables and
        // charts are filled.
        const BusyCursor busy;
        statistics_ = libraryStatistics({ui->deOd->date(), ui->deDo->date()}, day_);
    }
    showLoansPerMonth();
    showTopTitles();
    showClasses();
    showMoney();
}

void TFStatistiky::showLoansPerMonth()
{
    // Table rows and chart labels and values are built in the same pass, so both show the same
    // months. The closing Celkem row carries the sum but gets no bar.
    std::vector<QStringList> rows;
    QStringList months;
    QList<qreal> loans;
    int64_t total = 0;
    for (const MonthLoans& m : statistics_.loansPerMonth) {
        rows.push_back({monthText(m.month), QString::number(m.loans)});
        months << monthLabel(m.month);
        loans << static_cast<qreal>(m.loans);
        total += m.loans;
    }
    rows.push_back({QStringLiteral("Celkem"), QString::number(total)});
    fillTable(ui->tblVypujcky, rows, {1});
    // The lambda captures copies of the lists, because it may run later, on a tab change, after
    // this method has returned.
    placeChart(ui->grafVypujcky, [months, loans] {
        QChart* chart = barChart(new QBarSeries, months, {barSet(QStringLiteral("Výpůjčky"), loans)});
        chart->setTitle(QStringLiteral("Výpůjčky po měsících"));
        return chart;
    });
}

void TFStatistiky::showTopTitles()
{
    std::vector<QStringList> rows;
    QStringList titles;
    QList<qreal> loans;
    // With three titles the categories become "3.", "2.", "1.". A horizontal chart draws its
    // categories from the bottom up, so "1." ends on top.
    for (size_t i = 0; i < statistics_.topTitles.size(); ++i) {
        const TitleLoans& t = statistics_.topTitles[i];
        rows.push_back({QString::number(i + 1), t.nazev, t.autor, QString::number(t.loans)});
        // The most lent at the top of the chart, by its place in the table beside it.
        titles.prepend(QStringLiteral("%1.").arg(i + 1));
        loans.prepend(static_cast<qreal>(t.loans));
    }
    fillTable(ui->tblTituly, rows, {0, 3});
    placeChart(ui->grafTituly, [titles, loans] {
        QChart* chart = barChart(new QHorizontalBarSeries, titles, {barSet(QStringLiteral("Výpůjčky"), loans)});
        // The title takes its count from kTopTitles, not from the rows, so a period with fewer
        // lent titles still shows the full number.
        chart->setTitle(QStringLiteral("%1 nejpůjčovanějších titulů").arg(kTopTitles));
        return chart;
    });
}

void TFStatistiky::showClasses()
{
    std::vector<QStringList> rows;
    QStringList classes;
    QList<qreal> loans;
    QList<qreal> overdue;
    // One table row and one pair of bars per class, in the order the statistics list them.
    for (const ClassLoans& c : statistics_.classes) {
        rows.push_back({classText(c), QString::number(c.loans), QString::number(c.overdue)});
        classes << classText(c);
        loans << static_cast<qreal>(c.loans);
        overdue << static_cast<qreal>(c.overdue);
    }
    fillTable(ui->tblTridy, rows, {1, 2});
    placeChart(ui->grafTridy, [classes, loans, overdue] {
        QChart* chart =
            barChart(new QBarSeries, classes,
                     {barSet(QStringLiteral("Výpůjčky"), loans), barSet(QStringLiteral("Po termínu"), overdue)});
        chart->setTitle(QStringLiteral("Výpůjčky a výpůjčky po termínu podle tříd"));
        return chart;
    });
}

void TFStatistiky::showMoney()
{
    std::vector<QStringList> rows;
    QStringList months;
    QList<qreal> fines;
    QList<qreal> paid;
    int64_t finesTotal = 0;
    int64_t paidTotal = 0;
    // Fines and payments are summed separately into the two columns of the Celkem row.
    for (const MonthMoney& m : statistics_.money) {
        rows.push_back({monthText(m.month), QString::number(m.fines), QString::number(m.paid)});
        months << monthLabel(m.month);
        fines << static_cast<qreal>(m.fines);
        paid << static_cast<qreal>(m.paid);
        finesTotal += m.fines;
        paidTotal += m.paid;
    }
    rows.push_back({QStringLiteral("Celkem"), QString::number(finesTotal), QString::number(paidTotal)});
    fillTable(ui->tblPenize, rows, {1, 2});
    placeChart(ui->grafPenize, [months, fines, paid] {
        QChart* chart = barChart(new QBarSeries, months,
                                 {barSet(QStringLiteral("Pokuty"), fines), barSet(QStringLiteral("Úhrady"), paid)});
        chart->setTitle(QStringLiteral("Pokuty a úhrady dluhů po měsících (Kč)"));
        return chart;
    });

    // The note explains gaps in the payment column. With no payment recorded it says so. When the
    // first recorded payment falls after the period starts, the earlier months lack payments.
    // Otherwise the whole period is covered and the note is cleared.
    const QDate first = statistics_.firstPayment;
    if (!first.isValid())
        ui->lblUhrady->setText(QStringLiteral("Zatím není zaznamenána žádná úhrada. Úhrady dluhů se zaznamenávají "
                                              "po dnech od této verze programu; dřívější úhrady nejsou známy."));
    else if (first > statistics_.period.from)
        ui->lblUhrady->setText(QStringLiteral("Úhrady dluhů se zaznamenávají od %1; dřívější úhrady nejsou známy.")
                                   .arg(formatDate(first)));
    else
        ui->lblUhrady->clear();
}

// Clears the old chart at once, so a hidden page never keeps the chart of the previous period. The
// new maker replaces any maker still waiting for the same place, and it runs now if its page is
// current.
void TFStatistiky::placeChart(QLayout* place, std::function<QChart*()> chart)
{
    clearPlace(place);
    pendingCharts_[place] = std::move(chart);
    showPendingChart();
}

// Finds the waiting maker whose layout sits on the current page, builds and shows its chart, and
// removes it so each chart is built only once. Returning right after erase is needed, because the
// erased iterator cannot be advanced.
void TFStatistiky::showPendingChart()
{
    for (auto pending = pendingCharts_.begin(); pending != pendingCharts_.end(); ++pending)
        if (pending->first->parentWidget() == ui->Stranky->currentWidget()) {
            showChart(pending->first, pending->second());
            pendingCharts_.erase(pending);
            return;
        }
}

// The signal blockers stop each setDate from reloading on its own; one load follows for both
// dates.
void TFStatistiky::btnSkolniRokClick()
{
    const Period year = schoolYearOf(day_);
    const QSignalBlocker from(ui->deOd), to(ui->deDo);
    ui->deOd->setDate(year.from);
    ui->deDo->setDate(year.to);
    loadStatistics();
}

QTableWidget* TFStatistiky::currentTable() const
{
    // Looks the table up as a child of the page shown, so each page is expected to hold one table.
    return ui->Stranky->currentWidget()->findChild<QTableWidget*>();
}

void TFStatistiky::btnKopirovatClick()
{
    const QTableWidget* table = currentTable();
    std::vector<QStringList> rows = tableRows(table, false);
    // The header goes in front of the data rows, so the pasted table keeps its column names.
    rows.insert(rows.begin(), headerOf(table));
    QGuiApplication::clipboard()->setText(pastableTable(rows));
}

void TFStatistiky::btnCsvClick()
{
    // The name joins the table's object name without its three-letter prefix, lowercased, and the
    // start date in ISO form. For tblTituly it begins "statistiky-tituly-". The dialog opens in
    // the current directory.
    const QString name = QStringLiteral("statistiky-%1-%2.csv")
                             .arg(currentTable()->objectName().mid(3).toLower(), isoDate(ui->deOd->date()));
    const QString path =
        fileDialog::saveFile(this, QStringLiteral("Uložit tabulku jako CSV"), QDir::current().filePath(name),
                             {QStringLiteral("Tabulka CSV (*.csv)")}, QStringLiteral("csv"));
    // An empty path means the dialog was cancelled, and nothing is written.
    if (!path.isEmpty()) saveCsv(path);
}

void TFStatistiky::saveCsv(const QString& path)
{
    const QTableWidget* table = currentTable();
    writeCsv(path, headerOf(table), tableRows(table, false));
    // The confirmation shows the path with the platform's own separators.
    msg::information(QStringLiteral("Tabulka je uložena v souboru \"%1\".").arg(QDir::toNativeSeparators(path)));
}
