// The debt box's payment: the customer's whole debt, after which the desk comes back to the same customer.
#include "desk/main_window.h"
#include "ui/debt_payment_question.h"

void TFHlavni::Button7Click()
{
    const int32_t idOsoby = Query1.integer(QStringLiteral("ID_osoby"));
    if (!UhraditDluh(qrUpravy, QStringLiteral("Opravdu uhradil dluh "), idOsoby, Query1.text(QStringLiteral("Dluhy"))))
        return;
    query1ZmenaEditu();
    Query1.locate(QStringLiteral("ID_Osoby"), idOsoby);
}
