#pragma once
// A school's catalogue from another system as MARC 21 records: ISO 2709 (.mrc, .iso) or MARCXML, in UTF-8 or
// MARC-8, as such systems export them. Each copy in the file is a row of the preview: the copies of a record are
// its 996 fields (each with its code in $b), a record without them is one copy (its code from the first 910 $b, if
// any). A row is a new medium, a medium the library already has, or skipped for a reason (no title, a record that
// cannot be read, a code that an earlier record of the file has). A medium is already there when it has the same
// code, or the same ISBN and title; where the record or the medium has no ISBN (media typed by hand before ISBNs
// were kept), the same title and author. Copies of one title in the file (a record for each copy) are no repeats.
// The new media are written in one transaction after a backup; a medium without a code of its own gets the
// default code as any new medium does.
#include "data/catalogue/medium_mapping.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct MarcImportRow {
    enum class Action { New, Present, Skip };

    int record = 0; // the record's number in the file, from 1
    CatalogueMedium medium;
    QString recordCode; // the copy's code in the record (996 $b, 910 $b); empty when it has none
    QString unreadable; // why the record cannot be read; empty when it was read

    // Decided by planMarcImport.
    Action action = Action::Skip;
    QString kod;    // the code the new medium gets; empty: its default
    QString reason; // why it is skipped, what it is already in the library as, or what a new one lacks
};

struct MarcFile {
    QString format;   // "ISO 2709" or "MARCXML"
    QString charsets; // "UTF-8", "MARC-8" or "UTF-8 a MARC-8"
    int records = 0;  // read, readable or not
    QString damage;   // where the file is damaged and reading stopped; empty when it was read to its end
    std::vector<MarcImportRow> rows;
};

// Told how far a long step has come (done of total); returning false stops it.
using MarcProgress = std::function<bool(int64_t done, int64_t total)>;

// Reads the file, its records in their order. Raises FileError when it cannot be read, AppError when it is no
// MARC file (neither ISO 2709 nor MARCXML) or the reading was stopped.
MarcFile readMarcFile(const QString& path, const MarcProgress& progress = {});

// Decides each row against the media recorded now.
void planMarcImport(MarcFile& file);

// The row's outcome as the preview shows it: "nové médium", "už je v evidenci: …", "přeskočeno: …".
QString marcImportActionText(const MarcImportRow& row);

struct MarcImportCounts {
    int added = 0;
    int present = 0;
    int skipped = 0;
};
MarcImportCounts marcImportCounts(const MarcFile& file);

// Backs the database up, then decides the rows anew and writes the new media in one transaction: all of them or,
// when it fails or is stopped (AppError), none.
MarcImportCounts applyMarcImport(const MarcFile& file, const MarcProgress& progress = {});
