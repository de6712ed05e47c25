// The administration window, opened from the toolbar, and the backup made at every close.
#include "admin/admin_window.h"
#include "data/library/backups.h"
#include "desk/main_window.h"
#include "ui/busy_cursor.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_main_window.h"

void TFHlavni::connectAdminWindow()
{
    // The toolbar button opens the administration window.
    onEvent(ui->btnSprava, &QPushButton::clicked, this, &TFHlavni::btnSpravaClick);
}

// The window is modal, so the desk's state is read only after it closes. A restore recharges debts
// from the backup's day and refreshes the lists; otherwise the lists are refreshed only when
// customers or media changed.
void TFHlavni::btnSpravaClick()
{
    TFSprava window(this);
    showModal(window);
    if (const std::optional<BackupFile>& backup = window.restoredFrom())
        chargeAfterRestore(backup->made.date());
    else if (window.customersChanged() || window.mediaChanged())
        refreshLists();
}

// A failed backup is reported in a box rather than thrown, so closing goes on.
void TFHlavni::backupAtClose()
{
    try {
        const BusyCursor busy;
        makeBackup(BackupKind::Close);
    } catch (const std::exception& e) {
        msg::error(
            QStringLiteral("Zálohu databáze se při zavření nepodařilo vytvořit:\n%1\n\nData v databázi zůstávají "
                           "beze změny. Zkontrolujte složku záloh v okně \"Správa\".")
                .arg(QString::fromUtf8(e.what())));
    }
}
