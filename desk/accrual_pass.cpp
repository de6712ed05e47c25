// Overdue marking and debt accrual at the desk's start, and again after a restore: loans due today or earlier
// become "Nevráceno" and each overdue day not yet charged raises the customer's debt by the daily increment.
#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/lending/accrual.h"
#include "data/lending/circulation.h"
#include "data/lending/reservations.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"

void TFHlavni::aktivujQrUpravy()
{
    qrUpravy.close();
    qrUpravy.setSql({QStringLiteral("SELECT zakaznici.dluhy, zakaznici.ID_Osoby, historie.Ma_Vratit,"
                                    " historie.DAtum_Vrac, historie.ID_Vypujcky, historie.stav"),
                     QStringLiteral("FROM historie LEFT JOIN zakaznici ON historie.Id_Osoby = zakaznici.Id_Osoby"),
                     QStringLiteral("WHERE historie.stav = :ParVypujceno OR historie.stav = :ParNevraceno")});
    qrUpravy.setText(QStringLiteral("ParVypujceno"), stav::Vypujceno);
    qrUpravy.setText(QStringLiteral("ParNevraceno"), stav::Nevraceno);
    qrUpravy.open();
}

void TFHlavni::AktualizujDluhy()
{
    // The whole pass and the day through which it has charged are kept together or not at all, so neither
    // a failure nor a killed program can charge a day twice, and a failed pass leaves its days to the next.
    Transaction transaction;
    const QDate chargedThrough = readChargedThrough(qrUpravy);

    // The open loans are read once; each customer's amounts are added up from the debt read.
    aktivujQrUpravy();
    std::vector<OpenLoan> loans;
    loans.reserve(qrUpravy.recordCount());
    for (int row = 1; row <= qrUpravy.recordCount(); ++row) {
        qrUpravy.moveTo(row);
        loans.push_back({qrUpravy.integer(QStringLiteral("ID_Vypujcky")), qrUpravy.integer(QStringLiteral("ID_Osoby")),
                         qrUpravy.text(QStringLiteral("dluhy")), qrUpravy.text(QStringLiteral("Ma_Vratit"))});
    }
    qrUpravy.close();
    const AccrualPlan plan =
        planAccrual(loans, today(), settings.DenniPrirustekDluhu, DatumPoslednihoSpusteni, chargedThrough);

    qrUpravy.setSql({QStringLiteral("UPDATE historie SET Stav = :ParNevraceno"),
                     QStringLiteral("WHERE Id_Vypujcky = :ParIdVypujcky")});
    qrUpravy.setText(QStringLiteral("ParNevraceno"), stav::Nevraceno);
    for (const int32_t idVypujcky : plan.overdueLoans) {
        qrUpravy.setInt(QStringLiteral("ParIdVypujcky"), idVypujcky);
        qrUpravy.exec();
    }
    for (const AccrualPlan::Debt& d : plan.debts)
        writeDebt(qrUpravy, d.idOsoby, d.debt);
    recordChargedThrough(qrUpravy, plan.chargedThrough);
    transaction.commit();
    releaseExpiredHolds();
}

void TFHlavni::releaseExpiredHolds()
{
    // Ended as they are listed: the next start does not list them again.
    const QStringList expired = expireHolds(loanSettings.holdDays);
    if (!expired.isEmpty())
        msg::information(QStringLiteral("Odložené rezervované výtisky, které si nikdo nevyzvedl:\n\n") +
                         expired.join(QLatin1Char('\n')));
}

void TFHlavni::chargeAfterRestore(const QDate& backupDay)
{
    // A backup that kept no day charged through was charged through the day it was made.
    if (!readChargedThrough(qrUpravy).isValid()) {
        Transaction transaction;
        recordChargedThrough(qrUpravy, backupDay);
        transaction.commit();
    }
    try {
        AktualizujDluhy();
    } catch (...) {
        refreshLists(); // the desk shows the restored library whatever the pass found
        throw;
    }
    refreshLists();
}
