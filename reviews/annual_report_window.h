#pragma once
// TFVykaz, "Výroční výkaz": the annual report of a calendar year (the last finished one unless chosen
// otherwise) as the rows of the state's annual form for libraries, each with the form's row number and name, to be
// copied into the form line by line; the rows the library keeps by hand say so. Copied, saved as CSV, previewed
// and printed, or saved as PDF.
#include "data/school/annual_report.h"

#include <QDate>
#include <QDialog>
#include <memory>

class QTextDocument;
namespace Ui {
class TFVykaz;
}

class TFVykaz : public QDialog {
    Q_OBJECT
  public:
    TFVykaz(const QDate& day, QWidget* parent);
    ~TFVykaz() override;

    const AnnualReport& report() const { return report_; }

  private:
    // Counts the report of the year chosen and shows it.
    void loadReport();
    void btnKopirovatClick();
    void btnCsvClick();
    void btnNahledClick();
    void btnPdfClick();
    // The report on paper: its title, the form's rows and the notes below them.
    std::unique_ptr<QTextDocument> document() const;
    QString notes() const;

    std::unique_ptr<Ui::TFVykaz> ui;
    QDate day_;
    AnnualReport report_;
};
