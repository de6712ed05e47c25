#pragma once
// MARC records for the tests, written as a cataloguer reads them and made into files by YAZ's own converter
// (yaz-marcdump), so that the files are what another system would export.
#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>

// A record in MARCXML: the leader, then fields written "245 10 $aTitle /$cAuthor" (a data field: tag, two
// indicators, subfields) or "008 …" (a control field: tag and its text).
QByteArray marcXml(const QString& leader, const QStringList& fields);

// Records (each as marcXml makes it) in one MARCXML collection.
QByteArray marcCollection(const QList<QByteArray>& records);

// The collection as ISO 2709 from yaz-marcdump: in UTF-8 (leader position 9 "a"), or in MARC-8 (position 9
// blank; the text decomposed first, as MARC-8 writes a letter and its diacritic apart). Empty when yaz-marcdump
// fails.
enum class IsoCharset { Utf8, Marc8 };
QByteArray iso2709(const QByteArray& collection, IsoCharset charset);

// Records as marcXml takes them (a leader and its fields), as ISO 2709 in an 8-bit character set as older Czech
// library programs write it: the records in YAZ's line format, their text converted by iconv (to "CP1250",
// "ISO-8859-2"), then made into ISO 2709 by yaz-marcdump, which leaves the bytes as they are and counts the
// lengths in them. Empty when a tool fails.
QByteArray iso2709In(const QList<QPair<QString, QStringList>>& records, const QString& iconvCharset);
