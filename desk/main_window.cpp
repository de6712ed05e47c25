#include "desk/main_window.h"

#include "data/base/conversions.h"
#include "data/base/dates.h"
#include "data/db/searches.h"
#include "data/lending/accrual.h"
#include "data/library/library_folder.h"
#include "data/library/settings_files.h"
#include "ui/accelerators.h"
#include "ui/desktop_opener.h"
#include "ui/guard.h"
#include "ui/window_size.h"
#include "ui_main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <utility>

QString positionText(const Query& list)
{
    return QStringLiteral("Záznam č.:/Záznamů celkem: %1/%2").arg(list.recNo()).arg(list.recordCount());
}

TFHlavni::TFHlavni(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFHlavni>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    ui->DBGrid1->setQuery(&Query1);
    ui->DBNavigator1->setQuery(&Query1);
    ui->DBGrid3->setQuery(&Query2);
    ui->DBNavigator2->setQuery(&Query2);
    ui->DBGrid4->setQuery(&Query3);
    ui->DBNavigator3->setQuery(&Query3);
    for (auto* picker : {ui->DTP1, ui->DTP2})
        picker->setDisplayFormat(shortDateFormat());

    Query1.afterOpen = [this] { Query1AfterOpen(); };
    Query1.afterScroll = [this] { Query1AfterScroll(); };
    Query2.afterOpen = [this] { Query2AfterOpen(); };
    Query2.afterScroll = [this] { Query2AfterScroll(); };
    Query3.afterOpen = [this] { Query3AfterOpen(); };
    Query3.afterScroll = [this] { Query3AfterScroll(); };

    onEvent(ui->Button1, &QPushButton::clicked, this, &TFHlavni::Button1Click);
    onEvent(ui->Button4, &QPushButton::clicked, this, &TFHlavni::Button4Click);
    onEvent(ui->Button2, &QPushButton::clicked, this, &TFHlavni::Button2Click);
    onEvent(ui->Button12, &QPushButton::clicked, this, &TFHlavni::Button12Click);
    onEvent(ui->Button13, &QPushButton::clicked, this, &TFHlavni::Button13Click);
    onEvent(ui->Button14, &QPushButton::clicked, this, &TFHlavni::Button14Click);
    connectCustomerPane();
    connectLendingTab();
    connectReturningTab();
    connectReviewWindows();
    connectAdminWindow();
    connectScanning();

    guarded([this] { openInitialLists(); });

    clickOnSharedAccelerator(this);
    setWindowTitle(QStringLiteral("Lendora ") + programVersion());
    // Large enough for every column of the lists; larger at the user's will, the lists growing.
    sizeResizableWindow(this, 771, 398);
    // Which library the desk works on: the folder, shortened in its middle when it is long.
    const QString folder = QStringLiteral("Knihovna: ") + QDir::toNativeSeparators(QDir::currentPath());
    ui->lblKnihovna->setText(ui->lblKnihovna->fontMetrics().elidedText(folder, Qt::ElideMiddle, 520));
    ui->lblKnihovna->setToolTip(folder);
}

TFHlavni::~TFHlavni() = default;

void TFHlavni::openInitialLists()
{
    mediaSearch(Query2, QString(), true, true); // the available media by title
    Query2.open();
    // Every loan with its title, as the left join of the loan list gives it; the title is looked up as a
    // column of its own, so that counting a million loans does not look up a million titles.
    Query3.setSql({QStringLiteral("SELECT historie.ID_Vypujcky, historie.ID_Osoby,"
                                  " (SELECT media.Nazev FROM media WHERE media.ID_Media = historie.ID_Media) AS Nazev,"
                                  " historie.Datum_Pujc, historie.Ma_Vratit, historie.Datum_Vrac, historie.Stav,"
                                  " historie.ID_Media, historie.Pokuta"),
                   QStringLiteral("FROM historie")});
    Query3.setCountSql({QStringLiteral("SELECT count(*) FROM historie")});
    // The list of every loan stays only in a library without customers: with one, the customer list's opening
    // replaces it at once by that customer's loans, and whatever its opening showed. So it is counted (a million
    // loans on a large library, the most of the desk's start) only where it stays.
    bool customers = false;
    eachRow(QStringLiteral("SELECT EXISTS (SELECT 1 FROM zakaznici)"), {},
            [&](const QVariantList& row) { customers = row[0].toBool(); });
    if (!customers) Query3.open();
    Query1.setSql({QStringLiteral("SELECT * FROM zakaznici ORDER BY Prijmeni")});
    Query1.setCountSql({QStringLiteral("SELECT count(*) FROM zakaznici")});
    Query1.open();
}

void TFHlavni::FormActivate()
{
    activationDone_ = true;
    if (!checkPending_) adoptLastRunAsChargedThrough(qrUpravy);
    NactiNastaveni();
    if (checkPending_)
        accrualDue_ = true;
    else
        AktualizujDluhy();
    ui->Edit1->setFocus();
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    ui->DTP1->setDate(today().addDays(toInt(settings.DobaVypujcky)));
    ui->DTP2->setDate(today());
    ui->lblDatum->setText(QStringLiteral("Dnešní datum: ") + formatDate(today()));

    Query1.close();
    Query1.setSql({QStringLiteral("SELECT Trida, Prijmeni, Jmeno, ID_Osoby, Datum_Naroz, Bydliste, Dluhy, Email, SMTP"),
                   QStringLiteral("FROM zakaznici")});
    Query1.open();
    if (!hasCustomer()) return; // the no-customer state of the pane holds for both tabs
    ui->Label17->setText(Query1.text(QStringLiteral("Dluhy")));
    ui->Button7->setEnabled(Query1.integer(QStringLiteral("Dluhy")) > 0);
    query3BezOmez();
    ZadnyZaznam();
    query2Omez();
    qr2ZadnyZaznam();
    NesplacenyDluhy();
}

void TFHlavni::awaitDatabaseCheck()
{
    checkPending_ = true;
}

void TFHlavni::databaseChecked()
{
    checkPending_ = false;
    unsetCursor();
    if (std::exchange(accrualDue_, false)) {
        // The lists shown meanwhile show the charged debts and the loans marked overdue.
        guarded([this] {
            adoptLastRunAsChargedThrough(qrUpravy);
            AktualizujDluhy();
            refreshLists();
        });
    }
    if (afterCheck_) std::exchange(afterCheck_, nullptr)();
}

bool TFHlavni::deferredUntilChecked(std::function<void()> action)
{
    if (!checkPending_) return false;
    afterCheck_ = std::move(action);
    setCursor(Qt::BusyCursor);
    return true;
}

void TFHlavni::NactiNastaveni()
{
    settings = readSettingsFile(kSettingsFile);
    scanSettings = readScanSettings();
    loanSettings = readLoanSettings();
    const QStringList lastRun = readLines(kLastRunFile, 1);
    DatumPoslednihoSpusteni = lastRun.value(0);
}

void TFHlavni::FormClose()
{
    DatumPoslednihoSpusteni = formatDate(today());
    writeLines(kLastRunFile, {DatumPoslednihoSpusteni});
    backupAtClose();
}

void TFHlavni::closeEvent(QCloseEvent* event)
{
    // The close writes the last run and backs the library up: it comes once the library is known intact.
    if (deferredUntilChecked([this] { close(); })) {
        event->ignore();
        return;
    }
    bool closed = false;
    guarded([&] {
        FormClose();
        closed = true;
    });
    if (closed)
        event->accept();
    else
        event->ignore(); // the date could not be written: the desk stays open, the next close tries again
}

int TFHlavni::showModal(QDialog& window)
{
    const int result = window.exec();
    activateWindow();
    return result;
}

namespace {

// The key of the list's current row; invalid when the list has none.
QVariant currentKey(const Query& list, const QString& field)
{
    return list.active() && !list.isEmpty() ? list.value(field) : QVariant();
}

void locateKey(Query& list, const QString& field, const QVariant& key)
{
    if (key.isValid()) list.locate(field, key);
}

} // namespace

TFHlavni::View TFHlavni::currentView() const
{
    return {ui->Edit1->text(),
            ui->Edit3->text(),
            ui->Edit4->text(),
            currentKey(Query1, QStringLiteral("ID_Osoby")),
            currentKey(Query2, QStringLiteral("ID_Media")),
            currentKey(Query3, QStringLiteral("ID_Vypujcky")),
            ui->DTP1->date(),
            ui->DTP2->date()};
}

void TFHlavni::refreshLists()
{
    showView(currentView());
}

void TFHlavni::showView(const View& view)
{
    for (auto [picker, date] : {std::pair{ui->DTP1, view.due}, std::pair{ui->DTP2, view.returned}})
        if (picker->date() != date) picker->setDate(date);
    {
        const QSignalBlocker customers(ui->Edit1);
        ui->Edit1->setText(view.customerSearch);
    }
    query1ZmenaEditu();
    locateKey(Query1, QStringLiteral("ID_Osoby"), view.customer);
    if (hasCustomer() && Query1.value(QStringLiteral("ID_Osoby")) == view.customer) {
        // Moving through the customer list emptied the tabs' searches; for the same customer they stay.
        const QSignalBlocker lending(ui->Edit3), loans(ui->Edit4);
        ui->Edit3->setText(view.lendingSearch);
        ui->Edit4->setText(view.loanSearch);
    }

    // The media as they are now, also with no customer: the list must not be stale when one is found again.
    query2Omez();
    locateKey(Query2, QStringLiteral("ID_Media"), view.medium);
    if (!hasCustomer()) {
        ui->Button8->setEnabled(false); // the no-customer state holds for the tab
        return;
    }
    const bool searchingLoans = !ui->Edit4->text().isEmpty();
    openLoanList(searchingLoans);
    locateKey(Query3, QStringLiteral("ID_Vypujcky"), view.loan);
    if (!Query3.isEmpty() || !searchingLoans) ZadnyZaznam();
    qr3ZadnyZaznam();
    if (ui->Edit3->text().isEmpty())
        qr2ZadnyZaznam();
    else
        ui->Edit3->setEnabled(true); // a search can always be corrected
    NesplacenyDluhy();
}

void TFHlavni::Button1Click()
{
    if (deferredUntilChecked([this] { Button1Click(); })) return;
    if (settings.PosilatUpominky) reminderPass();
    close();
}

void TFHlavni::Button4Click()
{
    // The library's own help file when it has one, otherwise the manual that comes with the program. The
    // desktop opens it; where nothing can, a box says where it is.
    const QString chm = QDir::current().absoluteFilePath(QStringLiteral("lendora.chm"));
    const QString help = QFile::exists(chm) ? chm : manualFile();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help))) tellHowToOpen(help);
}
