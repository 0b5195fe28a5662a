#pragma once
// The administrator's statement runner behind the "数据分析工具" window.
#include <QString>

#include <functional>

namespace zq {

class Database;

struct ConsoleOutcome {
    enum Kind { Nothing, Expression, Rows, NoRows, Command, Error, Stopped } kind = Nothing;
    QString text;     // what to append to the result box (Expression, Rows, and Stopped with rows)
    QString message;  // what to show in a message box (NoRows, Command, Error, Stopped)
};

// Asked again and again while the engine works on a statement; true stops it.
using ConsoleStopCheck = std::function<bool()>;

// Rows listed at most for one statement; the rest are counted, not shown.
constexpr int kConsoleRowLimit = 1000;

// Runs one statement typed by the operator. The engine decides what it is: a
// statement that reads and returns columns lists its rows (at most
// kConsoleRowLimit of them, then a line saying how many more there were), any
// other statement runs as a command, and a text that is no statement but an
// expression ("1+2") shows its value. Transaction control, attaching other
// files and the key pragmas are refused ("命令有误！" with the reason), as is
// more than one statement. `stop` can end a long run; nothing a statement does
// ends the program.
ConsoleOutcome RunConsoleStatement(Database& db, const QString& statement, const ConsoleStopCheck& stop = {});

}  // namespace zq
