#pragma once
// TFStatistiky, "Statistiky": how the library is used in a period (this school year unless chosen otherwise):
// loans per month, the most lent titles, loans and overdue loans by class, fines charged and debts paid per
// month; each as a chart and a table beside it that can be copied and saved as CSV.
#include "data/school/statistics.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <map>
#include <memory>

class QChart;
class QLayout;
class QTableWidget;
namespace Ui {
class TFStatistiky;
}

class TFStatistiky : public QDialog {
    Q_OBJECT
  public:
    TFStatistiky(const QDate& day, QWidget* parent);
    ~TFStatistiky() override;

    const LibraryStatistics& statistics() const { return statistics_; }

  private:
    // Counts the statistics of the period chosen and shows them.
    void loadStatistics();
    void btnSkolniRokClick();
    void btnKopirovatClick();
    void btnCsvClick();
    // The table of the page shown, as written to a CSV file.
    void saveCsv(const QString& path);
    QTableWidget* currentTable() const;
    void showLoansPerMonth();
    void showTopTitles();
    void showClasses();
    void showMoney();
    // A chart is laid out as soon as it is made, even for a page that is not shown, and the charts cost most
    // of the window's time beyond the numbers: a page's chart is made when the page is shown, the latest one.
    void placeChart(QLayout* place, std::function<QChart*()> chart);
    void showPendingChart();

    std::unique_ptr<Ui::TFStatistiky> ui;
    std::map<QLayout*, std::function<QChart*()>> pendingCharts_;
    QDate day_;
    LibraryStatistics statistics_;
};
