/*
 * Builds the records dialog, where Query1 lists customers and Query2 lists media, each feeding its
 * tab's grid and field labels. Their afterOpen and afterScroll hooks call this class's handlers
 * whenever a list opens or moves. The constructor wires the widgets, sizes the window and then
 * opens both lists. Each activation reloads both lists, may switch tab and locate idPodrobnosti_
 * by rezimPodrobnosti_, and refills the edits from the current rows. The code helpers check a
 * typed code and let writeWithCode refuse a code that another record holds.
 */
#include "records/records_window.h"

#include "data/base/errors.h"
#include "data/db/searches.h"
#include "ui/data_views.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_records_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

// A grid wide enough for all its columns, so that no column title is cut off.
void fitColumns(DBGrid* grid)
{
    // The sum of the column widths is increased by the row header, both frame edges and room for a
    // vertical scroll bar, so titles stay whole even when the list scrolls: a header of 20, a
    // frame of 1, a bar of 17 and columns of 100 and 80 give 20 + 2 + 17 + 180 = 219.
    int width =
        grid->verticalHeader()->width() + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        width += grid->columnWidth(i);
    grid->setMinimumWidth(width);
}

} // namespace

void showValue(QLineEdit* edit, const QString& value)
{
    edit->setText(value);
    // With the cursor at 0, a value longer than the edit shows its beginning instead of its end.
    edit->setCursorPosition(0);
}

TFParametry::TFParametry(const QString& rezimPodrobnosti, int32_t idPodrobnosti, Query& upravy, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFParametry>()), rezimPodrobnosti_(rezimPodrobnosti),
      idPodrobnosti_(idPodrobnosti), qrUpravy(upravy)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // The grids get their queries before fitColumns, which reads each grid's model for its column
    // count.
    ui->DBGrid1->setQuery(&Query1);
    ui->DBGrid2->setQuery(&Query2);
    fitColumns(ui->DBGrid1);
    fitColumns(ui->DBGrid2);
    // The field labels show a record's values: plain text, cut at the edge of their column when too long.
    for (DBText* field : ui->TabSheet1->findChildren<DBText*>())
        field->setQuery(&Query1);
    for (DBText* field : ui->TabSheet2->findChildren<DBText*>())
        field->setQuery(&Query2);
    for (DBText* field : findChildren<DBText*>())
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // The hooks are set before either query opens below, so the first open already runs
    // Query1AfterOpen and Query2AfterOpen.
    Query1.afterOpen = [this] { Query1AfterOpen(); };
    Query1.afterScroll = [this] { Query1AfterScroll(); };
    Query2.afterOpen = [this] { Query2AfterOpen(); };
    Query2.afterScroll = [this] { Query2AfterScroll(); };

    onEvent(ui->Button3, &QPushButton::clicked, this, &TFParametry::Button3Click);
    // Button10 on the media tab closes the window through the same handler as Button3.
    onEvent(ui->Button10, &QPushButton::clicked, this, &TFParametry::Button3Click);
    connectCustomersTab();
    connectMediaTab();
    fillStockChoices();
    connectLabelButtons();

    // The pages' layouts take in the grids' widths before the window's size is worked out.
    for (QWidget* page : {ui->TabSheet1, ui->TabSheet2})
        page->layout()->activate();
    fixWindowSize(this, 593, 430);

    guarded([this] {
        Query1.setSql(
            {QStringLiteral("SELECT ID_Osoby, Prijmeni, Jmeno, Trida, Bydliste, Datum_Naroz, Email, SMTP, Dluhy, Kod"),
             QStringLiteral("FROM zakaznici ORDER BY Prijmeni")});
        Query1.setCountSql({QStringLiteral("SELECT count(*) FROM zakaznici")});
        Query1.open();
        mediaSearch(Query2, QString(), false, true); // all media by title
        Query2.open();
    });
}

TFParametry::~TFParametry() = default;

void TFParametry::selectCustomersTab()
{
    ui->Parametry->setCurrentWidget(ui->TabSheet1);
}

void TFParametry::FormActivate()
{
    reloadCustomers({QStringLiteral("SELECT *"), QStringLiteral("FROM zakaznici")});
    reloadMedia();

    // "Zakaznici" shows the customers tab and locates idPodrobnosti_ by ID_Osoby, while
    // "PujcMedium" and "Button14" show the media tab and locate it by ID_Media; any other mode
    // keeps the tab already chosen, for example by selectCustomersTab.
    if (rezimPodrobnosti_ == QLatin1String("Zakaznici")) {
        ui->Parametry->setCurrentWidget(ui->TabSheet1);
        reloadCustomers({QStringLiteral("SELECT *"), QStringLiteral("FROM zakaznici")});
        Query1.locate(QStringLiteral("ID_Osoby"), idPodrobnosti_);
    } else if (rezimPodrobnosti_ == QLatin1String("PujcMedium") || rezimPodrobnosti_ == QLatin1String("Button14")) {
        ui->Parametry->setCurrentWidget(ui->TabSheet2);
        reloadMedia();
        Query2.locate(QStringLiteral("ID_Media"), idPodrobnosti_);
    }

    // The edits are filled after locate has moved the lists, so they show the record that was
    // asked for.
    fillCustomerEdits();
    fillMediaEdits();
}

void TFParametry::Button3Click()
{
    close();
}

void TFParametry::allowFirstRecord(const QString& table, std::initializer_list<QWidget*> edits, QWidget* addButton)
{
    // When the table holds any row the method returns at once; only a count of 0 enables the edits
    // and the add button.
    if (qrUpravy.readInteger({QStringLiteral("SELECT count(*) AS Pocet FROM ") + table}) != 0) return;
    for (QWidget* w : edits)
        w->setEnabled(true);
    addButton->setEnabled(true);
}

void TFParametry::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Esc is handled here; accepting it keeps QDialog from rejecting the window, so
    // on the media tab Esc does nothing, and Esc with a modifier goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc presses the customers tab's "&Zpět"; the media tab's "&Zpět" does not answer it.
        if (ui->Parametry->currentWidget() == ui->TabSheet1) ui->Button3->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<QString> TFParametry::typedCode(QLineEdit* edit)
{
    // The text is trimmed, so an edit holding only spaces counts as empty.
    const QString code = edit->text().trimmed();
    if (!code.isEmpty()) return code;
    edit->setFocus();
    msg::error(QStringLiteral("Kód nesmí být prázdný: podle něj se záznam hledá a skenuje."));
    return std::nullopt;
}

QString TFParametry::newCode(QLineEdit* edit, const Query& list)
{
    const QString code = edit->text().trimmed();
    // The result is empty when nothing is typed, and also when the list is open and not empty and
    // the typed code matches the current row's Kod through codeKey, so a record added from edits
    // filled from a shown one gets a code of its own.
    return list.active() && !list.isEmpty() && codeKey(code) == codeKey(list.text(QStringLiteral("Kod"))) ? QString()
                                                                                                          : code;
}

void TFParametry::bindNewCode(Query& q, const QString& code)
{
    if (code.isEmpty())
        q.setNull(QStringLiteral("ParKod"));
    else
        q.setText(QStringLiteral("ParKod"), code);
}

bool TFParametry::writeWithCode(const QString& code, QLineEdit* edit, CodeHolder::Kind kind, int32_t selfId,
                                const std::function<void()>& write)
{
    // With an empty code taken stays empty, so write runs without the check.
    QString taken;
    {
        // The check and the write run in one transaction, which is committed only when the code is
        // free.
        Transaction transaction;
        if (!code.isEmpty()) taken = codeTakenBy(code, kind, selfId);
        if (taken.isEmpty()) {
            write();
            transaction.commit();
        }
    }
    // Focus and the message come after the transaction's scope has ended.
    if (taken.isEmpty()) return true;
    edit->setFocus();
    msg::error(taken);
    return false;
}
