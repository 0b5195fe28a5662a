#pragma once
// Versions of the database structure and the ordered steps that bring an older
// database of this program up to date.
#include "db/database.h"

#include <QString>
#include <functional>

namespace zq {

// The schema version this program writes (the full schema of resources/schema.sql).
int CurrentSchemaVersion();

// True when the open database is one of this program's shop databases, of any
// version: it has the core tables every version had and, at this program's
// version, every table of the schema. Reads only.
bool IsShopDatabase(Database& db);

// The version recorded in the database; 0 for a shop database made before versions
// were recorded.
int SchemaVersion(Database& db);

// The message shown for a file that is not a shop database.
QString NotShopDatabaseMessage();

// Brings the database up to CurrentSchemaVersion(). Before the first change it
// runs `beforeFirstStep` (when given: the copy of the database that backup.h's
// UpgradeSchema(db, path) makes). Each step runs in one transaction together
// with its new version number. Throws DbError, writing nothing, when the file is
// not a shop database or was written by a newer program. Must not be called inside
// an open transaction. Nothing is done (and nothing run) when already current.
void UpgradeSchema(Database& db, const std::function<void(Database&)>& beforeFirstStep = {});


}  // namespace zq
