// The records window, opened from the toolbar and from the detail buttons. A detail button first leaves
// the reason and the record's key in RezimPodrobnosti and IdPodrobnosti, which stay for later openings.
#include "desk/main_window.h"
#include "records/records_window.h"

namespace {

void showRecords(TFHlavni* owner, bool customersTab)
{
    TFParametry window(owner->RezimPodrobnosti, owner->IdPodrobnosti, owner->qrUpravy, owner);
    if (customersTab) window.selectCustomersTab();
    owner->showModal(window);
    owner->refreshLists();
}

} // namespace

void TFHlavni::Button2Click()
{
    showRecords(this, true);
}

void TFHlavni::Button12Click()
{
    RezimPodrobnosti = QStringLiteral("Zakaznici");
    IdPodrobnosti = Query1.integer(QStringLiteral("ID_Osoby"));
    showRecords(this, true);
}

void TFHlavni::Button13Click()
{
    RezimPodrobnosti = QStringLiteral("PujcMedium");
    IdPodrobnosti = Query2.integer(QStringLiteral("ID_Media"));
    showRecords(this, false);
}

void TFHlavni::Button14Click()
{
    IdPodrobnosti = Query3.integer(QStringLiteral("ID_Media"));
    RezimPodrobnosti = QStringLiteral("Button14");
    showRecords(this, false);
}
