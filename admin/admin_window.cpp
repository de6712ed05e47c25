#include "admin/admin_window.h"

#include "admin/labels_window.h"
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/library/admin_settings.h"
#include "data/school/labels.h"
#include "data/school/school_year.h"
#include "reviews/notices_window.h"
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

QString classShown(const QString& trida)
{
    return trida.isEmpty() ? QStringLiteral("(bez třídy)") : trida;
}

} // namespace

TFSprava::TFSprava(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFSprava>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    onEvent(ui->btnSlozka, &QPushButton::clicked, this, &TFSprava::btnSlozkaClick);
    onEvent(ui->btnVychoziSlozka, &QPushButton::clicked, this, &TFSprava::btnVychoziSlozkaClick);
    onEvent(ui->btnZalohovat, &QPushButton::clicked, this, &TFSprava::btnZalohovatClick);
    onEvent(ui->btnObnovit, &QPushButton::clicked, this, &TFSprava::btnObnovitClick);
    onEvent(ui->tblZalohy, &QTableWidget::itemSelectionChanged, this, &TFSprava::tblZalohySelectionChanged);
    onEvent(ui->spRocnik, &QSpinBox::valueChanged, this, &TFSprava::spRocnikChange);
    onEvent(ui->cbVyradit, &QCheckBox::toggled, this, &TFSprava::NactiNovyRok);
    onEvent(ui->btnNovyRok, &QPushButton::clicked, this, &TFSprava::btnNovyRokClick);
    onEvent(ui->btnSoubor, &QPushButton::clicked, this, &TFSprava::btnSouborClick);
    onEvent(ui->btnImportovat, &QPushButton::clicked, this, &TFSprava::btnImportovatClick);
    onEvent(ui->btnUpominky, &QPushButton::clicked, this, &TFSprava::btnUpominkyClick);
    onEvent(ui->btnStatistiky, &QPushButton::clicked, this, &TFSprava::btnStatistikyClick);
    onEvent(ui->btnStitky, &QPushButton::clicked, this, &TFSprava::btnStitkyClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);

    ui->spRocnik->setRange(kLowestLastGrade, kHighestLastGrade);
    ui->btnObnovit->setEnabled(false);
    ui->btnImportovat->setEnabled(false);
    fixWindowSize(this, 720, 470);
}

TFSprava::~TFSprava() = default;

void TFSprava::FormActivate()
{
    {
        const QSignalBlocker blocker(ui->spRocnik);
        ui->spRocnik->setValue(readAdminSettings().lastGrade);
    }
    NactiZalohy();
    NactiNovyRok();
}

// Backups.

void TFSprava::NactiZalohy()
{
    const QString folder = backupFolder();
    ui->edSlozka->setText(QDir::toNativeSeparators(folder));
    backups_ = listBackups(folder);
    std::vector<QStringList> rows;
    for (const BackupFile& b : backups_) {
        QStringList row = {backupMadeText(b), backupReason(b.kind)};
        try {
            const BackupCounts counts = backupCounts(b.path);
            row << QString::number(counts.pupils) << QString::number(counts.media) << QString::number(counts.openLoans);
        } catch (const DbError&) {
            row << QStringLiteral("nečitelná") << QString() << QString();
        }
        rows.push_back(row << QFileInfo(b.path).fileName());
    }
    fillTable(ui->tblZalohy, rows, {2, 3, 4});
    tblZalohySelectionChanged();
}

void TFSprava::tblZalohySelectionChanged()
{
    ui->btnObnovit->setEnabled(!ui->tblZalohy->selectionModel()->selectedRows().isEmpty());
}

void TFSprava::saveBackupFolder(const QString& folder)
{
    if (!folder.isEmpty() && !(QDir().mkpath(folder) && QFileInfo(folder).isWritable())) {
        msg::error(QStringLiteral("Do složky \"%1\" nelze zapisovat. Složka záloh zůstává beze změny.")
                       .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    AdminSettings settings = readAdminSettings();
    settings.backupFolder = folder;
    writeAdminSettings(settings);
    NactiZalohy();
}

void TFSprava::btnSlozkaClick()
{
    const QString folder = fileDialog::folder(this, QStringLiteral("Složka záloh"), backupFolder());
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
        const BusyCursor busy;
        made = makeBackup(BackupKind::Manual);
    }
    NactiZalohy();
    msg::information(QStringLiteral("Záloha je uložena v souboru \"%1\".").arg(QDir::toNativeSeparators(made.path)));
}

void TFSprava::btnObnovitClick()
{
    const int row = ui->tblZalohy->currentRow();
    if (row < 0 || row >= static_cast<int>(backups_.size())) return;
    const BackupFile chosen = backups_[row];
    const BackupCounts counts = backupCounts(chosen.path);
    if (!msg::confirm(QStringLiteral("Obnovit knihovnu ze zálohy z %1 (%2)?\n\nV záloze je žáků: %3, médií: %4, "
                                     "vypůjčeno: %5.\n\nSoučasná databáze se nejprve zazálohuje, potom ji nahradí "
                                     "obsah zálohy. Co se změnilo po vytvoření zálohy, bude třeba zadat znovu.")
                          .arg(backupMadeText(chosen), backupReason(chosen.kind), QString::number(counts.pupils),
                               QString::number(counts.media), QString::number(counts.openLoans))))
        return;
    restored_ = true; // even a failed attempt has the desk read the database anew
    {
        const BusyCursor busy;
        restoreBackup(chosen.path);
    }
    msg::information(QStringLiteral("Knihovna je obnovena ze zálohy z %1.").arg(backupMadeText(chosen)));
    accept();
}

// The new school year.

void TFSprava::NactiNovyRok()
{
    const SchoolYearPlan plan = planSchoolYear(ui->spRocnik->value());
    const QString leavers = leaversClass(today());
    std::vector<QStringList> classes;
    bool changes = false;
    for (const ClassRow& c : plan.classes) {
        QString next = QStringLiteral("beze změny");
        if (c.promotion.kind == ClassPromotion::Kind::MovesUp) next = c.promotion.next;
        if (c.promotion.kind == ClassPromotion::Kind::Leaves) next = QStringLiteral("odchází");
        changes = changes || c.promotion.kind != ClassPromotion::Kind::LeftAlone;
        classes.push_back({classShown(c.trida), QString::number(c.pupils), next});
    }
    fillTable(ui->tblTridy, classes, {1});

    std::vector<QStringList> rows;
    std::vector<bool> removed;
    for (const Leaver& l : plan.leavers) {
        const bool goes = l.removable() && ui->cbVyradit->isChecked();
        rows.push_back({l.prijmeni, l.jmeno, classShown(l.trida), QString::number(l.dluhy),
                        goes ? QStringLiteral("vyřadí se") : leavers, l.openLoans.join(QStringLiteral(", "))});
        removed.push_back(goes);
    }
    fillTable(ui->tblOdchazejici, rows, {3}, removed);
    ui->btnNovyRok->setEnabled(changes);
}

void TFSprava::spRocnikChange()
{
    AdminSettings settings = readAdminSettings();
    settings.lastGrade = ui->spRocnik->value();
    writeAdminSettings(settings);
    NactiNovyRok();
}

void TFSprava::btnNovyRokClick()
{
    const int lastGrade = ui->spRocnik->value();
    const bool remove = ui->cbVyradit->isChecked();
    const SchoolYearPlan plan = planSchoolYear(lastGrade);
    const SchoolYearResult planned = schoolYearCounts(plan, remove);
    const QString leavers = leaversClass(today());
    if (!msg::confirm(QStringLiteral("Provést nový školní rok?\n\nPostoupí o ročník: %1\nOdchází: %2 (vyřadí se: %3, "
                                     "do třídy \"%4\" přejde: %5)\nBeze změny zůstane: %6\n\nPřed změnou se "
                                     "databáze zazálohuje.")
                          .arg(QString::number(planned.movedUp), QString::number(planned.removed + planned.staying),
                               QString::number(planned.removed), leavers, QString::number(planned.staying),
                               QString::number(planned.leftAlone))))
        return;
    SchoolYearResult result;
    {
        const BusyCursor busy;
        result = applySchoolYear(lastGrade, remove);
    }
    customersChanged_ = true;
    NactiNovyRok();
    NactiZalohy();
    // Those who moved up are in the classes their old ones became: their cards say another class and year.
    QStringList nextClasses;
    for (const ClassRow& c : plan.classes)
        if (c.promotion.kind == ClassPromotion::Kind::MovesUp) nextClasses << c.promotion.next;
    offerCards(QStringLiteral("Nový školní rok je proveden.\n\nPostoupilo o ročník: %1\nVyřazeno: %2\nVe třídě "
                              "\"%3\" zůstává: %4\nBeze změny: %5")
                   .arg(QString::number(result.movedUp), QString::number(result.removed), leavers,
                        QString::number(result.staying), QString::number(result.leftAlone)),
               QStringLiteral("Vytisknout nové průkazy žákům, kteří postoupili o ročník (%1)?"),
               pupilsOfClasses(nextClasses));
}

// The import of pupils.

void TFSprava::btnSouborClick()
{
    const QString path =
        fileDialog::openFile(this, QStringLiteral("Třídní seznam"), QFileInfo(classListPath_).absolutePath(),
                             {QStringLiteral("Třídní seznam (*.csv *.txt)"), QStringLiteral("Všechny soubory (*)")});
    if (!path.isEmpty()) NactiTridniSeznam(path);
}

void TFSprava::NactiTridniSeznam(const QString& path)
{
    // Nothing of a previous file stays in view while this one is read.
    classListPath_ = path;
    classList_ = ClassList();
    showClassList();
    ClassList list = readClassList(path);
    planImport(list);
    classList_ = std::move(list);
    showClassList();
}

void TFSprava::showClassList()
{
    const QString name = QFileInfo(classListPath_).fileName();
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
    ui->lblSouhrn->setText(classList_.separator.isNull()
                               ? QString()
                               : QStringLiteral("Noví žáci: %1, aktualizace: %2, přeskočeno: %3")
                                     .arg(counts.added)
                                     .arg(counts.updated)
                                     .arg(counts.skipped));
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
    planImport(classList_);
    showClassList();
    NactiNovyRok();
    NactiZalohy();
    offerCards(QStringLiteral("Import žáků je dokončen.\n\nPřidáno: %1\nAktualizováno: %2\nPřeskočeno: %3")
                   .arg(result.added)
                   .arg(result.updated)
                   .arg(result.skipped),
               QStringLiteral("Vytisknout průkazy přidaných žáků (%1)?"), result.addedPupils);
}

void TFSprava::offerCards(const QString& summary, const QString& question, const std::vector<int32_t>& pupils)
{
    if (pupils.empty()) {
        msg::information(summary);
        return;
    }
    if (!msg::confirm(summary + QStringLiteral("\n\n") + question.arg(pupils.size()))) return;
    TFStitky window({LabelsOpening::Page::Cards, {}, pupils}, this);
    window.exec();
}

// The printed notices, the statistics.

void TFSprava::btnUpominkyClick()
{
    TFUpominky window(today(), this);
    window.exec();
}

void TFSprava::btnStatistikyClick()
{
    TFStatistiky window(today(), this);
    window.exec();
}

void TFSprava::btnStitkyClick()
{
    TFStitky window({}, this);
    window.exec();
}
