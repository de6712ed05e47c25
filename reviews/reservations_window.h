#pragma once
// TFRezervace: the queues of the reserved titles, each reservation with its pupil and class, the day it was made
// and the copy held for it; a reservation can be cancelled here. It is given the days a copy is held (for the
// copy that a cancel frees for the next pupil) and tells whether it changed anything.
#include <QDialog>
#include <QList>
#include <cstdint>
#include <memory>

namespace Ui {
class TFRezervace;
}

class TFRezervace : public QDialog {
    Q_OBJECT
  public:
    TFRezervace(int holdDays, QWidget* parent = nullptr);
    ~TFRezervace() override;

    bool changed() const { return changed_; }

  private:
    void load();
    void btnZrusitClick();

    std::unique_ptr<Ui::TFRezervace> ui;
    int holdDays_;
    bool changed_ = false;
    QList<int32_t> ids_; // the reservation of each row
};
