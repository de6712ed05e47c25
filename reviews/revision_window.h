#pragma once
// TFRevize, "Revize fondu": the stock revision. Begun on a day, it freezes the media expected on the shelves;
// their codes are scanned (or typed, Enter) over as many days as it takes, each scan stored at once; the window
// counts the media found, expected and missing by kind and lists apart the codes that were not expected. An open
// revision is resumed whenever the window opens. Closing it prints its record (zápis o revizi) and offers to
// discard the missing media as lost; the records of closed revisions can be printed again.
#include "data/school/revision.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFRevize;
}
class QTextDocument;

class TFRevize : public QDialog {
    Q_OBJECT
  public:
    explicit TFRevize(QWidget* parent = nullptr);
    ~TFRevize() override;

    // Media were discarded: the opener's lists show them anew.
    bool mediaChanged() const { return mediaChanged_; }

  private:
    void loadRevision();
    void showCounts();
    void showUnexpected();
    void btnZahajitClick();
    void edKodReturnPressed();
    void btnUzavritClick();
    void btnNahledClick();
    void btnPdfClick();
    void btnVyraditClick();
    // The closed revision chosen in the list.
    std::optional<Revision> chosenClosed() const;
    std::unique_ptr<QTextDocument> record(const Revision& revision) const;
    // Offers to discard the revision's missing media as lost; says so when there are none and `always`.
    void offerDiscarding(const Revision& revision, bool always);

    std::unique_ptr<Ui::TFRevize> ui;
    std::optional<Revision> open_;
    RevisionState state_;
    std::vector<Revision> closed_;
    bool mediaChanged_ = false;
};
