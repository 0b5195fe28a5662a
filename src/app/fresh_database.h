#pragma once
// A new shop database: the shipped schema, then the rows a new shop needs.
#include "db/database.h"

#include <QString>
#include <memory>
#include <vector>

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

// The text of the shipped schema (resources/schema.sql).
QString SchemaScript();

// A row of the print-template table gg_dj: code, description, file in PrintFormat.
struct TemplateRow {
    QString code;
    QString name;
    QString file;
};
// The template rows a new shop starts with, one per template code in use.
const std::vector<TemplateRow>& DefaultTemplateRows();

// A row of gg_xtb, the tables that import and export handle: table name, description.
struct TransferTableRow {
    QString table;
    QString description;
};
const std::vector<TransferTableRow>& DefaultTransferTables();

// The characters that the pinyin code ranges miss, with their initial (rows of BM_JP).
std::vector<std::pair<QString, QString>> DefaultPinyinExceptions();

}  // namespace zq
