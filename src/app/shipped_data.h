#pragma once
// What the program ships for every shop database: the schema text and the rows
// of the program's own tables (print templates, transfer tables, pinyin
// exceptions). Read by the making of a new database and by the upgrade steps.
#include <QString>
#include <utility>
#include <vector>

namespace zq {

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
