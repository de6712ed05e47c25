#pragma once
// The words of the stock, stored as they are written here and compared exactly: how a medium was acquired
// (media.Nabyti), its category for the annual report (media.Kategorie), and the reasons the law allows for
// discarding one (ubytky.Duvod).
#include <QString>
#include <QStringList>

namespace fond {
// How a medium was acquired (media.Nabyti); none recorded reads "neuvedeno".
inline const QString Nakup = QStringLiteral("nákup");
inline const QString Dar = QStringLiteral("dar");
inline const QString Vymena = QStringLiteral("výměna");
inline const QString Jiny = QStringLiteral("jiný");
inline const QString Neuvedeno = QStringLiteral("neuvedeno");
const QStringList& acquisitionWays();

// The categories of the annual report (media.Kategorie); none recorded is empty.
inline const QString NaucnaDospeli = QStringLiteral("naučná pro dospělé");
inline const QString NaucnaDeti = QStringLiteral("naučná pro děti");
inline const QString KrasnaDospeli = QStringLiteral("beletrie pro dospělé");
inline const QString KrasnaDeti = QStringLiteral("beletrie pro děti");
inline const QString Zvukove = QStringLiteral("zvukové dokumenty");
inline const QString Obrazove = QStringLiteral("obrazové dokumenty");
const QStringList& reportCategories();

// The reasons the law allows for discarding a medium; the last one needs a note saying which.
inline const QString Opotrebeni = QStringLiteral("opotřebení");
inline const QString Poskozeni = QStringLiteral("poškození");
inline const QString Ztrata = QStringLiteral("ztráta");
inline const QString Duplicita = QStringLiteral("duplicita");
inline const QString Neaktualnost = QStringLiteral("neaktuálnost obsahu");
inline const QString JinyDuvod = QStringLiteral("jiný důvod");
const QStringList& discardReasons();
} // namespace fond
