#pragma once
// Connections of the background reads, kept open between reads. Opening one costs
// the key derivation (tens of milliseconds, more on a busy machine), which a short
// list would otherwise pay on every 汇总. A kept connection is handed out again only
// for the same file, key and journal settings, while the file is still the one it
// was opened on (a restored backup is a new file) and it has not idled for long.
#include "db/database.h"

#include <memory>

namespace zq {

// A kept connection when one fits, else a new one (Database::open). Throws DbError.
std::unique_ptr<Database> TakeReadConnection(const Database::Options& options);
// Keeps a connection that ended its read cleanly (no transaction open) for the next.
void KeepReadConnection(std::unique_ptr<Database> db);
// Closes every kept connection.
void DropReadConnections();

}  // namespace zq
