#pragma once
// The administrator's statement runner behind the "数据分析工具" window.
#include <QString>

namespace zq {

class Database;

struct ConsoleOutcome {
    enum Kind { Nothing, Expression, Rows, NoRows, Command, Error } kind = Nothing;
    QString text;     // what to append to the result box (Expression, Rows)
    QString message;  // what to show in a message box (NoRows, Command, Error)
};

// Runs one statement typed by the operator. The words SELECT, UPDATE, DELETE,
// INSERT and ALTER decide how: none of them evaluates the text as an
// expression, SELECT alone lists the rows, any of the others runs a command.
// More than one statement is refused as an error.
ConsoleOutcome RunConsoleStatement(Database& db, const QString& statement);

}  // namespace zq
