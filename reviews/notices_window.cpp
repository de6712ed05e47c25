/*
 * Builds the overdue notices for the given day and lists one table row per overdue loan, with a
 * summary of loans, pupils, classes and notices. loadNotices refills notices_ whenever the
 * grouping radio button changes and empties slips_. slips() rebuilds the slips on the next preview
 * or PDF, so they always match the grouping on screen.
 */
#include "reviews/notices_window.h"

#include "data/base/dates.h"
#include "data/lending/reminders.h"
#include "ui/busy_cursor.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/printing.h"
#include "ui/tables.h"
#include "ui_notices_window.h"

#include <QDir>
#include <QSet>

namespace {

const QString kTitle = QStringLiteral("Upomínky");

QString pupilName(const OverdueNotice& n)
{
    // Trimming drops the space when one part is empty, so a surname alone gives just the surname.
    return (n.prijmeni + QLatin1Char(' ') + n.jmeno).trimmed();
}

QString classText(const QString& trida)
{
    return trida.isEmpty() ? QStringLiteral("bez třídy") : QStringLiteral("třída ") + trida;
}

// One slip: who it is for, each loan in the reminder's wording with its days overdue, and the pupil's debt.
Slip slipOf(const OverdueNotice& notice, const QDate& day)
{
    Slip slip = {{QStringLiteral("Upomínka – %1, %2").arg(pupilName(notice), classText(notice.trida)), true}};
    for (const OverdueLoan& loan : notice.loans)
        slip.push_back({reminderBody(ReminderKind::FollowUp, loan.maVratit, loan.nazev, loan.datumPujc) +
                        QStringLiteral(" Dní po termínu: %1.").arg(loan.daysOverdue)});
    slip.push_back({QStringLiteral("Dluh celkem: %1 Kč (ke dni %2)").arg(notice.dluhy).arg(formatDate(day))});
    return slip;
}

} // namespace

TFUpominky::TFUpominky(const QDate& day, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFUpominky>()), day_(day)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // toggled fires both when rbVypujcka is checked and when it is unchecked, so this one
    // connection reloads on either switch of the grouping.
    onEvent(ui->rbVypujcka, &QRadioButton::toggled, this, &TFUpominky::loadNotices);
    onEvent(ui->btnNahled, &QPushButton::clicked, this, &TFUpominky::btnNahledClick);
    onEvent(ui->btnPdf, &QPushButton::clicked, this, &TFUpominky::btnPdfClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    resize(800, 500);
    guarded([this] { loadNotices(); });
}

TFUpominky::~TFUpominky() = default;

void TFUpominky::loadNotices()
{
    // The old slips belong to the previous grouping, and slips() rebuilds them when they are next
    // asked for.
    slips_.clear();
    notices_ = overdueNotices(day_, ui->rbVypujcka->isChecked() ? NoticeGrouping::PerLoan : NoticeGrouping::PerPupil);

    std::vector<QStringList> rows;
    // The sets count distinct pupils and classes. Grouped per pupil, one pupil with three overdue
    // loans gives three rows, one pupil, one class and one notice; grouped per loan, the same
    // loans give three notices.
    QSet<int32_t> pupils;
    QSet<QString> classes;
    for (const OverdueNotice& n : notices_) {
        pupils.insert(n.idOsoby);
        classes.insert(n.trida);
        for (const OverdueLoan& loan : n.loans)
            rows.push_back({n.trida, pupilName(n), loan.nazev, formatDate(loan.datumPujc), formatDate(loan.maVratit),
                            QString::number(loan.daysOverdue), QString::number(n.dluhy)});
    }
    fillTable(ui->tblUpominky, rows, {5, 6});
    ui->lblSouhrn->setText(notices_.empty()
                               ? QStringLiteral("Ke dni %1 není žádná výpůjčka po termínu.").arg(formatDate(day_))
                               : QStringLiteral("Výpůjčky po termínu ke dni %1: %2 (žáků: %3, tříd: %4), upomínek k "
                                                "tisku: %5.")
                                     .arg(formatDate(day_))
                                     .arg(rows.size())
                                     .arg(pupils.size())
                                     .arg(classes.size())
                                     .arg(notices_.size()));
    // Preview and PDF need at least one notice.
    ui->btnNahled->setEnabled(!notices_.empty());
    ui->btnPdf->setEnabled(!notices_.empty());
}

const std::vector<Slip>& TFUpominky::slips()
{
    // The slips are built once per loadNotices. With no notices the cache stays empty and the loop
    // does nothing.
    if (slips_.empty())
        for (const OverdueNotice& notice : notices_)
            slips_.push_back(slipOf(notice, day_));
    return slips_;
}

void TFUpominky::btnNahledClick()
{
    previewSlips(slips(), kTitle, this);
}

void TFUpominky::btnPdfClick()
{
    // The suggested file sits in the current directory with the day in ISO form, and an empty path
    // means the dialog was cancelled.
    const QString path =
        fileDialog::saveFile(this, QStringLiteral("Uložit upomínky jako PDF"),
                             QDir::current().filePath(QStringLiteral("upominky-%1.pdf").arg(isoDate(day_))),
                             {QStringLiteral("Dokument PDF (*.pdf)")}, QStringLiteral("pdf"));
    if (!path.isEmpty()) savePdf(path);
}

void TFUpominky::savePdf(const QString& path)
{
    {
        // The busy cursor is scoped to the writing, so it is gone before the message box appears.
        const BusyCursor busy;
        writePdf(slips(), path);
    }
    msg::information(QStringLiteral("Upomínky jsou uloženy v souboru \"%1\".").arg(QDir::toNativeSeparators(path)));
}
