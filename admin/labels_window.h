#pragma once
// TFStitky, "Štítky a průkazy": barcode labels of the media on bought label sheets, and library cards of the
// pupils ten to an A4 page, for the rows chosen (all, added since a day, a range of codes or a class, the rows
// chosen in the records window). A sheet already partly used is started on a later label, the printer's shift
// is made up for, and a test page shows where the labels fall. Shown in a print preview, printed or saved as
// PDF. The sheets, the library's name and the shift are kept in Stitky.cfg beside the settings.
#include "data/school/label_sheets.h"
#include "data/school/labels.h"
#include "ui/handlers.h"
#include "ui/label_printing.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TFStitky;
}

// What the window opens on: the labels or the cards, and the rows chosen elsewhere, which it then offers.
struct LabelsOpening {
    enum class Page { Media, Cards };
    Page page = Page::Media;
    std::vector<int32_t> chosenMedia;  // ID_Media
    std::vector<int32_t> chosenPupils; // ID_Osoby
};

class TFStitky : public QDialog {
    Q_OBJECT
  public:
    explicit TFStitky(const LabelsOpening& opening = {}, QWidget* parent = nullptr);
    ~TFStitky() override;

    // What the buttons print now, as the window's choices make it.
    LabelRun run() const;

  private:
    void FormActivate();
    // The rows of the choice made, counted with the pages they take.
    void loadChoice();
    void showCount();
    void sheetChosen();
    void saveOwnSheet();
    void deleteOwnSheet();
    void btnNahledClick();
    void btnPdfClick();
    void btnZkusebniClick();

    void fillSheets(const QString& chosen);
    LabelSheet sheetOfFields() const;
    void showSheet(const LabelSheet& sheet);
    bool onCards() const;
    // The run for the buttons: none (nothing to print, the reason told) when the choices do not make one.
    std::optional<LabelRun> checkedRun();
    void saveSettings();

    std::unique_ptr<Ui::TFStitky> ui;
    LabelsOpening opening_;
    LabelSettings settings_;
    std::vector<MediumLabel> media_;
    std::vector<PupilCard> cards_;
    Activation activation_{this, [this] { FormActivate(); }};
};
