#pragma once
// A new shop database: the shipped schema, then the rows a new shop needs.
#include "db/database.h"
#include "shipped_data.h"

#include <QString>
#include <memory>

namespace zq {

// The key every copy of the shop's database is protected with, unless the
// settings name another one ([dbdz] dbmm).
QString DefaultDatabaseKey();

// Creates the file (which must not exist), fills in schema and seed rows and returns it open.
std::unique_ptr<Database> CreateFreshDatabase(const QString& path, const QString& key);
// The schema of the shipped resources, run on an empty database; it records the
// current schema version.
void ApplySchema(Database& db);
// The rows a new shop starts with.
void InsertSeedRows(Database& db);

}  // namespace zq
