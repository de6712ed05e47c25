/*
 * Asks whether to pay the shown debt and, only after OK, pays it all through payWholeDebt.
 */
#include "ui/debt_payment_question.h"

#include "data/lending/circulation.h"
#include "ui/message_boxes.h"

bool UhraditDluh(Query& qrUpravy, const QString& otazka, int32_t idOsoby, const QString& dluh)
{
    if (!msg::confirm(otazka + dluh + QStringLiteral(" Kč?"))) return false;
    payWholeDebt(qrUpravy, idOsoby);
    return true;
}
