#pragma once
// UhraditDluh, the payment of a customer's whole debt, shared by the desk's debt box, the history window and the
// debtors window.
#include <QString>
#include <cstdint>

class Query;

// Asks the question prefix + the debt shown + " Kč?"; at OK pays the customer's whole current debt through the
// desk's qrUpravy. True when paid; the caller then refreshes its list.
bool UhraditDluh(Query& qrUpravy, const QString& otazka, int32_t idOsoby, const QString& dluh);
