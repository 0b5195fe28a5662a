#pragma once
// The text lengths of the master tables. The database engine keeps any length,
// so every write of these tables (the master-data windows, the dialogs that add
// a member or goods) asks here first and refuses a longer text with a message
// that names the column and its limit. No CHECK in the schema: rows stored long
// before would make a table rebuild of an upgrade fail.
#include <QString>
#include <QVariant>

namespace zq {

class RecordSet;

// The limit of table.column in characters (0: none known). Names without regard to case.
int MasterTextLimit(const QString& table, const QString& column);
// The column's title for messages ("编码"), or the column name when none is known.
QString MasterColumnLabel(const QString& table, const QString& column);
// "" when the value fits; else "“编码”（BM）最多只能输入10个字符！". NULL and numbers fit.
QString TextLengthProblem(const QString& table, const QString& column, const QVariant& value);
// The first problem of a row of a record set over that table ("" when none).
QString TextLengthProblem(const QString& table, const RecordSet& rs, int row);

}  // namespace zq
