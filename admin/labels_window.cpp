/*
 * Lets the user print barcode labels for media or library cards for pupils, as a print preview, a
 * PDF or a test page, from one `LabelRun` built out of the window's controls. The constructor only
 * wires the controls. Rows are first read in `FormActivate`, which loads the stored label
 * settings, fills the classes and the sheet list, and then calls `loadChoice`. `loadChoice` reads
 * the rows for the current tab's choice into `media_` or `cards_`. `showCount` then rebuilds the
 * run to narrow the skip field and report counts and pages. Saving a sheet or printing rereads the
 * stored settings, writes them back and refreshes `settings_`.
 */
#include "admin/labels_window.h"

#include "data/base/dates.h"
#include "ui/file_dialog.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_labels_window.h"

#include <QDir>

namespace {

QString classShown(const QString& trida)
{
    // The placeholder is only the shown text; the item's data keeps the empty class, which
    // `loadChoice` passes on as it is.
    return trida.isEmpty() ? QStringLiteral("(bez třídy)") : trida;
}

QString chosenText(const QString& text, size_t count)
{
    // With a count of 0 the text is left alone; otherwise a button "X" for 3 rows becomes "X (3)".
    return count == 0 ? text : QStringLiteral("%1 (%2)").arg(text).arg(count);
}

} // namespace

TFStitky::TFStitky(const LabelsOpening& opening, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFStitky>()), opening_(opening)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    for (QDateEdit* edit : {ui->deOdData, ui->dePridani}) {
        edit->setDisplayFormat(shortDateFormat());
        edit->setKeyboardTracking(false); // a typed date is taken once it is whole, not at every digit
        edit->setDate(today());
    }
    ui->cbKod->addItems({symbologyName(CodeSymbology::Code128), symbologyName(CodeSymbology::Code39)});
    // A choice of rows made elsewhere is offered only when there are some, and when there are it
    // is the one checked.
    ui->rbVybrana->setText(chosenText(ui->rbVybrana->text(), opening_.chosenMedia.size()));
    ui->rbVybrana->setEnabled(!opening_.chosenMedia.empty());
    ui->rbVybrani->setText(chosenText(ui->rbVybrani->text(), opening_.chosenPupils.size()));
    ui->rbVybrani->setEnabled(!opening_.chosenPupils.empty());
    if (!opening_.chosenMedia.empty()) ui->rbVybrana->setChecked(true);
    if (!opening_.chosenPupils.empty()) ui->rbVybrani->setChecked(true);
    if (opening_.page == LabelsOpening::Page::Cards) ui->Stranky->setCurrentWidget(ui->tabPrukazy);

    // A choice's own field chooses it as it is used.
    connect(ui->deOdData, &QDateEdit::dateChanged, ui->rbOdData, [this] { ui->rbOdData->setChecked(true); });
    connect(ui->edKodOd, &QLineEdit::textEdited, ui->rbRozsah, [this] { ui->rbRozsah->setChecked(true); });
    connect(ui->edKodDo, &QLineEdit::textEdited, ui->rbRozsah, [this] { ui->rbRozsah->setChecked(true); });
    connect(ui->dePridani, &QDateEdit::dateChanged, ui->rbPridani, [this] { ui->rbPridani->setChecked(true); });
    // `activated` fires only when the user picks an item, so filling the combo in code never
    // checks this choice.
    connect(ui->cbTrida, &QComboBox::activated, ui->rbTrida, [this] { ui->rbTrida->setChecked(true); });

    for (QRadioButton* choice : {ui->rbVsechna, ui->rbOdData, ui->rbRozsah, ui->rbVybrana, ui->rbTrida, ui->rbVsichni,
                                 ui->rbPridani, ui->rbVybrani})
        onEvent(choice, &QRadioButton::toggled, this, &TFStitky::loadChoice);
    onEvent(ui->deOdData, &QDateEdit::dateChanged, this, &TFStitky::loadChoice);
    onEvent(ui->dePridani, &QDateEdit::dateChanged, this, &TFStitky::loadChoice);
    onEvent(ui->edKodOd, &QLineEdit::textChanged, this, &TFStitky::loadChoice);
    onEvent(ui->edKodDo, &QLineEdit::textChanged, this, &TFStitky::loadChoice);
    onEvent(ui->cbTrida, &QComboBox::currentIndexChanged, this, &TFStitky::loadChoice);
    onEvent(ui->Stranky, &QTabWidget::currentChanged, this, &TFStitky::loadChoice);
    // Only the columns, rows and skip change how many labels fall on a page; the other sheet
    // fields do not refresh the count.
    for (QSpinBox* field : {ui->spSloupce, ui->spRadky})
        onEvent(field, &QSpinBox::valueChanged, this, &TFStitky::showCount);
    onEvent(ui->spPreskocit, &QSpinBox::valueChanged, this, &TFStitky::showCount);
    onEvent(ui->cbArch, &QComboBox::currentIndexChanged, this, &TFStitky::sheetChosen);
    onEvent(ui->btnUlozitArch, &QPushButton::clicked, this, &TFStitky::saveOwnSheet);
    onEvent(ui->btnSmazatArch, &QPushButton::clicked, this, &TFStitky::deleteOwnSheet);
    onEvent(ui->btnNahled, &QPushButton::clicked, this, &TFStitky::btnNahledClick);
    onEvent(ui->btnPdf, &QPushButton::clicked, this, &TFStitky::btnPdfClick);
    onEvent(ui->btnZkusebni, &QPushButton::clicked, this, &TFStitky::btnZkusebniClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
    fixWindowSize(this, 640, 600);
}

TFStitky::~TFStitky() = default;

void TFStitky::FormActivate()
{
    // Settings are reread on each activation, so values saved by earlier print runs are shown.
    settings_ = readLabelSettings();
    ui->edKnihovna->setText(settings_.library);
    // Index 1 is Code39 because of the order the combo was filled in the constructor; `run` and
    // `saveSettings` map it back the same way.
    ui->cbKod->setCurrentIndex(settings_.symbology == CodeSymbology::Code39 ? 1 : 0);
    ui->spPosunX->setValue(settings_.offsetX);
    ui->spPosunY->setValue(settings_.offsetY);
    {
        // Blocked so that adding each class does not trigger `loadChoice`; the rows are loaded
        // once at the end.
        const QSignalBlocker blocker(ui->cbTrida);
        for (const QString& trida : pupilClasses())
            ui->cbTrida->addItem(classShown(trida), trida);
    }
    // The sheet fields must be filled before `loadChoice`, since its `showCount` reads columns and
    // rows through `run`.
    fillSheets(settings_.sheet);
    loadChoice();
}

// The sheets.

void TFStitky::fillSheets(const QString& chosen)
{
    {
        // Blocked so that clearing and refilling does not run `sheetChosen` on passing indexes; it
        // runs once, below.
        const QSignalBlocker blocker(ui->cbArch);
        ui->cbArch->clear();
        // Built-in sheets come first, which `sheetChosen` relies on to turn an index into a
        // position in `settings_.ownSheets`.
        for (const LabelSheet& sheet : builtInSheets())
            ui->cbArch->addItem(sheet.name, false);
        for (const LabelSheet& sheet : settings_.ownSheets)
            ui->cbArch->addItem(sheet.name, true);
        // `findText` gives -1 for a name no longer listed, such as a deleted own sheet, so the
        // first built-in sheet is selected instead.
        ui->cbArch->setCurrentIndex(std::max(0, ui->cbArch->findText(chosen)));
    }
    sheetChosen();
}

void TFStitky::sheetChosen()
{
    const int index = ui->cbArch->currentIndex();
    const int builtIn = static_cast<int>(builtInSheets().size());
    // With 4 built-in sheets, index 5 is own sheet 1.
    const bool own = index >= builtIn;
    showSheet(own ? settings_.ownSheets[static_cast<size_t>(index - builtIn)]
                  : builtInSheets()[static_cast<size_t>(index)]);
    // The name field holds the own sheet's name, ready to save it again, and stays empty for a
    // built-in one.
    ui->edNazevArchu->setText(own ? ui->cbArch->currentText() : QString());
    ui->btnSmazatArch->setEnabled(own);
}

void TFStitky::showSheet(const LabelSheet& sheet)
{
    // These `setValue` calls are not blocked, so a change to columns or rows runs `showCount` on
    // the way.
    ui->spSloupce->setValue(sheet.columns);
    ui->spRadky->setValue(sheet.rows);
    ui->spSirka->setValue(sheet.width);
    ui->spVyska->setValue(sheet.height);
    ui->spHorni->setValue(sheet.top);
    ui->spLevy->setValue(sheet.left);
    ui->spMezeraX->setValue(sheet.gapX);
    ui->spMezeraY->setValue(sheet.gapY);
}

LabelSheet TFStitky::sheetOfFields() const
{
    LabelSheet sheet;
    // `saveOwnSheet` replaces this with the edited name.
    sheet.name = ui->cbArch->currentText();
    sheet.columns = ui->spSloupce->value();
    sheet.rows = ui->spRadky->value();
    sheet.width = ui->spSirka->value();
    sheet.height = ui->spVyska->value();
    sheet.top = ui->spHorni->value();
    sheet.left = ui->spLevy->value();
    sheet.gapX = ui->spMezeraX->value();
    sheet.gapY = ui->spMezeraY->value();
    return sheet;
}

void TFStitky::saveOwnSheet()
{
    LabelSheet sheet = sheetOfFields();
    sheet.name = ui->edNazevArchu->text().trimmed();
    // An empty text from `sheetProblem` means the sheet is usable.
    if (const QString problem = sheetProblem(sheet); !problem.isEmpty()) {
        msg::error(problem);
        ui->edNazevArchu->setFocus();
        return;
    }
    const auto builtIn = std::find_if(builtInSheets().begin(), builtInSheets().end(),
                                      [&](const LabelSheet& s) { return s.name == sheet.name; });
    // A name equal to a built-in sheet or to the card sheet is refused, because the combo finds
    // sheets by their text and would reach the built-in one first.
    if (builtIn != builtInSheets().end() || sheet.name == cardSheet().name) {
        msg::error(QStringLiteral("Arch \"%1\" je vestavěný a nelze ho přepsat. Zvolte pro vlastní arch jiný název.")
                       .arg(sheet.name));
        ui->edNazevArchu->setFocus();
        return;
    }
    // Read from storage rather than from `settings_`, so only the own sheets and the chosen sheet
    // change in what is written back.
    LabelSettings settings = readLabelSettings();
    const auto same = std::find_if(settings.ownSheets.begin(), settings.ownSheets.end(),
                                   [&](const LabelSheet& s) { return s.name == sheet.name; });
    if (same != settings.ownSheets.end()) {
        // Declining the overwrite leaves both the storage and the window unchanged.
        if (!msg::confirm(QStringLiteral("Vlastní arch \"%1\" už je uložen. Přepsat ho?").arg(sheet.name))) return;
        *same = sheet;
    } else {
        settings.ownSheets.push_back(sheet);
    }
    settings.sheet = sheet.name;
    writeLabelSettings(settings);
    // Only the own sheets are copied into `settings_`; the window's other fields keep what the
    // user set.
    settings_.ownSheets = settings.ownSheets;
    fillSheets(sheet.name);
}

void TFStitky::deleteOwnSheet()
{
    const QString name = ui->cbArch->currentText();
    if (!msg::confirm(QStringLiteral("Smazat vlastní arch \"%1\"?").arg(name))) return;
    LabelSettings settings = readLabelSettings();
    // Removes every own sheet with this name. The stored chosen sheet may still name it, which
    // `fillSheets` later turns into the first sheet.
    std::erase_if(settings.ownSheets, [&](const LabelSheet& s) { return s.name == name; });
    writeLabelSettings(settings);
    settings_.ownSheets = settings.ownSheets;
    // `builtInSheets` is assumed to have at least one entry here and in `sheetChosen`.
    fillSheets(builtInSheets().front().name);
}

// The rows chosen.

bool TFStitky::onCards() const
{
    return ui->Stranky->currentWidget() == ui->tabPrukazy;
}

void TFStitky::loadChoice()
{
    if (!activation_.started()) return; // the rows are read when the window is shown
    if (onCards()) {
        // With none of the three choices checked, the kind keeps the default that `PupilChoice`
        // gives it.
        PupilChoice choice;
        if (ui->rbTrida->isChecked()) {
            choice.kind = PupilChoice::Kind::Class;
            choice.trida = ui->cbTrida->currentData().toString();
        } else if (ui->rbPridani->isChecked()) {
            choice.kind = PupilChoice::Kind::AddedSince;
            choice.since = ui->dePridani->date();
        } else if (ui->rbVybrani->isChecked()) {
            choice.kind = PupilChoice::Kind::Chosen;
            choice.chosen = opening_.chosenPupils;
        }
        // A class choice with no classes to choose from gives no cards, instead of asking for
        // pupils of an empty class.
        cards_ = ui->rbTrida->isChecked() && ui->cbTrida->count() == 0 ? std::vector<PupilCard>() : pupilCards(choice);
    } else {
        MediaChoice choice;
        if (ui->rbOdData->isChecked()) {
            choice.kind = MediaChoice::Kind::AddedSince;
            choice.since = ui->deOdData->date();
        } else if (ui->rbRozsah->isChecked()) {
            choice.kind = MediaChoice::Kind::CodeRange;
            choice.codeFrom = ui->edKodOd->text();
            choice.codeTo = ui->edKodDo->text();
        } else if (ui->rbVybrana->isChecked()) {
            choice.kind = MediaChoice::Kind::Chosen;
            choice.chosen = opening_.chosenMedia;
        }
        media_ = mediumLabels(choice);
    }
    showCount();
}

void TFStitky::showCount()
{
    const LabelRun shown = run();
    {
        // Lowering the maximum can clamp the value, whose `valueChanged` would rerun `showCount`;
        // the blocker prevents that.
        const QSignalBlocker blocker(ui->spPreskocit);
        // With 24 labels a page, 0 to 23 labels can be skipped; a page of 0 still keeps the
        // maximum at 0.
        ui->spPreskocit->setMaximum(std::max(0, shown.sheet.perPage() - 1));
    }
    const int count = shown.count();
    ui->lblPocet->setText(
        count == 0 ? (onCards() ? QStringLiteral("Vybraným podmínkám neodpovídá žádný žák.")
                                : QStringLiteral("Vybraným podmínkám neodpovídá žádné médium."))
                   : QStringLiteral("%1 k tisku: %2, stránek: %3 (na stránku %4, první stránka od %5. místa).")
                         .arg(onCards() ? QStringLiteral("Průkazů") : QStringLiteral("Štítků"))
                         .arg(count)
                         .arg(shown.pageCount())
                         .arg(shown.sheet.perPage())
                         .arg(shown.skip + 1));
    for (QWidget* button : {ui->btnNahled, ui->btnPdf})
        button->setEnabled(count > 0);
}

LabelRun TFStitky::run() const
{
    LabelRun run;
    run.kind = onCards() ? LabelRun::Kind::Cards : LabelRun::Kind::Media;
    // Cards always use the fixed card sheet; labels use the sheet as the fields describe it.
    run.sheet = onCards() ? cardSheet() : sheetOfFields();
    // Clamped here too, since `run` is public and may be called before `showCount` has narrowed
    // the field; with 24 a page, a skip of 30 becomes 23.
    run.skip = std::min(ui->spPreskocit->value(), std::max(0, run.sheet.perPage() - 1));
    run.offsetX = ui->spPosunX->value();
    run.offsetY = ui->spPosunY->value();
    run.symbology = ui->cbKod->currentIndex() == 1 ? CodeSymbology::Code39 : CodeSymbology::Code128;
    run.library = ui->edKnihovna->text().trimmed();
    run.schoolYear = schoolYearText(today());
    if (onCards())
        run.cards = cards_;
    else
        run.media = media_;
    return run;
}

// Printing.

std::optional<LabelRun> TFStitky::checkedRun()
{
    LabelRun checked = run();
    // Settings are saved only after the sheet passes the check, so a sheet that fails it is never
    // stored.
    if (const QString problem = sheetProblem(checked.sheet); !problem.isEmpty()) {
        msg::error(problem);
        return std::nullopt;
    }
    saveSettings();
    return checked;
}

void TFStitky::saveSettings()
{
    LabelSettings settings = readLabelSettings();
    settings.library = ui->edKnihovna->text().trimmed();
    // The card page prints on the card sheet, so the sheet chosen for labels is kept as it was.
    if (!onCards()) settings.sheet = ui->cbArch->currentText();
    settings.symbology = ui->cbKod->currentIndex() == 1 ? CodeSymbology::Code39 : CodeSymbology::Code128;
    settings.offsetX = ui->spPosunX->value();
    settings.offsetY = ui->spPosunY->value();
    writeLabelSettings(settings);
    settings_ = settings;
}

void TFStitky::btnNahledClick()
{
    const std::optional<LabelRun> checked = checkedRun();
    if (!checked) return;
    previewLabels(*checked, onCards() ? QStringLiteral("Průkazy žáků") : QStringLiteral("Štítky médií"), this);
}

void TFStitky::btnPdfClick()
{
    const std::optional<LabelRun> checked = checkedRun();
    if (!checked) return;
    const QString what = onCards() ? QStringLiteral("prukazy") : QStringLiteral("stitky");
    // The default file name joins the kind and today's ISO date, in the current directory.
    const QString path = fileDialog::saveFile(
        this, onCards() ? QStringLiteral("Uložit průkazy jako PDF") : QStringLiteral("Uložit štítky jako PDF"),
        QDir::current().filePath(QStringLiteral("%1-%2.pdf").arg(what, isoDate(today()))),
        {QStringLiteral("Dokument PDF (*.pdf)")}, QStringLiteral("pdf"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    if (!writeLabelsPdf(*checked, path)) {
        msg::information(QStringLiteral("Ukládání bylo zrušeno, soubor PDF nevznikl."));
        return;
    }
    msg::information(
        QStringLiteral("%1 jsou uloženy v souboru \"%2\".")
            .arg(onCards() ? QStringLiteral("Průkazy") : QStringLiteral("Štítky"), QDir::toNativeSeparators(path)));
}

void TFStitky::btnZkusebniClick()
{
    std::optional<LabelRun> checked = checkedRun();
    if (!checked) return;
    // The test page keeps the checked sheet, offsets and code, so it shows where the real labels
    // will fall.
    checked->kind = LabelRun::Kind::TestPage;
    previewLabels(*checked, QStringLiteral("Zkušební stránka"), this);
}
