#pragma once
// TFSprava, "Správa knihovny": the backups and the restore, the new school year, pupils imported from a
// class list, media imported from a catalogue in MARC, the printed notices of overdue loans, the statistics, the
// registers and the annual report of the stock, and the labels and library cards. It works on the database and
// its own settings file only; the opener learns from restored(), customersChanged() and mediaChanged() what to
// show anew.
#include "data/catalogue/marc_import.h"
#include "data/library/backups.h"
#include "data/school/pupil_import.h"
#include "ui/handlers.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TFSprava;
}

class TFSprava : public QDialog {
    Q_OBJECT
  public:
    explicit TFSprava(QWidget* parent = nullptr);
    ~TFSprava() override;

    // The database was replaced by this backup (or an attempt was made); the window closes after that.
    bool restored() const { return restoredFrom_.has_value(); }
    const std::optional<BackupFile>& restoredFrom() const { return restoredFrom_; }
    // Customers were added, changed or removed (a new school year, an import).
    bool customersChanged() const { return customersChanged_; }
    // Media were added (an import of a catalogue) or discarded (the missing ones of a revision).
    bool mediaChanged() const { return mediaChanged_; }

  private:
    void FormActivate();

    // Backups.
    void loadBackups();
    void btnSlozkaClick();
    void btnVychoziSlozkaClick();
    void btnZalohovatClick();
    void btnObnovitClick();
    void tblZalohySelectionChanged();

    // The new school year.
    void loadSchoolYearPlan();
    void spRocnikChange();
    void btnNovyRokClick();

    // The import of pupils.
    void btnSouborClick();
    void btnImportovatClick();

    // The import of a catalogue in MARC (admin/catalogue_import.cpp).
    void btnKatalogClick();
    void btnImportovatKatalogClick();

    // The printed notices of overdue loans, the statistics.
    void btnUpominkyClick();
    void btnStatistikyClick();
    // The accession and withdrawal registers.
    void btnSeznamyClick();
    // The annual report of a calendar year.
    void btnVykazClick();
    // The stock revision.
    void btnRevizeClick();
    // Labels of the media and library cards.
    void btnStitkyClick();

    // The summary of a change of pupils, offering to print the cards of those it names; plain when it names none.
    void offerCards(const QString& summary, const QString& question, const std::vector<int32_t>& pupils);
    void loadClassList(const QString& path);
    void saveBackupFolder(const QString& folder);
    void showClassList();
    void loadCatalogueFile(const QString& path, std::optional<MarcCharset> charset = std::nullopt);
    void showMarcFile();
    // The file's name, format and set, the counts of the preview, and what can be done with them.
    void showMarcSummary();
    void tblKodovaniChoice(int row);
    void ckbDalsiVytiskyToggled(bool checked);

    std::unique_ptr<Ui::TFSprava> ui;
    std::vector<BackupFile> backups_;
    QString classListPath_;
    ClassList classList_;
    std::optional<BackupFile> restoredFrom_;
    bool customersChanged_ = false;
    QString marcPath_;
    MarcFile marcFile_;
    class MarcPreview* marcPreview_ = nullptr;
    bool showingCharsets_ = false;
    bool mediaChanged_ = false;
    Activation activation_{this, [this] { FormActivate(); }};
};
