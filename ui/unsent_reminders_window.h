#pragma once
// TFNeodeslane: the reminders that a pass could not send, all in one list (address, subject, body and why), to
// be selected and copied or printed, so that none is lost from view.
#include "data/lending/reminders.h"

#include <QDialog>
#include <QList>
#include <memory>

class QTextDocument;
namespace Ui {
class TFNeodeslane;
}

class TFNeodeslane : public QDialog {
    Q_OBJECT
  public:
    TFNeodeslane(const QList<UnsentReminder>& unsent, const QDate& day, QWidget* parent);
    ~TFNeodeslane() override;

    // The list as shown, copied and printed.
    const QTextDocument& document() const { return *document_; }

  private:
    void btnTiskClick();
    void btnKopirovatClick();

    std::unique_ptr<Ui::TFNeodeslane> ui;
    QTextDocument* document_; // a child of the window, deleted after the text box that shows it
};
