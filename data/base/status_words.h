#pragma once
// The status words of loans (historie.Stav) and media (media.Stav), compared exactly.
#include <QString>

namespace stav {
inline const QString Vypujceno = QStringLiteral("Vypůjčeno"); // loan out, or medium lent
inline const QString Nevraceno = QStringLiteral("Nevráceno"); // loan out past its due date
inline const QString OK = QStringLiteral("OK");
inline const QString Opozdene = QStringLiteral("Opožděně");
inline const QString Poskozeno = QStringLiteral("Poškozeno");
inline const QString PoskozenoOpozdene = QStringLiteral("Poškozeno&Opožděně");
inline const QString Zniceno = QStringLiteral("Zničeno"); // also a destroyed medium
inline const QString ZnicenoOpozdene = QStringLiteral("Zničeno&Opožděně");
inline const QString Nepujceno = QStringLiteral("Nepůjčeno"); // medium available
inline const QString Vyrazeno = QStringLiteral("Vyřazeno");   // medium discarded from the stock, kept on record

// A loan is open while it is "Vypůjčeno" or "Nevráceno".
inline bool isOpenLoan(const QString& word)
{
    return word == Vypujceno || word == Nevraceno;
}
} // namespace stav
