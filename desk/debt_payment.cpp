// Paying a customer's whole debt: shared by the debt box, the history window and the debtors window.
#include "data/payments.h"
#include "desk/main_window.h"
#include "ui/message_boxes.h"
#include "ui_main_window.h"

bool TFHlavni::UhraditDluh(const QString& otazka, int32_t idOsoby, const QString& dluh)
{
    if (!msg::confirm(otazka + dluh + QStringLiteral(" Kč?"))) return false;

    // The debt is cleared and booked as paid together, or not at all.
    Transaction transaction;
    qrUpravy.close();
    qrUpravy.setSql({QStringLiteral("SELECT dluhy, dluhy_zapl FROM zakaznici"),
                     QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
    qrUpravy.setInt(QStringLiteral("ParIdOsoby"), idOsoby);
    qrUpravy.open();
    // The debt as it is now, not the one shown in the question, is the amount paid.
    const int32_t current = qrUpravy.integer(QStringLiteral("Dluhy"));
    const int32_t paid = qrUpravy.integer(QStringLiteral("Dluhy_zapl"));
    qrUpravy.close();

    qrUpravy.setSql({QStringLiteral("UPDATE zakaznici SET dluhy = 0"), QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
    qrUpravy.exec();
    qrUpravy.setSql({QStringLiteral("UPDATE zakaznici SET dluhy_zapl = :ParDluhyZapl"),
                     QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
    qrUpravy.setInt(QStringLiteral("ParDluhyZapl"), static_cast<int32_t>(static_cast<uint32_t>(paid) + static_cast<uint32_t>(current)));
    qrUpravy.exec();
    recordPayment(idOsoby, current);
    transaction.commit();
    return true;
}

void TFHlavni::Button7Click()
{
    const int32_t idOsoby = Query1.integer(QStringLiteral("ID_osoby"));
    if (!UhraditDluh(QStringLiteral("Opravdu uhradil dluh "), idOsoby, Query1.text(QStringLiteral("Dluhy")))) return;
    query1ZmenaEditu();
    Query1.locate(QStringLiteral("ID_Osoby"), idOsoby);
}
