#pragma once
// The check of the library database at start, before it is opened: a damaged file is reported with the
// newest intact backup, which can take its place; nothing is written to a damaged file. A missing file with
// backups in the backup folder gets the same offer, or a new empty library.
#include "data/db/database.h"
#include "data/library/backups.h"

#include <optional>

// True when the database may be opened: it is intact, a new one is to be made, or a backup has taken its
// place. False when the program is to end, the damaged file left as it is. The file is checked here unless
// its verdict is given (a check made in the background while the desk was shown, desk/desk_start.h).
bool checkDatabaseAtStart(const QString& databasePath = kDatabaseFile,
                          const std::optional<DatabaseCheck>& verdict = std::nullopt);
