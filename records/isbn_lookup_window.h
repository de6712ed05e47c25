#pragma once
// TFPodleIsbn, "Podle ISBN": asks the catalogues of the settings for an ISBN (off the window's thread, with
// "Zrušit"), lists the records found (title, author, publisher, year, ISBN, the price as it will be filled in) and
// hands the chosen one back; the
// lines of the catalogues that gave nothing stay in view below the list.
#include "data/catalogue/catalogue_lookup.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFPodleIsbn;
}

class TFPodleIsbn : public QDialog {
    Q_OBJECT
  public:
    // `problems`: lines of the catalogue list that could not be read, shown with the catalogues' own lines.
    TFPodleIsbn(const std::vector<Catalogue>& catalogues, const QString& isbn, const QStringList& problems = {},
                QWidget* parent = nullptr, const LookupBounds& bounds = {});
    ~TFPodleIsbn() override;

    // The record chosen by "Vyplnit" (or Enter, or a double click on it).
    const std::optional<CatalogueMedium>& chosen() const { return chosen_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    void btnVyplnitClick();
    void btnZrusitClick();
    void lookupFinished();

    std::unique_ptr<Ui::TFPodleIsbn> ui;
    std::vector<Catalogue> catalogues_;
    QString isbn_;
    QStringList problems_;
    LookupBounds bounds_;
    IsbnLookup* lookup_; // a child of the window
    bool started_ = false;
    std::optional<CatalogueMedium> chosen_;
};
