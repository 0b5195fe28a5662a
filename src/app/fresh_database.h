#pragma once
// A new shop database: the shipped schema, then the rows a new shop needs.
#include "db/database.h"
#include "shipped_data.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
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

// One seed row of a master table: the walk-in customer and the general supplier are put
// back by the full initialisation too, so both writers take them from here.
struct SeedRow {
    QString table;
    QStringList columns;
    QVariantList values;
};
SeedRow WalkInCustomerSeedRow();
SeedRow GeneralSupplierSeedRow();
// The row written with bound values.
void InsertSeedRow(Database& db, const SeedRow& row);
// The row as one statement line of the initialisation's list (what the operator sees
// ticked off); its values are the program's own constants, written as literals.
QString SeedRowStatement(const SeedRow& row);

}  // namespace zq
