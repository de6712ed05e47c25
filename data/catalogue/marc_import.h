#pragma once
// A school's catalogue from another system as MARC records (MARC 21 or UNIMARC): ISO 2709 (.mrc, .iso) or
// MARCXML, in UTF-8 or MARC-8, or in the 8-bit sets older Czech programs write (Windows-1250, ISO 8859-2), as such
// systems export them. A file whose text is neither valid UTF-8 nor plausible MARC-8 waits for the librarian to
// choose its set, seeing how its titles read in each; nothing of it is saved before.
//
// Each copy in the file is a row of the preview: the copies of a record are its 996 fields (each with its code in
// $b), a record without them is one copy (its code from the first 910 $b, if any). A row is a new medium; a copy
// already there (the same code); a title already in the stock (a medium not discarded with the same ISBN, or,
// where the record or the medium has no ISBN, with the same title and author), saved as another copy only when
// asked; or skipped for a reason (no title, a record that cannot be read, a code that an earlier record of the
// file has). Copies of one title in the file (a record for each copy) are no repeats. The new media are written
// in one transaction after a backup; a medium without a code of its own gets the default code as any new medium.
#include "data/catalogue/marc_record.h"
#include "data/catalogue/medium_mapping.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct MarcImportRow {
    enum class Action { New, Present, InStock, Skip };

    int record = 0; // the record's number in the file, from 1
    CatalogueMedium medium;
    QString recordCode; // the copy's code in the record (996 $b, 910 $b); empty when it has none
    MarcFormat marc = MarcFormat::Marc21;
    QString unreadable; // why the record cannot be read; empty when it was read

    bool addCopy = false; // a title already in the stock is saved as another copy: the librarian asked for it

    // Decided by planMarcImport.
    Action action = Action::Skip;
    QString kod;    // the code the new medium gets; empty: its default
    QString reason; // why it is skipped, what it is already in the library as, or what a new one lacks

    // Saved by the import: new, or a title in the stock asked for as another copy.
    bool saved() const { return action == Action::New || (action == Action::InStock && addCopy); }
};

// How the records in doubt read in one character set, for the librarian's choice.
struct MarcCharsetReading {
    MarcCharset charset;
    QStringList titles; // of the first records in doubt: "title / author" as they read in the set
    int unreadable = 0; // records of the file that do not read as text in it
};

struct MarcFile {
    QString format;   // "ISO 2709" or "MARCXML", and ", UNIMARC" when its records are
    QString charsets; // "UTF-8", "MARC-8", "UTF-8 a MARC-8", or the set chosen; "kódování nejisté" until chosen
    int records = 0;  // read, readable or not
    QString damage;   // where the file is damaged and reading stopped; empty when it was read to its end
    std::vector<MarcImportRow> rows;
    // The sets a file in doubt may be in (Windows-1250, ISO 8859-2, then UTF-8 and MARC-8, the one its leaders
    // claim last), each with its reading; empty when no record is in doubt. Until one is chosen the rows read in
    // the first set in which the fewest records are unreadable.
    std::vector<MarcCharsetReading> readings;
    std::optional<MarcCharset> chosen; // the set the librarian chose; the rows were read in it
    bool awaitsCharset() const { return !readings.empty() && !chosen; }
};

// Told how far a long step has come (done of total); returning false stops it.
using MarcProgress = std::function<bool(int64_t done, int64_t total)>;

// Reads the file, its records in their order, in `charset` when one is chosen. Raises FileError when it cannot be
// read, AppError when it is no MARC file (neither ISO 2709 nor MARCXML) or the reading was stopped.
MarcFile readMarcFile(const QString& path, const MarcProgress& progress = {},
                      std::optional<MarcCharset> charset = std::nullopt);

// Decides each row against the media recorded now.
void planMarcImport(MarcFile& file);

// The row's outcome as the preview shows it: "nové médium", "už je v evidenci: …", "už ve fondu: …",
// "přeskočeno: …".
QString marcImportActionText(const MarcImportRow& row);

struct MarcImportCounts {
    int added = 0;   // saved: new, and titles in the stock asked for as other copies
    int present = 0; // copies already there
    int inStock = 0; // titles in the stock, not asked for
    int skipped = 0;
};
MarcImportCounts marcImportCounts(const MarcFile& file);

// Backs the database up, then decides the rows anew and writes the new media in one transaction: all of them or,
// when it fails or is stopped (AppError), none. A file whose set has not been chosen is refused (AppError).
MarcImportCounts applyMarcImport(const MarcFile& file, const MarcProgress& progress = {});
