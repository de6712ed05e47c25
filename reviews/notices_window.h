#pragma once
// TFUpominky, "Tisk upomínek": the loans overdue today as paper slips for the class teachers, one slip per
// loan or one per pupil with all his overdue loans, grouped by class and sorted by surname, several to an A4
// page with cut lines between them; shown in a print preview, printed or saved as PDF.
#include "data/lending/overdue_notices.h"
#include "ui/printing.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class TFUpominky;
}

class TFUpominky : public QDialog {
    Q_OBJECT
  public:
    TFUpominky(const QDate& day, QWidget* parent);
    ~TFUpominky() override;

    // The slips as they are printed, for the grouping chosen.
    const std::vector<Slip>& slips();

  private:
    // Lists the loans overdue on the day for the grouping chosen; the slips are made when first asked for.
    void loadNotices();
    void btnNahledClick();
    void btnPdfClick();
    // Writes the slips to the PDF file and says where they are.
    void savePdf(const QString& path);

    std::unique_ptr<Ui::TFUpominky> ui;
    QDate day_;
    std::vector<OverdueNotice> notices_;
    std::vector<Slip> slips_;
};
