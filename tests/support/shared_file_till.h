#pragma once
// The program's connection on its file as shops share it between tills (a rollback
// journal, no log beside it), and another till's connection on the same file.
#include "data_module.h"
#include "db/database.h"
#include "db/read_connections.h"
#include "fresh_database.h"

#include <sqlcipher/sqlite3.h>

#include <memory>

namespace zq::test {

// Reopens the program's connection on its own file as a shared file; no read connection
// is kept from before (leaving the log needs the file to itself). The options it opened with.
inline Database::Options UseTheFileAsShared()
{
    Database::Options options;
    options.path = dm().db().path();
    options.key = DefaultDatabaseKey();
    options.shared = true;
    DropReadConnections();
    dm().db().scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    dm().setDatabase(Database::open(options));
    return options;
}

// Another till on the file: it commits or fails at once, never sitting out a lock.
inline std::unique_ptr<Database> OpenOtherTill(const Database::Options& options)
{
    auto till = Database::open(options);
    sqlite3_busy_timeout(till->handle(), 0);
    return till;
}

}  // namespace zq::test
