/*
 * Builds one of two register documents, the accession or the withdrawal register, for the period
 * picked with two date edits, and summarises it on screen. Each builder fills rows of formatted
 * text together with a parallel list of raw prices. loadRegister sums those prices, and the
 * preview and PDF buttons print document_ through registerJob. Any change of either date or of the
 * register choice rebuilds document_.
 */
#include "reviews/registers_window.h"

#include "data/base/dates.h"
#include "data/school/stock.h"
#include "ui/busy_cursor.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_registers_window.h"

#include <QDir>
#include <numeric>

namespace {

RegisterDocument accessionDocument(const QDate& from, const QDate& to)
{
    RegisterDocument doc;
    doc.title = QStringLiteral("Přírůstkový seznam");
    doc.columns = {{QStringLiteral("Číslo"), 7},     {QStringLiteral("Datum"), 11},
                   {QStringLiteral("Nabytí"), 11},   {QStringLiteral("Autor"), 16},
                   {QStringLiteral("Název"), 24},    {QStringLiteral("Vydal"), 13},
                   {QStringLiteral("Rok"), 5, true}, {QStringLiteral("Cena Kč"), 9, true}};
    // rows and amounts grow together, so amounts[i] is the price of rows[i]. The prices stay
    // numbers for the sums, while the row shows them formatted.
    for (const AccessionLine& line : accessionRegister(from, to)) {
        doc.rows.push_back({line.number, formatDate(line.acquired), line.way, line.author, line.title, line.publisher,
                            line.year, registerAmount(line.price)});
        doc.amounts.push_back(line.price);
    }
    return doc;
}

RegisterDocument withdrawalDocument(const QDate& from, const QDate& to)
{
    RegisterDocument doc;
    doc.title = QStringLiteral("Úbytkový seznam");
    doc.columns = {{QStringLiteral("Číslo"), 6},        {QStringLiteral("Datum"), 11}, {QStringLiteral("Důvod"), 20},
                   {QStringLiteral("Kód"), 7},          {QStringLiteral("Autor"), 16}, {QStringLiteral("Název"), 26},
                   {QStringLiteral("Cena Kč"), 9, true}};
    for (const WithdrawalLine& line : withdrawalRegister(from, to)) {
        // Withdrawal numbers are converted from numbers here, while accession numbers go into the
        // row as they come.
        doc.rows.push_back({QString::number(line.number), formatDate(line.discarded), line.reason, line.code,
                            line.author, line.title, registerAmount(line.price)});
        doc.amounts.push_back(line.price);
    }
    return doc;
}

} // namespace

TFSeznamy::TFSeznamy(const QDate& day, QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFSeznamy>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    for (QDateEdit* edit : {ui->deOd, ui->deDo}) {
        edit->setDisplayFormat(shortDateFormat());
        // Without keyboard tracking, a typed date takes effect only when editing is finished
        // rather than at every digit, so the register is not reread for each keystroke.
        edit->setKeyboardTracking(false);
    }
    // The period runs from the first day of the given day's year up to that day.
    ui->deOd->setDate(QDate(day.year(), 1, 1));
    ui->deDo->setDate(day);
    onEvent(ui->deOd, &QDateEdit::dateChanged, this, &TFSeznamy::loadRegister);
    onEvent(ui->deDo, &QDateEdit::dateChanged, this, &TFSeznamy::loadRegister);
    // toggled fires for the button being checked and unchecked alike, so one connection covers
    // both register choices.
    onEvent(ui->rbPrirustky, &QRadioButton::toggled, this, &TFSeznamy::loadRegister);
    onEvent(ui->btnNahled, &QPushButton::clicked, this, &TFSeznamy::btnNahledClick);
    onEvent(ui->btnPdf, &QPushButton::clicked, this, &TFSeznamy::btnPdfClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    fixWindowSize(this, 460, 170);
    guarded([this] { loadRegister(); });
}

TFSeznamy::~TFSeznamy() = default;

void TFSeznamy::loadRegister()
{
    const QDate from = ui->deOd->date(), to = ui->deDo->date();
    const bool accession = ui->rbPrirustky->isChecked();
    document_ = accession ? accessionDocument(from, to) : withdrawalDocument(from, to);
    document_.period = QStringLiteral("Období od %1 do %2").arg(formatDate(from), formatDate(to));
    // The total is summed over the raw prices rather than the formatted cells.
    const double total = std::accumulate(document_.amounts.begin(), document_.amounts.end(), 0.0);
    // A start after the end replaces the counts with a warning, while the buttons still follow
    // whether any rows came back.
    QString summary = from > to ? QStringLiteral("Začátek období je po jeho konci.")
                                : QStringLiteral("Médií v seznamu: %1, cena celkem %2 Kč.")
                                      .arg(document_.rows.size())
                                      .arg(registerAmount(total));
    // Only the accession register reports undated media, and only when there are some.
    if (accession)
        if (const int64_t undated = mediaWithoutAcquisitionDay(); undated > 0)
            summary += QStringLiteral("\nMédií bez data získání (nejsou v žádném období): %1. Datum doplníte"
                                      " v Evidenci na kartě Média.")
                           .arg(undated);
    ui->lblSouhrn->setText(summary);
    const bool any = !document_.rows.empty();
    ui->btnNahled->setEnabled(any);
    ui->btnPdf->setEnabled(any);
}

void TFSeznamy::btnNahledClick()
{
    previewSheets(registerJob(document_), document_.title, this);
}

void TFSeznamy::btnPdfClick()
{
    // The file name gives the register and both ends of the period in ISO form.
    const QString base = ui->rbPrirustky->isChecked() ? QStringLiteral("prirustkovy") : QStringLiteral("ubytkovy");
    const QString path = fileDialog::saveFile(
        this, QStringLiteral("Uložit %1 jako PDF").arg(document_.title.toLower()),
        QDir::current().filePath(
            QStringLiteral("%1-seznam-%2-%3.pdf").arg(base, isoDate(ui->deOd->date()), isoDate(ui->deDo->date()))),
        {QStringLiteral("Dokument PDF (*.pdf)")}, QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    {
        // The busy cursor ends with the writing, before the message appears.
        const BusyCursor busy;
        (void)writeSheetsPdf(registerJob(document_), path);
    }
    msg::information(
        QStringLiteral("%1 je uložen v souboru \"%2\".").arg(document_.title, QDir::toNativeSeparators(path)));
}
