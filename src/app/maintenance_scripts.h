#pragma once
// The fixed statement lists of the upgrade and initialisation windows, and the
// runner that executes such a list line by line.
#include <QList>
#include <QString>
#include <QStringList>

namespace zq {

class Database;

// The upgrade script of older shop databases, line by line as it is shown.
QStringList UpgradeScriptLines();
// "初 始 化 业 务 单 据" and "初始化所有数据（包括业务单据和基础资料）".
QStringList InitialiseDocumentsLines();
QStringList InitialiseAllLines();

// The statements of this engine that do what one line of the shop's old
// database dialect did: several columns in one "alter table ... add", "create
// table" without columns, its column types and "Not Null" on an added column.
// Any other line is returned as it stands.
QStringList TranslateScriptLine(Database& db, const QString& line);

// Runs every line on its own (a failing line does not stop the others; the
// statements of one line succeed or fail together). An empty line counts as
// done without running. Returns one flag per line: true when it ran without error.
QList<bool> RunScriptLines(Database& db, const QStringList& lines);

}  // namespace zq
