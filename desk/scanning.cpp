// Scans at the desk: what a pupil's card, a medium's code and a title's ISBN do on each tab. The keys are
// heard by desk/scan_keys.h; the outcome of every scan stays in view in lblSken, a fault in red with a beep.
#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/lending/circulation.h"
#include "data/lending/codes.h"
#include "desk/main_window.h"
#include "desk/scan_keys.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_main_window.h"

#include <QApplication>

namespace {

// Wraps text in straight double quotes, the way titles, names and status words appear in the scan
// lines.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "Médium "Title" (kód 123)", as a line about a medium begins.
QString mediumNamed(const MediumNow& medium)
{
    return QStringLiteral("Médium %1 (kód %2)").arg(quoted(medium.title), medium.code);
}

// "1 výtisk", "3 výtisky", "5 výtisků".
QString copies(qsizetype n)
{
    // Picks the Czech noun form by count. Exactly 1 gives "výtisk", 2 to 4 give "výtisky", and
    // every other count gives "výtisků", including 0 and 5 or more. So 22 reads "22 výtisků",
    // because only the range 2 to 4 is tested.
    return QStringLiteral("%1 %2").arg(n).arg(n == 1             ? QStringLiteral("výtisk")
                                              : n >= 2 && n <= 4 ? QStringLiteral("výtisky")
                                                                 : QStringLiteral("výtisků"));
}

} // namespace

// Hands ScanKeys two callbacks. The first takes the view as it is when called and returns a
// function that, when run, stores that view in viewBeforeKeys for takeScan to use. The second
// passes each finished scan to takeScan.
void TFHlavni::connectScanning()
{
    // The way back to before the keys is taken by takeScan, which knows what the scan shows.
    new ScanKeys(
        this,
        [this] {
            const View before = currentView();
            return std::function<void()>([this, before] { viewBeforeKeys = before; });
        },
        [this](const Scan& scan) { takeScan(scan); });
}

// Sets both the text and the tooltip, so a line too long for the label can still be read in full.
// A fault line turns red and beeps. Any other line clears the style sheet, which removes the red
// left by an earlier fault.
void TFHlavni::scanLine(const QString& text, bool fault)
{
    ui->lblSken->setText(text);
    ui->lblSken->setToolTip(text);
    ui->lblSken->setStyleSheet(fault ? QStringLiteral("color: #d00000;") : QString());
    if (fault) QApplication::beep();
}

void TFHlavni::takeScan(const Scan& scan)
{
    // Only TabSheet1 counts as lending here. A medium scanned on any other tab takes the return
    // path.
    const bool lending = ui->PageControl1->currentWidget() == ui->TabSheet1;
    // The pupil the scan shows: his card's, or on "Vrátit" the borrower of the medium.
    std::optional<MediumNow> medium;
    std::optional<int32_t> pupil;
    if (scan.kind == Scan::Kind::Customer) pupil = scan.id;
    if (scan.kind == Scan::Kind::Medium && !lending) {
        medium = mediumNow(scan.id);
        if (medium->idVypujcky != 0 && !medium->borrower.isEmpty()) pupil = medium->idOsoby; // he is still here
    }
    // What the keys changed is put back first, unless showing another pupil than the one before them
    // replaces it all: the keys changed only the customer search and the loans (showing a pupil searches
    // for his card and empties the tabs' searches).
    bool keysReplaced = false;
    // std::exchange empties viewBeforeKeys, so a stored view serves one scan only. keysReplaced is
    // set when two things hold: a pupil other than the customer shown before the keys is about to
    // be shown, and the lending search, medium, due and returned fields are as they were. Example:
    // customer 12 is shown and pupil 40's card is scanned, so the restore is skipped. If pupil
    // 12's card is scanned instead, the old view is put back first.
    if (const std::optional<View> before = std::exchange(viewBeforeKeys, std::nullopt)) {
        const View now = currentView();
        keysReplaced = pupil && !(before->customer.isValid() && before->customer.toLongLong() == *pupil) &&
                       now.lendingSearch == before->lendingSearch && now.medium == before->medium &&
                       now.due == before->due && now.returned == before->returned;
        if (!keysReplaced && now != *before) showView(*before);
    }
    switch (scan.kind) {
    case Scan::Kind::Customer: {
        // When showCustomer fails, there is no current row to read debts from. The scan ends with
        // a fault line naming the card code.
        if (!showCustomer(scan.id)) {
            scanLine(QStringLiteral("Žáka s průkazem %1 se nepodařilo zobrazit.").arg(scan.code), true);
            return;
        }
        // Dluhy is read from Query1's current row, which showCustomer has just set to this pupil.
        // Only a positive sum adds the debt note.
        const int32_t debt = Query1.integer(QStringLiteral("Dluhy"));
        scanLine(QStringLiteral("Žák %1, průkaz %2").arg(scan.name, scan.code) +
                     (debt > 0 ? QStringLiteral(": má nesplacené dluhy %1 Kč").arg(debt) : QString()),
                 false);
        return;
    }
    case Scan::Kind::Medium:
        // keysReplaced is passed on as showBorrower. When the restore was skipped, the borrower
        // must be shown anew.
        if (lending)
            scanMediumToLend(scan.id);
        else
            scanMediumToReturn(*medium, keysReplaced);
        return;
    case Scan::Kind::Title:
        scanTitle(scan);
        return;
    case Scan::Kind::Removed:
        scanLine(QStringLiteral("Médium %1 (kód %2) bylo vyřazeno z evidence.").arg(quoted(scan.name), scan.code),
                 true);
        return;
    case Scan::Kind::Unknown:
        scanLine(QStringLiteral("Kód %1 nepatří žádnému žákovi ani médiu").arg(scan.typed), true);
        return;
    }
}

// Looks up the card code of idOsoby and types it into Edit1 through Edit1Change. It opens Query1
// if that is still closed, and moves to the pupil's row if another row is current. Returns false
// when no customer has that ID, and also when Query1's current row still is not that ID.
bool TFHlavni::showCustomer(int32_t idOsoby)
{
    bool exists = false;
    QString code;
    eachRow(QStringLiteral("SELECT Kod FROM zakaznici WHERE ID_Osoby = ?"), {idOsoby}, [&](const QVariantList& row) {
        exists = true;
        code = row[0].toString();
    });
    if (!exists) return false;
    setEditText(ui->Edit1, code, [this] { Edit1Change(); });
    if (!Query1.active()) query1ZmenaEditu();
    if (hasCustomer() && Query1.integer(QStringLiteral("ID_Osoby")) != idOsoby)
        Query1.locate(QStringLiteral("ID_Osoby"), idOsoby);
    return hasCustomer() && Query1.integer(QStringLiteral("ID_Osoby")) == idOsoby;
}

// Opens the return dialog for the loan, with today as the return day and the daily debt increment
// from the settings. A renewal writes its scan line here. Both callers then stop, so that line
// stays in view.
TFHlavni::ReturnEnd TFHlavni::returnScanned(const MediumNow& medium)
{
    const ReturnEnd end = openReturnDialog({.idVypujcky = medium.idVypujcky,
                                            .title = medium.title,
                                            .returned = today(),
                                            .increment = settings.DenniPrirustekDluhu});
    if (end.renewed) scanLine(renewedLine(medium.title, *end.renewed), false);
    return end;
}

// The order of checks matters. First a customer must be shown. Next, a medium still on loan may be
// returned, if the user confirms. Only then is the status checked, on the medium as read again
// after the return.
void TFHlavni::scanMediumToLend(int32_t idMedia)
{
    MediumNow medium = mediumNow(idMedia);
    if (!hasCustomer()) {
        scanLine(mediumNamed(medium) + QStringLiteral(": nejdříve naskenujte průkaz žáka, kterému se má půjčit."),
                 true);
        return;
    }
    // Declining the return, or cancelling it in the dialog, leaves the loan line as a fault. A
    // renewal ends here, with the line returnScanned already wrote.
    if (medium.idVypujcky != 0) {
        const QString lent = mediumNamed(medium) +
                             QStringLiteral(" má vypůjčené %1 do %2.").arg(medium.borrower, formatDate(medium.due));
        if (!msg::confirm(lent + QStringLiteral("\n\nChcete ho nejdříve vrátit?"))) {
            scanLine(lent, true);
            return;
        }
        const ReturnEnd end = returnScanned(medium);
        if (end.renewed) return;
        if (!end.returned) {
            scanLine(lent, true);
            return;
        }
        medium = mediumNow(idMedia);
    }
    if (medium.status == stav::Zniceno) {
        scanLine(mediumNamed(medium) + QStringLiteral(" je zničené, půjčit ho nelze."), true);
        return;
    }
    if (medium.status == stav::Vyrazeno) {
        scanLine(mediumNamed(medium) + QStringLiteral(" je vyřazené z fondu, půjčit ho nelze."), true);
        return;
    }
    if (medium.status != stav::Nepujceno) {
        scanLine(mediumNamed(medium) + QStringLiteral(" není k dispozici (stav %1).").arg(quoted(medium.status)), true);
        return;
    }
    const QString customer =
        Query1.text(QStringLiteral("Prijmeni")) + QLatin1Char(' ') + Query1.text(QStringLiteral("Jmeno"));
    // With lendOnScan off, nothing is lent. Edit3's search is cleared before Query2 is moved onto
    // the medium. A disabled Button8 is reported as the customer's unpaid debts.
    if (!scanSettings.lendOnScan) {
        // Only chosen: the list shows it as the current medium, and "&Půjčit" (Enter, Alt+P) lends it.
        setEditText(ui->Edit3, QString(), [this] { Edit3Change(); });
        Query2.locate(QStringLiteral("ID_Media"), idMedia);
        if (ui->Button8->isEnabled()) {
            ui->Button8->setFocus();
            scanLine(QStringLiteral("Vybráno: ") + mediumNamed(medium) + QStringLiteral(". Enter nebo Alt+P ho půjčí."),
                     false);
        } else {
            scanLine(mediumNamed(medium) + QStringLiteral(": zákazník %1 má nesplacené dluhy.").arg(quoted(customer)),
                     true);
        }
        return;
    }
    if (const QString refused = dueDateRefused(); !refused.isEmpty()) {
        scanLine(refused, true);
        return;
    }
    // The due date is read before lendToCustomer and afterLend run, and that value is the one
    // named in the success line.
    const QDate due = ui->DTP1->date();
    // A refusal is shown as a fault and the lists are refreshed. Success goes through afterLend
    // before the line is written.
    if (const std::optional<QString> refused = lendToCustomer(idMedia, medium.title)) {
        scanLine(*refused, true);
        refreshLists();
        return;
    }
    afterLend();
    scanLine(QStringLiteral("Půjčeno: ") + mediumNamed(medium) +
                 QStringLiteral(" – %1 do %2").arg(customer, formatDate(due)),
             false);
}

// Shows the borrower when told to, or when another customer is current. It then makes the loan
// current in Query3, sets the return day to today, and runs the return dialog. After a return, the
// status and fine are read back from historie for this loan. If there are several rows, the last
// one read wins.
void TFHlavni::scanMediumToReturn(const MediumNow& medium, bool showBorrower)
{
    if (medium.idVypujcky == 0) {
        scanLine(mediumNamed(medium) + QStringLiteral(" není vypůjčené."), true);
        return;
    }
    // The tab shows the loan among its borrower's loans, whoever was shown before.
    if ((showBorrower || !(hasCustomer() && Query1.integer(QStringLiteral("ID_Osoby")) == medium.idOsoby)) &&
        !showCustomer(medium.idOsoby)) {
        scanLine(mediumNamed(medium) + QStringLiteral(" má vypůjčené zákazník, který už v databázi není."), true);
        return;
    }
    setEditText(ui->Edit4, QString(), [this] { Edit4Change(); });
    Query3.locate(QStringLiteral("ID_Vypujcky"), medium.idVypujcky);
    ui->DTP2->setDate(today());
    const ReturnEnd end = returnScanned(medium);
    if (end.renewed) return;
    // A cancelled return is not a fault: the line is plain and the loan stays.
    if (!end.returned) {
        scanLine(mediumNamed(medium) + QStringLiteral(" zůstává vypůjčené: vrácení bylo zrušeno."), false);
        return;
    }
    QString status;
    int32_t fine = 0;
    eachRow(QStringLiteral("SELECT Stav, Pokuta FROM historie WHERE ID_Vypujcky = ?"), {medium.idVypujcky},
            [&](const QVariantList& row) {
                status = row[0].toString();
                fine = row[1].toInt();
            });
    scanLine(QStringLiteral("Vráceno: ") + mediumNamed(medium) +
                 QStringLiteral(" – %1, %2").arg(medium.borrower, status) +
                 (fine > 0 ? QStringLiteral(", pokuta %1 Kč").arg(fine) : QString()),
             false);
}

void TFHlavni::scanTitle(const Scan& scan)
{
    const QString title = QStringLiteral("titulu %1 (ISBN %2)").arg(quoted(scan.name), scan.code);
    // Only TabSheet2 takes the return path here. Every other tab goes on to lending, not just
    // TabSheet1.
    if (ui->PageControl1->currentWidget() == ui->TabSheet2) {
        const QList<MediumNow> loans = openLoansOfTitle(scan.code);
        QList<MediumNow> customers;
        for (const MediumNow& loan : loans)
            if (hasCustomer() && loan.idOsoby == Query1.integer(QStringLiteral("ID_Osoby"))) customers << loan;
        if (loans.isEmpty())
            scanLine(QStringLiteral("Žádný výtisk ") + title + QStringLiteral(" není vypůjčený."), true);
        else if (loans.size() == 1 || customers.size() == 1)
            scanMediumToReturn((loans.size() == 1 ? loans : customers).first());
        else
            scanLine(QStringLiteral("Vypůjčeno: ") + copies(loans.size()) + QLatin1Char(' ') + title +
                         QStringLiteral(". Naskenujte kód výtisku."),
                     true);
        return;
    }
    if (!hasCustomer()) {
        scanLine(QStringLiteral("Výtisk ") + title + QStringLiteral(": nejdříve naskenujte průkaz žáka."), true);
        return;
    }
    // None of these copies is a fault. A single one goes through scanMediumToLend with all its
    // checks.
    const QList<int32_t> available = copiesOfTitle(scan.code, true);
    if (available.isEmpty()) {
        scanLine(QStringLiteral("Žádný výtisk ") + title + QStringLiteral(" není k dispozici."), true);
        return;
    }
    if (available.size() == 1) {
        scanMediumToLend(available.first());
        return;
    }
    // Listed for the choice: the available copies of the title, the first one current.
    ui->CheckBox2->setChecked(true);
    {
        // Edit3's signals are blocked so setting the text starts no search of its own. Edit3Change
        // then runs once, after both the checkbox and the text are set.
        const QSignalBlocker blocker(ui->Edit3);
        ui->Edit3->setText(scan.code);
    }
    Edit3Change();
    ui->DBGrid3->setFocus();
    scanLine(QStringLiteral("K dispozici: ") + copies(available.size()) + QLatin1Char(' ') + title +
                 QStringLiteral(". Vyberte jeden a půjčte ho (Alt+P)."),
             false);
}
