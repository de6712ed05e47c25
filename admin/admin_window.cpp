/*
 * The administration dialog's tabs for backups, the new school year and the import of pupils, plus
 * the buttons that open the review windows modally. The constructor wires each button through
 * onEvent, and FormActivate, run by the activation_ member, reloads the last-grade setting, the
 * backup list and the school-year plan. Every action that changes the database first asks for
 * confirmation, and its message says a backup is made before the change; afterwards the backup
 * list is reloaded. A restore records restoredFrom_ and accepts the dialog. A new school year or
 * an import sets customersChanged_ and then offers to print the cards of the pupils concerned. The
 * opener reads these flags once the dialog closes.
 */
#include "admin/admin_window.h"

#include "admin/labels_window.h"
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/library/admin_settings.h"
#include "data/school/labels.h"
#include "data/school/school_year.h"
#include "reviews/annual_report_window.h"
#include "reviews/notices_window.h"
#include "reviews/registers_window.h"
#include "reviews/revision_window.h"
#include "reviews/statistics_window.h"
#include "ui/busy_cursor.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/tables.h"
#include "ui/window_size.h"
#include "ui_admin_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace {

// An empty class is shown as "(bez třídy)", so that the cell is never blank; any other name, such
// as "5.A", is shown unchanged.
QString classShown(const QString& trida)
{
    return trida.isEmpty() ? QStringLiteral("(bez třídy)") : trida;
}

// The turn of the current school year, when it has been done.
std::optional<SchoolYearTurn> turnOfThisSchoolYear()
{
    std::optional<SchoolYearTurn> turn = lastSchoolYearTurn();
    // A recorded turn counts only when it belongs to the school year that today falls in. A turn
    // made for year N is dropped once today belongs to year N+1, so the window plans the next turn
    // again.
    if (turn && turn->schoolYear != schoolYearOfTurn(today())) turn.reset();
    return turn;
}

// "dne 30.06.2026 (14:05)".
QString turnMadeText(const SchoolYearTurn& turn)
{
    return QStringLiteral("dne %1 (%2)")
        .arg(formatDate(turn.made.date()), turn.made.time().toString(QStringLiteral("HH:mm")));
}

} // namespace

TFSprava::TFSprava(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFSprava>())
{
    ui->setupUi(this);
    // The flags list the window's decorations one by one: title, system menu, maximize and close.
    // A maximize button is shown, and nothing else is added.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    onEvent(ui->btnSlozka, &QPushButton::clicked, this, &TFSprava::btnSlozkaClick);
    onEvent(ui->btnVychoziSlozka, &QPushButton::clicked, this, &TFSprava::btnVychoziSlozkaClick);
    onEvent(ui->btnZalohovat, &QPushButton::clicked, this, &TFSprava::btnZalohovatClick);
    onEvent(ui->btnObnovit, &QPushButton::clicked, this, &TFSprava::btnObnovitClick);
    onEvent(ui->tblZalohy, &QTableWidget::itemSelectionChanged, this, &TFSprava::tblZalohySelectionChanged);
    onEvent(ui->spRocnik, &QSpinBox::valueChanged, this, &TFSprava::spRocnikChange);
    onEvent(ui->cbVyradit, &QCheckBox::toggled, this, &TFSprava::loadSchoolYearPlan);
    onEvent(ui->btnNovyRok, &QPushButton::clicked, this, &TFSprava::btnNovyRokClick);
    onEvent(ui->btnSoubor, &QPushButton::clicked, this, &TFSprava::btnSouborClick);
    onEvent(ui->btnImportovat, &QPushButton::clicked, this, &TFSprava::btnImportovatClick);
    onEvent(ui->btnKatalog, &QPushButton::clicked, this, &TFSprava::btnKatalogClick);
    onEvent(ui->btnImportovatKatalog, &QPushButton::clicked, this, &TFSprava::btnImportovatKatalogClick);
    onEvent(ui->btnUpominky, &QPushButton::clicked, this, &TFSprava::btnUpominkyClick);
    onEvent(ui->btnStatistiky, &QPushButton::clicked, this, &TFSprava::btnStatistikyClick);
    onEvent(ui->btnSeznamy, &QPushButton::clicked, this, &TFSprava::btnSeznamyClick);
    onEvent(ui->btnVykaz, &QPushButton::clicked, this, &TFSprava::btnVykazClick);
    onEvent(ui->btnRevize, &QPushButton::clicked, this, &TFSprava::btnRevizeClick);
    onEvent(ui->btnStitky, &QPushButton::clicked, this, &TFSprava::btnStitkyClick);
    // Only the close button bypasses onEvent: it rejects the dialog, and the opener learns what
    // happened from the flags, not from the result.
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);

    // The spin box is limited to the allowed range of last grades before FormActivate loads the
    // stored value into it.
    ui->spRocnik->setRange(kLowestLastGrade, kHighestLastGrade);
    // Restore stays off until a backup row is selected, and import stays off until a class list
    // with something to add or update has been read.
    ui->btnObnovit->setEnabled(false);
    ui->btnImportovat->setEnabled(false);
    ui->lblFormat->setText(QStringLiteral("Soubor CSV ze školního systému (UTF-8 nebo Windows-1250, oddělovač středník "
                                          "nebo čárka). ") +
                           classListColumnsText());
    // The first call creates the MARC preview model and connects the character-set table and the
    // extra-copies checkbox. So the catalogue tab has its model before any file is read.
    showMarcFile();
    // Larger than the least it may have, so that the tables show more of their texts.
    sizeResizableWindow(this, 720, 470);
    // The window is at least 900×560 after sizing. If sizeResizableWindow leaves it at 720×470, it
    // becomes 900×560; a larger size is kept.
    resize(std::max(width(), 900), std::max(height(), 560));
}

TFSprava::~TFSprava() = default;

void TFSprava::FormActivate()
{
    {
        // Signals are blocked so that loading the stored value does not fire spRocnikChange. That
        // handler would write the settings back and build the plan once more before the call
        // below.
        const QSignalBlocker blocker(ui->spRocnik);
        ui->spRocnik->setValue(readAdminSettings().lastGrade);
    }
    loadBackups();
    loadSchoolYearPlan();
}

// Backups.

void TFSprava::loadBackups()
{
    const QString folder = backupFolder();
    ui->edSlozka->setText(QDir::toNativeSeparators(folder));
    const BusyCursor busy; // each backup is checked once, the first time it is listed
    backups_ = listBackups(folder);
    std::vector<QStringList> rows;
    std::vector<bool> faulty;
    // The table rows are filled in the order of backups_, so btnObnovitClick can use the current
    // row as an index into backups_.
    for (const BackupFile& b : backups_) {
        QString reason = backupReason(b.kind);
        if (b.ofUnknownLibrary) reason += QStringLiteral(" (starší záloha bez označení knihovny)");
        QStringList row = {backupMadeText(b), reason};
        const BackupContent content = examineBackup(b.path);
        // The columns are: made, reason, pupils, media, open loans, file name. An unreadable
        // backup puts its short problem in the pupils column, leaves the two other counts blank
        // and is marked faulty.
        if (content.counts)
            row << QString::number(content.counts->pupils) << QString::number(content.counts->media)
                << QString::number(content.counts->openLoans);
        else
            row << content.shortProblem << QString() << QString();
        rows.push_back(row << QFileInfo(b.path).fileName());
        faulty.push_back(!content.counts);
    }
    fillTable(ui->tblZalohy, rows, {2, 3, 4}, faulty);
    // The refilled table may have lost its selection, so the restore button is recomputed here.
    tblZalohySelectionChanged();
}

void TFSprava::tblZalohySelectionChanged()
{
    ui->btnObnovit->setEnabled(!ui->tblZalohy->selectionModel()->selectedRows().isEmpty());
}

void TFSprava::saveBackupFolder(const QString& folder)
{
    // An empty folder, from the default-folder button, skips the check and is stored as it is. Any
    // other folder must be creatable and writable, or the settings stay unchanged.
    if (!folder.isEmpty() && !(QDir().mkpath(folder) && QFileInfo(folder).isWritable())) {
        msg::error(QStringLiteral("Do složky \"%1\" nelze zapisovat. Složka záloh zůstává beze změny.")
                       .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    AdminSettings settings = readAdminSettings();
    settings.backupFolder = folder;
    writeAdminSettings(settings);
    // The list is reloaded so that the path field and the table show the new folder.
    loadBackups();
}

void TFSprava::btnSlozkaClick()
{
    const QString folder = fileDialog::folder(this, QStringLiteral("Složka záloh"), backupFolder());
    // A cancelled dialog returns an empty path. Passing it on would reset the folder to the
    // default, so it is ignored.
    if (!folder.isEmpty()) saveBackupFolder(folder);
}

void TFSprava::btnVychoziSlozkaClick()
{
    saveBackupFolder(QString());
}

void TFSprava::btnZalohovatClick()
{
    BackupFile made;
    {
        // The busy cursor's scope ends before loadBackups, which sets its own while it examines
        // the files.
        const BusyCursor busy;
        made = makeBackup(BackupKind::Manual);
    }
    loadBackups();
    msg::information(QStringLiteral("Záloha je uložena v souboru \"%1\".").arg(QDir::toNativeSeparators(made.path)));
}

void TFSprava::btnObnovitClick()
{
    const int row = ui->tblZalohy->currentRow();
    // currentRow is -1 when no row is current; any row outside backups_ is ignored as well.
    if (row < 0 || row >= static_cast<int>(backups_.size())) return;
    const BackupFile chosen = backups_[row];
    // The file is examined again just before restoring, so a backup that has become unreadable
    // since it was listed is refused with the full problem text.
    const BackupContent content = examineBackup(chosen.path);
    if (!content.counts) {
        msg::error(QStringLiteral("Ze zálohy z %1 (soubor \"%2\") nelze obnovit: záloha %3.")
                       .arg(backupMadeText(chosen), QFileInfo(chosen.path).fileName(), content.problem));
        return;
    }
    QString question =
        QStringLiteral("Obnovit knihovnu ze zálohy z %1 (%2)?\n\nV záloze je žáků: %3, médií: %4, "
                       "vypůjčeno: %5.")
            .arg(backupMadeText(chosen), backupReason(chosen.kind), QString::number(content.counts->pupils),
                 QString::number(content.counts->media), QString::number(content.counts->openLoans));
    if (chosen.ofUnknownLibrary)
        question += QStringLiteral("\n\nZálohu vytvořila starší verze programu a nenese označení knihovny: ve "
                                   "sdílené složce může patřit jiné knihovně.");
    question += QStringLiteral("\n\nSoučasná databáze se nejprve zazálohuje (záloha před obnovou), potom ji nahradí "
                               "obsah zálohy. Co se změnilo po vytvoření zálohy, bude třeba zadat znovu.");
    // This asks which backups the retention rules would delete when the before-restore backup is
    // made, so the user sees them before confirming.
    const std::vector<BackupFile> removed = backupsRemovedByNext(BackupKind::BeforeRestore);
    if (removed.empty()) {
        question += QStringLiteral("\n\nŽádná jiná záloha se přitom neodstraní.");
    } else {
        QStringList names;
        for (const BackupFile& b : removed)
            names << QStringLiteral("%1 (%2), soubor \"%3\"")
                         .arg(backupMadeText(b), backupReason(b.kind), QFileInfo(b.path).fileName());
        question += QStringLiteral("\n\nPodle pravidel ponechávání záloh se přitom odstraní:\n") +
                    names.join(QLatin1Char('\n'));
    }
    if (!msg::confirm(question)) return;
    restoredFrom_ = chosen; // even a failed attempt has the desk read the database anew
    {
        const BusyCursor busy;
        restoreBackup(chosen);
    }
    msg::information(QStringLiteral("Knihovna je obnovena ze zálohy z %1.").arg(backupMadeText(chosen)));
    // Accepting closes the window; the opener then finds restored() true.
    accept();
}

// The new school year.

void TFSprava::loadSchoolYearPlan()
{
    // The plan follows the last grade in the spin box, and the table shows what a turn would do
    // now.
    const SchoolYearPlan plan = planSchoolYear(ui->spRocnik->value());
    const QString leavers = leaversClass(today());
    // Once this school year's turn is done, the window says so instead of planning another.
    const std::optional<SchoolYearTurn> turn = turnOfThisSchoolYear();
    ui->lblProvedeno->setVisible(turn.has_value());
    if (turn)
        ui->lblProvedeno->setText(
            QStringLiteral("Nový školní rok %1 byl proveden %2. Další posun ročníků je na řadě až pro školní rok %3.")
                .arg(schoolYearText(turn->schoolYear), turnMadeText(*turn), schoolYearText(turn->schoolYear + 1)));
    std::vector<QStringList> classes;
    bool changes = false;
    for (const ClassRow& c : plan.classes) {
        QString next = QStringLiteral("beze změny");
        if (c.promotion.kind == ClassPromotion::Kind::MovesUp) next = c.promotion.next;
        if (c.promotion.kind == ClassPromotion::Kind::Leaves) next = QStringLiteral("odchází");
        changes = changes || c.promotion.kind != ClassPromotion::Kind::LeftAlone;
        // Once this year's turn is done, the next-class column is left blank instead of showing a
        // change that has already happened.
        classes.push_back({classShown(c.trida), QString::number(c.pupils), turn ? QString() : next});
    }
    fillTable(ui->tblTridy, classes, {1});

    std::vector<QStringList> rows;
    std::vector<bool> removed;
    // Once the turn is done, there are no leavers to list.
    for (const Leaver& l : turn ? std::vector<Leaver>() : plan.leavers) {
        // A leaver is removed only when it is removable and the checkbox is ticked. Every other
        // leaver shows the leavers' class it will move to.
        const bool goes = l.removable() && ui->cbVyradit->isChecked();
        rows.push_back({l.prijmeni, l.jmeno, classShown(l.trida), QString::number(l.dluhy),
                        goes ? QStringLiteral("vyřadí se") : leavers, l.openLoans.join(QStringLiteral(", "))});
        removed.push_back(goes);
    }
    fillTable(ui->tblOdchazejici, rows, {3}, removed);
    // The button depends only on whether some class changes, not on the turn. A second run stays
    // possible behind the confirmation in btnNovyRokClick.
    ui->btnNovyRok->setEnabled(changes);
}

void TFSprava::spRocnikChange()
{
    // The last grade is saved as soon as it changes, so the next opening starts from it.
    AdminSettings settings = readAdminSettings();
    settings.lastGrade = ui->spRocnik->value();
    writeAdminSettings(settings);
    loadSchoolYearPlan();
}

void TFSprava::btnNovyRokClick()
{
    // A second turn in the same school year needs an extra confirmation, and that confirmation
    // defaults to Cancel.
    if (const std::optional<SchoolYearTurn> turn = turnOfThisSchoolYear()) {
        const QString backup = turn->backup.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" Před ním se databáze zazálohovala do souboru \"%1\" (karta "
                                                    "\"Zálohy\").")
                                         .arg(QDir::toNativeSeparators(turn->backup));
        if (!msg::confirm(QStringLiteral("Nový školní rok %1 už byl proveden %2.%3\n\nDalší provedení by všechny žáky "
                                         "posunulo o další ročník a odchodem by vyřadilo ty, kdo do posledního "
                                         "ročníku teprve postoupili.\n\nOpravdu ho provést v tomto školním roce "
                                         "podruhé?")
                              .arg(schoolYearText(turn->schoolYear), turnMadeText(*turn), backup),
                          msg::Default::Cancel))
            return;
    }
    const int lastGrade = ui->spRocnik->value();
    const bool remove = ui->cbVyradit->isChecked();
    // The plan is built again from the spin box at the moment of the click rather than taken from
    // the table.
    const SchoolYearPlan plan = planSchoolYear(lastGrade);
    // "Odchází" is removed plus staying. With 3 removed and 7 moving to the leavers' class, the
    // message reads "Odchází: 10 (vyřadí se: 3, … přejde: 7)".
    const SchoolYearResult planned = schoolYearCounts(plan, remove);
    const QString leavers = leaversClass(today());
    // The reservations that go with the pupils removed, on a line of their own when there are any.
    const auto reservationsLine = [](const SchoolYearResult& r) {
        const QString text = reservationsEndedText(r.reservationsEnded);
        // An empty text adds nothing, so the message gets no stray blank line.
        return text.isEmpty() ? text : QLatin1Char('\n') + text;
    };
    if (!msg::confirm(QStringLiteral("Provést nový školní rok?\n\nPostoupí o ročník: %1\nOdchází: %2 (vyřadí se: %3, "
                                     "do třídy \"%4\" přejde: %5)\nBeze změny zůstane: %6%7\n\nPřed změnou se "
                                     "databáze zazálohuje.")
                          .arg(QString::number(planned.movedUp), QString::number(planned.removed + planned.staying),
                               QString::number(planned.removed), leavers, QString::number(planned.staying),
                               QString::number(planned.leftAlone), reservationsLine(planned))))
        return;
    SchoolYearResult result;
    {
        const BusyCursor busy;
        result = applySchoolYear(lastGrade, remove);
    }
    customersChanged_ = true;
    loadSchoolYearPlan();
    loadBackups();
    // Those who moved up are in the classes their old ones became: their cards say another class and year.
    QStringList nextClasses;
    // The class names come from the plan made before the change. The pupils who moved up are now
    // in these next classes, so pupilsOfClasses finds them.
    for (const ClassRow& c : plan.classes)
        if (c.promotion.kind == ClassPromotion::Kind::MovesUp) nextClasses << c.promotion.next;
    offerCards(QStringLiteral("Nový školní rok je proveden.\n\nPostoupilo o ročník: %1\nVyřazeno: %2\nVe třídě "
                              "\"%3\" zůstává: %4\nBeze změny: %5%6")
                   .arg(QString::number(result.movedUp), QString::number(result.removed), leavers,
                        QString::number(result.staying), QString::number(result.leftAlone), reservationsLine(result)),
               QStringLiteral("Vytisknout nové průkazy žákům, kteří postoupili o ročník (%1)?"),
               pupilsOfClasses(nextClasses));
}

// The import of pupils.

void TFSprava::btnSouborClick()
{
    const QString path =
        fileDialog::openFile(this, QStringLiteral("Třídní seznam"), QFileInfo(classListPath_).absolutePath(),
                             {QStringLiteral("Třídní seznam (*.csv *.txt)"), QStringLiteral("Všechny soubory (*)")});
    // A cancelled dialog keeps the current class list.
    if (!path.isEmpty()) loadClassList(path);
}

void TFSprava::loadClassList(const QString& path)
{
    // Nothing of a previous file stays in view while this one is read.
    classListPath_ = path;
    classList_ = ClassList();
    showClassList();
    ClassList list = readClassList(path);
    // The rows' actions are planned before the list becomes the one shown, so the second
    // showClassList displays the full preview.
    planImport(list);
    classList_ = std::move(list);
    showClassList();
}

void TFSprava::showClassList()
{
    const QString name = QFileInfo(classListPath_).fileName();
    // A null separator means no list has been read. Only the file name is shown, and the summary
    // stays empty.
    ui->lblSoubor->setText(classList_.separator.isNull()
                               ? name
                               : QStringLiteral("%1 (kódování %2, oddělovač \"%3\")")
                                     .arg(name, classList_.encoding, QString(classList_.separator)));
    std::vector<QStringList> rows;
    std::vector<bool> skipped;
    for (const ImportRow& r : classList_.rows) {
        rows.push_back({QString::number(r.line), r.prijmeni, r.jmeno, r.trida, r.datumNarozeni, importActionText(r)});
        skipped.push_back(r.action == ImportRow::Action::Skip);
    }
    fillTable(ui->tblImport, rows, {0}, skipped);
    const ImportResult counts = importCounts(classList_);
    QString summary;
    if (!classList_.separator.isNull())
        summary = QStringLiteral("Noví žáci: %1, aktualizace: %2, přeskočeno: %3")
                      .arg(counts.added)
                      .arg(counts.updated)
                      .arg(counts.skipped);
    if (!classList_.separator.isNull() && !classList_.hasBirthDates)
        summary += QStringLiteral(". Seznam nemá sloupec Datum narození: žáci se poznají podle příjmení, jména a "
                                  "třídy.");
    ui->lblSouhrn->setText(summary);
    // Import is enabled only when at least one pupil would be added or updated; skipped rows alone
    // do not count.
    ui->btnImportovat->setEnabled(counts.added + counts.updated > 0);
}

void TFSprava::btnImportovatClick()
{
    const ImportResult planned = importCounts(classList_);
    if (!msg::confirm(QStringLiteral("Importovat žáky ze souboru \"%1\"?\n\nNoví žáci: %2\nAktualizace: %3\n"
                                     "Přeskočené řádky: %4\n\nPřed importem se databáze zazálohuje.")
                          .arg(QFileInfo(classListPath_).fileName(), QString::number(planned.added),
                               QString::number(planned.updated), QString::number(planned.skipped))))
        return;
    ImportResult result;
    {
        const BusyCursor busy;
        result = applyImport(classList_);
    }
    customersChanged_ = true;
    // The list is planned again against the changed database, so the rows' actions and the import
    // button reflect what is left to do.
    planImport(classList_);
    showClassList();
    loadSchoolYearPlan();
    loadBackups();
    offerCards(QStringLiteral("Import žáků je dokončen.\n\nPřidáno: %1\nAktualizováno: %2\nPřeskočeno: %3")
                   .arg(result.added)
                   .arg(result.updated)
                   .arg(result.skipped),
               QStringLiteral("Vytisknout průkazy přidaných žáků (%1)?"), result.addedPupils);
}

void TFSprava::offerCards(const QString& summary, const QString& question, const std::vector<int32_t>& pupils)
{
    // With no pupils to name, only the summary is shown and no question is asked.
    if (pupils.empty()) {
        msg::information(summary);
        return;
    }
    // The question's %1 receives the number of pupils, for example "(12)".
    if (!msg::confirm(summary + QStringLiteral("\n\n") + question.arg(pupils.size()))) return;
    // The labels window opens on the cards page with just these pupils.
    TFStitky window({LabelsOpening::Page::Cards, {}, pupils}, this);
    window.exec();
}

// The printed notices, the statistics.

void TFSprava::btnUpominkyClick()
{
    // Each review window is given today's date and opened modally, so this dialog waits until it
    // closes.
    TFUpominky window(today(), this);
    window.exec();
}

void TFSprava::btnStatistikyClick()
{
    TFStatistiky window(today(), this);
    window.exec();
}

void TFSprava::btnSeznamyClick()
{
    TFSeznamy window(today(), this);
    window.exec();
}

void TFSprava::btnVykazClick()
{
    TFVykaz window(today(), this);
    window.exec();
}

void TFSprava::btnRevizeClick()
{
    TFRevize window(this);
    window.exec();
    // The flag is ORed, so a change from an earlier revision in the same session is kept.
    mediaChanged_ = mediaChanged_ || window.mediaChanged();
}

void TFSprava::btnStitkyClick()
{
    // An empty opening, so the labels window starts without preset pupils.
    TFStitky window({}, this);
    window.exec();
}
