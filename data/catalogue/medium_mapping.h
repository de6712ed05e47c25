#pragma once
// What a MARC 21 record gives a medium, by one table (kMapping in medium_mapping.cpp): each value of a medium
// from the first of its sources that the record has, cleaned of the catalogue's punctuation.
//   title      245 $a $b
//   author     100 $a, else the first 700 $a (a surname first, "Čapek, Karel", is turned: "Karel Čapek")
//   publisher  264 $b, else 260 $b
//   ISBN       020 $a (as its 13 digits, when the check digit is right)
//   price      020 $c when it is in Kč
//   genre      655 $a, else 072 $x
//   year       264 $c, else 260 $c (its four digits)
//   kind       "Kniha" when the leader's position 6 says text (a or t)
//   category   of the annual report: audio or video by the leader's position 6 (i, j: sound; g: video); for
//              text, fiction or non-fiction by 008/33 (0 non-fiction; 1 and the literary forms fiction), for
//              children by 008/22 (a, b, c, d, j), else for adults; none when 008/33 is blank, u or |
// The codes of the copies that a library's own export carries come from 996 $b, one copy each, else from the
// first 910 $b (copyCodes).
#include "data/catalogue/marc_record.h"

#include <QString>
#include <QStringList>

struct CatalogueMedium {
    QString nazev;
    QString autor;
    QString druh;
    QString zanr;
    QString vydal;
    QString cena;      // in Kč, as a plain decimal number ("299", "149.5"); empty when the record gives none in Kč
    QString isbn;      // its 13 digits
    QString rok;       // the year of publication
    QString kategorie; // of the annual report (fond::reportCategories()); empty when the record does not say
};

// The medium that the record describes. Where the record has several ISBNs (e.g. bound and paperback), the one
// equal to `preferredIsbn` (digits, either form) is taken with its price.
CatalogueMedium mediumFromMarc(const MarcRecord& record, const QString& preferredIsbn = {});

// The codes of the copies in the record: each 996 $b, else the first 910 $b; empty when it has neither.
QStringList copyCodes(const MarcRecord& record);
