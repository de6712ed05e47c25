// The toolbar's history, debtors and settings windows, and the debt box's way to the debtors. Each
// opening creates a new window owned by the desk and shows it modally.
#include "desk/main_window.h"
#include "reviews/debtors_window.h"
#include "reviews/history_window.h"
#include "reviews/reservations_window.h"
#include "settings/settings_window.h"
#include "ui/guard.h"
#include "ui_main_window.h"

void TFHlavni::connectReviewWindows()
{
    onEvent(ui->Button6, &QPushButton::clicked, this, &TFHlavni::Button6Click);
    onEvent(ui->Button3, &QPushButton::clicked, this, &TFHlavni::Button3Click);
    onEvent(ui->btnNastav, &QPushButton::clicked, this, &TFHlavni::btnNastavClick);
    onEvent(ui->Button11, &QPushButton::clicked, this, &TFHlavni::Button11Click);
    onEvent(ui->btnRezervace, &QPushButton::clicked, this, &TFHlavni::btnRezervaceClick);
}

void TFHlavni::btnRezervaceClick()
{
    // The window is local and is destroyed when the handler returns; the lists are read again only
    // when it reports a change.
    TFRezervace window(loanSettings.holdDays, this);
    showModal(window);
    if (window.changed()) refreshLists();
}

void TFHlavni::Button6Click()
{
    TFHistorie window(qrUpravy, this);
    showModal(window);
    // Only a payment made in the window refreshes the lists.
    if (window.paid()) refreshLists();
}

void TFHlavni::Button3Click()
{
    // The mode is passed as it stands at the click. Button11 sets it to "Podrobnosti", and nothing
    // here sets it back, so later clicks keep it.
    TFDluznici window(RezimPodrobnosti, Query1.text(QStringLiteral("Id_Osoby")), qrUpravy, this);
    showModal(window);
    if (window.paid()) refreshLists();
}

void TFHlavni::btnNastavClick()
{
    TFNastaveni window(settings, this);
    // On cancel all three settings stay as they were; on accept all three are taken from the
    // window together.
    if (showModal(window) == QDialog::Accepted) {
        settings = window.settings();
        scanSettings = window.scanSettings();
        loanSettings = window.loanSettings();
    }
}

void TFHlavni::Button11Click()
{
    RezimPodrobnosti = QStringLiteral("Podrobnosti");
    Button3Click();
}
