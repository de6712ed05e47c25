/*
 * Runs a stock revision: starting one freezes the list of media expected on the shelves, and each
 * scanned code is counted against that list. Closing a revision produces a printed record and an
 * offer to discard the missing media. loadRevision reads the open revision and the closed ones and
 * enables the controls for whichever exist. state_ holds the open revision's counts and unexpected
 * codes, updated locally after each scan rather than read again. Closed revisions are picked from
 * cbRevize, whose items follow closed_ index for index, and their record is built afresh for
 * preview or PDF.
 */
#include "reviews/revision_window.h"

#include "data/base/dates.h"
#include "data/school/stock.h"
#include "ui/busy_cursor.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/printing.h"
#include "ui/register_printing.h"
#include "ui/tables.h"
#include "ui/window_size.h"
#include "ui_revision_window.h"

#include <QDir>
#include <QTextDocument>
#include <algorithm>

namespace {

QString count(int64_t n)
{
    return QString::number(n);
}

QStringList countRow(const KindCount& k)
{
    // The columns are kind, expected, found and missing, with the last one computed by KindCount.
    return {k.kind, count(k.expected), count(k.found), count(k.missing())};
}

QString period(const Revision& r)
{
    // An invalid closing day means the revision is still open, so only its start is shown.
    return r.closed.isValid()
               ? QStringLiteral("zahájená %1, uzavřená %2").arg(formatDate(r.started), formatDate(r.closed))
               : QStringLiteral("zahájená %1").arg(formatDate(r.started));
}

QString cell(const QString& text, bool right = false)
{
    // The text is HTML-escaped, so codes or titles containing angle brackets or ampersands print
    // as written.
    return (right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + text.toHtmlEscaped() +
           QStringLiteral("</td>");
}

QString tableOf(const QStringList& titles, const std::vector<QStringList>& rows, std::initializer_list<int> right)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (const QString& t : titles)
        html += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        // A column is right-aligned when its index is in right. With {1, 2, 3}, the three count
        // columns align right and the kind stays left.
        for (int i = 0; i < row.size(); ++i)
            html += cell(row[i], std::find(right.begin(), right.end(), i) != right.end());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

TFRevize::TFRevize(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFRevize>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    onEvent(ui->btnZahajit, &QPushButton::clicked, this, &TFRevize::btnZahajitClick);
    onEvent(ui->edKod, &QLineEdit::returnPressed, this, &TFRevize::edKodReturnPressed);
    onEvent(ui->btnUzavrit, &QPushButton::clicked, this, &TFRevize::btnUzavritClick);
    onEvent(ui->btnNahled, &QPushButton::clicked, this, &TFRevize::btnNahledClick);
    onEvent(ui->btnPdf, &QPushButton::clicked, this, &TFRevize::btnPdfClick);
    onEvent(ui->btnVyradit, &QPushButton::clicked, this, &TFRevize::btnVyraditClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    sizeResizableWindow(this, 640, 560);
    guarded([this] { loadRevision(); });
}

TFRevize::~TFRevize() = default;

void TFRevize::loadRevision()
{
    const BusyCursor busy;
    open_ = openRevision();
    closed_ = closedRevisions();
    ui->cbRevize->clear();
    // Items are added in closed_ order, which chosenClosed relies on to map a combo index back to
    // a revision.
    for (const Revision& r : closed_)
        ui->cbRevize->addItem(QStringLiteral("revize ") + period(r));
    // Choosing, previewing, saving and discarding all need at least one closed revision.
    for (QWidget* w : {static_cast<QWidget*>(ui->cbRevize), static_cast<QWidget*>(ui->btnNahled),
                       static_cast<QWidget*>(ui->btnPdf), static_cast<QWidget*>(ui->btnVyradit)})
        w->setEnabled(!closed_.empty());
    // With no open revision the state is empty, so the unexpected table comes out empty.
    state_ = open_ ? revisionState(*open_) : RevisionState{};
    // A new revision can start only when none is open, while scanning and closing need an open
    // one.
    ui->btnZahajit->setEnabled(!open_);
    ui->edKod->setEnabled(open_.has_value());
    ui->btnUzavrit->setEnabled(open_.has_value());
    ui->lblSken->clear();
    if (open_) {
        ui->lblRevize->setText(
            QStringLiteral("Revize %1 je otevřená. Naskenujte nebo napište kódy médií na policích; každý kód se hned "
                           "uloží, revizi lze kdykoli přerušit a po dalším otevření okna v ní pokračovat.")
                .arg(period(*open_)));
        ui->edKod->setFocus();
    } else {
        ui->lblRevize->setText(QStringLiteral("Žádná revize není otevřená. Zahájená revize zmrazí seznam médií, která "
                                              "mají být na policích (nevypůjčená, nezničená a nevyřazená)."));
    }
    showCounts();
    showUnexpected();
}

void TFRevize::showCounts()
{
    std::vector<QStringList> rows;
    // Gives one row per kind followed by the total row, and nothing when no revision is open.
    if (open_) {
        for (const KindCount& k : state_.kinds)
            rows.push_back(countRow(k));
        rows.push_back(countRow(state_.total));
    }
    fillTable(ui->twDruhy, rows, {1, 2, 3});
    ui->lblVypujcene->setText(
        open_ ? QStringLiteral("Očekáváno %1, nalezeno %2, chybí %3. Vypůjčeno při zahájení revize: %4, z toho vráceno "
                               "během revize: %5 (vrácená i půjčená média se počítají jako nalezená).")
                    .arg(state_.total.expected)
                    .arg(state_.total.found)
                    .arg(state_.total.missing())
                    .arg(state_.lentAtStart)
                    .arg(state_.returnedSince)
              : QString());
}

void TFRevize::showUnexpected()
{
    std::vector<QStringList> rows;
    for (const UnexpectedCode& u : state_.unexpected)
        rows.push_back({u.code, u.title, u.reason, formatDate(u.scanned)});
    fillTable(ui->twMimo, rows, {});
}

void TFRevize::btnZahajitClick()
{
    if (!msg::confirm(QStringLiteral("Zahájit revizi fondu ke dni %1? Seznam médií, která mají být na policích, se "
                                     "teď zmrazí.")
                          .arg(formatDate(today()))))
        return;
    {
        const BusyCursor busy;
        (void)startRevision();
    }
    // The window is read again in full, so the new revision's frozen counts and the enabled
    // controls come from the database.
    loadRevision();
}

void TFRevize::edKodReturnPressed()
{
    if (!open_) return;
    const RevisionScan scan = scanInRevision(*open_, ui->edKod->text());
    // The field is emptied at once, ready for the next code, whatever the outcome.
    ui->edKod->clear();
    // A code with a known title shows as the title in quotes followed by the code; without a
    // title, the code alone is shown.
    const QString what = scan.title.isEmpty() ? scan.code : QStringLiteral("\"%1\" (%2)").arg(scan.title, scan.code);
    switch (scan.outcome) {
    // An empty entry leaves the counts alone and skips the refresh below.
    case RevisionScan::Outcome::Empty:
        return;
    case RevisionScan::Outcome::Found: {
        // The scan is already stored, so only the local counts are advanced: by one in its kind
        // and by one in the total.
        auto kind = std::find_if(state_.kinds.begin(), state_.kinds.end(),
                                 [&](const KindCount& k) { return k.kind == scan.kind; });
        // A kind changed in the records since the window opened: counted under its new name.
        if (kind == state_.kinds.end()) kind = state_.kinds.insert(state_.kinds.end(), KindCount{scan.kind, 0, 0});
        ++kind->found;
        ++state_.total.found;
        ui->lblSken->setText(QStringLiteral("Nalezeno: ") + what);
        break;
    }
    // These outcomes only report the scan and leave the local counts as they are.
    case RevisionScan::Outcome::FoundAlready:
        ui->lblSken->setText(QStringLiteral("Už započteno: ") + what);
        break;
    case RevisionScan::Outcome::Returned:
        ui->lblSken->setText(QStringLiteral("Vráceno během revize, v pořádku: ") + what);
        break;
    case RevisionScan::Outcome::Unexpected:
        // A new unexpected code is added to the local list with today as its scan day, and the
        // table is redrawn.
        state_.unexpected.push_back({scan.code, scan.title, scan.reason, today()});
        showUnexpected();
        ui->lblSken->setText(QStringLiteral("Mimo seznam (%1): %2").arg(scan.reason, what));
        break;
    case RevisionScan::Outcome::UnexpectedAgain:
        ui->lblSken->setText(QStringLiteral("Už je v seznamu mimo (%1): %2").arg(scan.reason, what));
        break;
    }
    // The counts are redrawn after every outcome except Empty.
    showCounts();
}

void TFRevize::btnUzavritClick()
{
    if (!open_) return;
    if (!msg::confirm(
            QStringLiteral("Uzavřít revizi zahájenou %1? Nalezeno %2 z %3 očekávaných médií, chybí %4. Do uzavřené "
                           "revize už nelze skenovat.")
                .arg(formatDate(open_->started))
                .arg(state_.total.found)
                .arg(state_.total.expected)
                .arg(state_.total.missing())))
        return;
    // After closing, the window is read again, so the closed revision joins closed_ and scanning
    // is disabled.
    closeRevision(open_->id);
    loadRevision();
    // Index 0 and closed_.front() are taken as the revision just closed, so this needs
    // closedRevisions() to list it first.
    ui->cbRevize->setCurrentIndex(0);
    const Revision closed = closed_.front();
    previewDocument(*record(closed), QStringLiteral("Zápis o revizi"), this);
    // always is false, so when nothing can be discarded nobody is told so after closing.
    offerDiscarding(closed, false);
}

std::optional<Revision> TFRevize::chosenClosed() const
{
    const int i = ui->cbRevize->currentIndex();
    // An empty combo gives index -1, which yields no revision.
    if (i < 0 || i >= static_cast<int>(closed_.size())) return std::nullopt;
    return closed_[static_cast<size_t>(i)];
}

void TFRevize::btnNahledClick()
{
    if (const std::optional<Revision> r = chosenClosed())
        previewDocument(*record(*r), QStringLiteral("Zápis o revizi"), this);
}

void TFRevize::btnPdfClick()
{
    const std::optional<Revision> r = chosenClosed();
    if (!r) return;
    const QString path =
        fileDialog::saveFile(this, QStringLiteral("Uložit zápis o revizi jako PDF"),
                             QDir::current().filePath(QStringLiteral("zapis-o-revizi-%1.pdf").arg(isoDate(r->started))),
                             {QStringLiteral("Dokument PDF (*.pdf)")}, QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    {
        const BusyCursor busy;
        writePdf(*record(*r), path);
    }
    msg::information(QStringLiteral("Zápis o revizi je uložen v souboru \"%1\".").arg(QDir::toNativeSeparators(path)));
}

void TFRevize::btnVyraditClick()
{
    if (const std::optional<Revision> r = chosenClosed()) offerDiscarding(*r, true);
}

void TFRevize::offerDiscarding(const Revision& revision, bool always)
{
    const std::vector<MissingMedium> missing = missingMedia(revision);
    // Counts the missing media that are not yet removed and not already marked "Vyřazeno"; only
    // these are offered for discarding.
    const auto discardable = std::count_if(missing.begin(), missing.end(), [](const MissingMedium& m) {
        return !m.removed && m.status != QStringLiteral("Vyřazeno");
    });
    // The "nothing to discard" message appears only on an explicit request, when always is true.
    if (discardable == 0) {
        if (always) msg::information(QStringLiteral("V této revizi nechybí žádné médium, které by šlo vyřadit."));
        return;
    }
    // The question defaults to Cancel, so a stray Enter does not discard media.
    if (!msg::confirm(QStringLiteral("Vyřadit chybějící média (%1) z fondu s důvodem ztráta ke dni %2? Přejdou do "
                                     "úbytkového seznamu.")
                          .arg(discardable)
                          .arg(formatDate(today())),
                      msg::Default::Cancel))
        return;
    int64_t discarded = 0;
    // discardMissing returns the reason for refusing, if there is one, and otherwise fills
    // discarded with the count.
    if (const std::optional<QString> refused = discardMissing(revision, discarded)) {
        msg::error(QStringLiteral("Chybějící média nebyla vyřazena: ") + *refused);
        return;
    }
    // mediaChanged_ records that the stock changed while the window was open.
    mediaChanged_ = true;
    msg::information(QStringLiteral("Vyřazeno médií: %1 (důvod ztráta).").arg(discarded));
}

std::unique_ptr<QTextDocument> TFRevize::record(const Revision& revision) const
{
    const BusyCursor busy;
    // The state is read again for the given revision rather than taken from state_, so the record
    // serves any closed revision as well as the one just closed.
    const RevisionState state = revisionState(revision);
    const std::vector<MissingMedium> missing = missingMedia(revision);
    QString html = QStringLiteral("<h2>Zápis o revizi fondu</h2><p>Revize zahájena: %1<br>Revize uzavřena: %2</p>")
                       .arg(formatDate(revision.started),
                            revision.closed.isValid() ? formatDate(revision.closed) : QStringLiteral("neuzavřena"));
    std::vector<QStringList> counts;
    for (const KindCount& k : state.kinds)
        counts.push_back(countRow(k));
    counts.push_back(countRow(state.total));
    // The count table has one row per kind and then the total, with the numbers right-aligned.
    html += tableOf(
        {QStringLiteral("Druh"), QStringLiteral("Očekáváno"), QStringLiteral("Nalezeno"), QStringLiteral("Chybí")},
        counts, {1, 2, 3});
    html += QStringLiteral("<p>Vypůjčeno při zahájení revize: %1, z toho vráceno během revize: %2.<br>Kódů "
                           "naskenovaných mimo seznam: %3.</p>")
                .arg(state.lentAtStart)
                .arg(state.returnedSince)
                .arg(state.unexpected.size());
    html += QStringLiteral("<h3>Chybějící média</h3>");
    // The missing media's prices are summed while their rows are built. The table appears only
    // when something is missing, but the count and sum line always appears, reading 0 when nothing
    // is missing.
    double total = 0;
    std::vector<QStringList> rows;
    for (const MissingMedium& m : missing) {
        rows.push_back({m.code, m.author, m.title, m.kind, registerAmount(m.price)});
        total += m.price;
    }
    if (!rows.empty())
        html += tableOf({QStringLiteral("Kód"), QStringLiteral("Autor"), QStringLiteral("Název"),
                         QStringLiteral("Druh"), QStringLiteral("Cena Kč")},
                        rows, {4});
    html += QStringLiteral("<p><b>Chybějících médií: %1, cena celkem %2 Kč.</b></p>")
                .arg(missing.size())
                .arg(registerAmount(total));
    // The unexpected codes get their own table only when there are some.
    if (!state.unexpected.empty()) {
        std::vector<QStringList> unexpected;
        for (const UnexpectedCode& u : state.unexpected)
            unexpected.push_back({u.code, u.title, u.reason, formatDate(u.scanned)});
        html += QStringLiteral("<h3>Naskenováno mimo seznam</h3>") +
                tableOf({QStringLiteral("Kód"), QStringLiteral("Název"), QStringLiteral("Proč nebyl v seznamu"),
                         QStringLiteral("Naskenováno")},
                        unexpected, {});
    }
    html += QStringLiteral("<p><br><br>Revizi provedl(a): ______________________________ "
                           "Podpis: ____________________</p>");
    // The caller owns the returned document.
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document;
}
