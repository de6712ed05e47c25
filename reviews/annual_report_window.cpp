/*
 * Shows the annual report of the year chosen in spRok. loadReport counts it into report_ and fills
 * the table. Copying, CSV, preview and PDF each rebuild their rows from report_, so they always
 * carry the last loaded year rather than what is selected in the table. document() joins a title,
 * htmlTable and notes() for preview and PDF. day_, the day given by the opener, bounds the years
 * and marks the current one as unfinished.
 */
#include "reviews/annual_report_window.h"

#include "data/base/dates.h"
#include "data/school/csv_export.h"
#include "ui/busy_cursor.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/printing.h"
#include "ui/tables.h"
#include "ui/window_size.h"
#include "ui_annual_report_window.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTableWidget>
#include <QTextDocument>

namespace {

// The form's rows as the window shows them: its headings bold, the rows that are not the form's own grey.
void showFormRows(QTableWidget* table, const AnnualReport& report)
{
    // The first row is the header and the rest are data; table row r is paired with form[r], so
    // both lists must keep the same order and length.
    const std::vector<QStringList> rows = annualReportTable(report);
    table->setColumnCount(static_cast<int>(rows.front().size()));
    table->setHorizontalHeaderLabels(rows.front());
    const std::vector<FormRow> form = annualFormRows(report);
    std::vector<bool> notTheForms;
    for (const FormRow& r : form)
        notTheForms.push_back(r.number.isEmpty() && !r.value.isEmpty());
    fillTable(table, std::vector<QStringList>(rows.begin() + 1, rows.end()), {2}, notTheForms);
    for (size_t r = 0; r < form.size(); ++r) {
        if (!form[r].number.isEmpty() || !form[r].value.isEmpty()) continue;
        QFont bold = table->font();
        bold.setBold(true);
        // Column 1 holds the row's name, as in htmlTable's order of number, name and value.
        table->item(static_cast<int>(r), 1)->setFont(bold);
    }
}

// The form's rows on paper: the header in bold, the values aligned right, the headings bold.
QString htmlTable(const AnnualReport& report)
{
    const auto cells = [](const QStringList& row, const QString& tag) {
        QString html;
        // Column 2, the value, is aligned right; every cell is escaped so characters such as < or
        // & in a name do not break the markup.
        for (qsizetype c = 0; c < row.size(); ++c)
            html += QStringLiteral("<%1 align=\"%2\">%3</%1>")
                        .arg(tag, c == 2 ? QStringLiteral("right") : QStringLiteral("left"), row[c].toHtmlEscaped());
        return QStringLiteral("<tr>") + html + QStringLiteral("</tr>");
    };
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">") +
                   cells(annualFormHeader(), QStringLiteral("th"));
    for (const FormRow& r : annualFormRows(report))
        html += cells({r.number, r.name, r.value},
                      r.number.isEmpty() && r.value.isEmpty() ? QStringLiteral("th") : QStringLiteral("td"));
    return html + QStringLiteral("</table>");
}

} // namespace

TFVykaz::TFVykaz(const QDate& day, QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFVykaz>()), day_(day)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The report is made after its year has ended: the last finished year, unless another is chosen.
    ui->spRok->setRange(1900, day_.year());
    ui->spRok->setValue(day_.year() - 1);
    copySelectionByKeys(ui->tblVykaz);
    // The handler is connected after setValue, so setting the default year loads nothing; the one
    // first load is the guarded call at the end.
    onEvent(ui->spRok, &QSpinBox::valueChanged, this, &TFVykaz::loadReport);
    onEvent(ui->btnKopirovat, &QPushButton::clicked, this, &TFVykaz::btnKopirovatClick);
    onEvent(ui->btnCsv, &QPushButton::clicked, this, &TFVykaz::btnCsvClick);
    onEvent(ui->btnNahled, &QPushButton::clicked, this, &TFVykaz::btnNahledClick);
    onEvent(ui->btnPdf, &QPushButton::clicked, this, &TFVykaz::btnPdfClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    sizeResizableWindow(this, 640, 640);
    guarded([this] { loadReport(); });
}

TFVykaz::~TFVykaz() = default;

void TFVykaz::loadReport()
{
    {
        const BusyCursor busy;
        // The busy cursor covers only the counting; its scope ends before the table is filled.
        report_ = annualReport(ui->spRok->value());
    }
    showFormRows(ui->tblVykaz, report_);
    ui->lblStav->setText(
        report_.year == day_.year()
            ? QStringLiteral("Rok ještě neskončil: výkaz počítá do dnešního dne (%1).").arg(formatDate(day_))
            : QString());
    ui->lblPoznamka->setText(notes());
}

QString TFVykaz::notes() const
{
    QString text =
        QStringLiteral("Č. ř. „%1“: číslo řádku formuláře se nepodařilo ověřit, řiďte se jeho názvem. Řádky „%2“ "
                       "program nezná. Výpůjčky zahrnují prolongace. Registrovaní uživatelé jsou žáci v evidenci "
                       "k 31. 12. %3 (žáci od té doby vyřazení se už spočítat nedají); věk se počítá k 31. 12.: žák, "
                       "kterému bylo v roce 15 let, už není do 15 let. Výdaje jsou ceny médií získaných v roce "
                       "nákupem.")
            .arg(kUnconfirmedRow, kByHand)
            .arg(report_.year);
    // Each extra sentence is added only when its count is above 0.
    if (report_.purchasedWithoutPrice > 0)
        text += QStringLiteral(" Nakoupených médií bez ceny: %1.").arg(report_.purchasedWithoutPrice);
    if (report_.undatedMedia > 0)
        text += QStringLiteral(" Médií bez data získání: %1; jsou ve fondu každého roku, v přírůstcích žádného. Datum"
                               " doplníte v Evidenci na kartě Média.")
                    .arg(report_.undatedMedia);
    return text;
}

void TFVykaz::btnKopirovatClick()
{
    // The whole report is copied from report_, independent of any selection in the table.
    QGuiApplication::clipboard()->setText(pastableTable(annualReportTable(report_)));
}

void TFVykaz::btnCsvClick()
{
    const QString path =
        fileDialog::saveFile(this, QStringLiteral("Uložit výkaz jako CSV"),
                             QDir::current().filePath(QStringLiteral("vykaz-%1.csv").arg(report_.year)),
                             {QStringLiteral("Tabulka CSV (*.csv)")}, QStringLiteral("csv"));
    if (path.isEmpty()) return;
    // The header row is split off because writeCsv takes it apart from the data rows.
    std::vector<QStringList> rows = annualReportTable(report_);
    const QStringList header = rows.front();
    rows.erase(rows.begin());
    writeCsv(path, header, rows);
    msg::information(QStringLiteral("Výkaz je uložen v souboru \"%1\".").arg(QDir::toNativeSeparators(path)));
}

std::unique_ptr<QTextDocument> TFVykaz::document() const
{
    auto doc = std::make_unique<QTextDocument>();
    // The notes are escaped before they go into the HTML, unlike the title, whose only value is
    // the year.
    doc->setHtml(QStringLiteral("<h2>Výroční výkaz knihovny za rok %1 (Kult (MK) 12-01)</h2>").arg(report_.year) +
                 htmlTable(report_) +
                 QStringLiteral("<p>%1</p><p>Sestaveno %2.</p>").arg(notes().toHtmlEscaped(), formatDate(day_)));
    return doc;
}

void TFVykaz::btnNahledClick()
{
    // The document made by document() lives until the end of this statement, which is through the
    // whole preview call.
    previewDocument(*document(), windowTitle(), this);
}

void TFVykaz::btnPdfClick()
{
    const QString path =
        fileDialog::saveFile(this, QStringLiteral("Uložit výkaz jako PDF"),
                             QDir::current().filePath(QStringLiteral("vykaz-%1.pdf").arg(report_.year)),
                             {QStringLiteral("Dokument PDF (*.pdf)")}, QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    {
        const BusyCursor busy;
        // The busy cursor ends before the message box is shown.
        writePdf(*document(), path);
    }
    msg::information(QStringLiteral("Výkaz je uložen v souboru \"%1\".").arg(QDir::toNativeSeparators(path)));
}
