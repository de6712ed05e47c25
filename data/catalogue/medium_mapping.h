#pragma once
// What a MARC record gives a medium, by one table for each format (mapping() in medium_mapping.cpp): each value
// of a medium from the first of its sources that the record has, cleaned of the catalogue's punctuation.
// MARC 21:
//   title      245 $a $b
//   author     100 $a, else the first 700 $a (a surname first, "Čapek, Karel", is turned: "Karel Čapek")
//   publisher  264 $b, else 260 $b
//   ISBN       020 $a (as its 13 digits, when the check digit is right)
//   price      020 $c when it is in Kč (readPrice: "Kč 1.299,00" is 1299), in whole Kč
//   genre      655 $a, else 072 $x
//   year       264 $c, else 260 $c (its four digits)
//   kind       "Kniha" when the leader's position 6 says text (a or t)
//   category   of the annual report: audio or video by the leader's position 6 (i, j: sound; g: video); for
//              text, fiction or non-fiction by 008/33 (0 non-fiction; 1 and the literary forms fiction), for
//              children by 008/22 (a, b, c, d, j), else for adults; none when 008/33 is blank, u or |
// UNIMARC, told by its 200 field (the title) where the record has no 245, or by its 100 field of coded data (a
// date of eight digits first, where MARC 21 has a name):
//   title      200 $a, its other title information $e after " : "
//   author     700 $a, else the first 701 $a, a forename in $b put first ("Čapek" $b "Karel": "Karel Čapek")
//   publisher  210 $c;  year 210 $d;  ISBN 010 $a;  price 010 $d when it is in Kč;  kind as MARC 21 (leader/06)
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
    QString cena;      // in whole Kč ("299"); empty when the record gives no price that reads in Kč
    QString priceText; // the record's price as written (020 $c, 010 $d), read or not; empty when it gives none
    QString isbn;      // its 13 digits
    QString rok;       // the year of publication
    QString kategorie; // of the annual report (fond::reportCategories()); empty when the record does not say
};

// The record's format as the mapping tells it.
enum class MarcFormat { Marc21, Unimarc };
MarcFormat marcFormatOf(const MarcRecord& record);

// The medium that the record describes. Where the record has several ISBNs (e.g. bound and paperback), the one
// equal to `preferredIsbn` (digits, either form) is taken with its price.
CatalogueMedium mediumFromMarc(const MarcRecord& record, const QString& preferredIsbn = {});

// The codes of the copies in the record: each 996 $b, else the first 910 $b; empty when it has neither.
QStringList copyCodes(const MarcRecord& record);

// The price as a window shows it before it is saved: "1299 Kč"; one that cannot be read as the record writes it,
// marked: "EUR 12,50 (nečitelná)"; empty when the record gives none.
QString shownPrice(const CatalogueMedium& medium);
