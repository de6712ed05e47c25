#pragma once
// The catalogues that a look-up by ISBN asks, in order. Kept beside the settings in a file of their own
// (nastaveni.cfg keeps its seven lines): Windows-1250 text with CR LF like the other settings files, a catalogue
// a line, its values parted by ";": name;host;port;database;protocol;record syntax, e.g.
//   Souborný katalog ČR;aleph.nkp.cz;9991;SKC-UTF;Z39.50;MARC21
// The protocol is "Z39.50" or "SRU" (over HTTP: the database is the path, http://host:port/database); the record
// syntax is "MARC21" (ISO 2709) or "MARCXML".
#include <QString>
#include <QStringList>
#include <vector>

inline const QString kCataloguesFile = QStringLiteral("Katalogy.cfg");

enum class CatalogueProtocol { Z3950, Sru };
enum class RecordSyntax { Marc21, MarcXml };

struct Catalogue {
    QString name;
    QString host;
    int port = 210;
    QString database;
    CatalogueProtocol protocol = CatalogueProtocol::Z3950;
    RecordSyntax syntax = RecordSyntax::Marc21;
    bool operator==(const Catalogue&) const = default;
};

// The union catalogue and the national bibliography of the National Library (Z39.50, MARC 21 in UTF-8).
std::vector<Catalogue> defaultCatalogues();

// As the file and the settings window write them: "Z39.50", "SRU"; "MARC21", "MARCXML".
QString protocolName(CatalogueProtocol protocol);
QString syntaxName(RecordSyntax syntax);

// Why a catalogue cannot be kept in the list (Czech); empty when it can.
QString catalogueProblem(const Catalogue& catalogue);

struct CatalogueList {
    std::vector<Catalogue> catalogues;
    QStringList problems; // a line that is no catalogue: "Katalogy.cfg, řádek 3: …"
};

// The list in the working directory; the defaults when the file is missing, an empty list when it is empty.
// Raises FileError when the file exists but cannot be read.
CatalogueList readCatalogues();
// Writes the whole file at once (a failed write leaves the previous one). Raises AppError naming a catalogue
// that cannot be kept, FileError when the file cannot be written.
void writeCatalogues(const std::vector<Catalogue>& catalogues);
