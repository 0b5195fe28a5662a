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
// Memory the engine may take for one statement (a sort over an endless query ends
// there with "内存不足。" instead of taking the machine's memory).
constexpr qint64 kConsoleMemoryLimit = 256LL * 1024 * 1024;

// Runs one statement typed by the operator. The engine decides what it is: a
// statement that reads and returns columns lists its rows (at most
// kConsoleRowLimit of them, then a line saying how many more there were), any
// other statement runs as a command, and a text that is no statement but an
// expression ("1+2") shows its value. Transaction control, attaching other
// files, rebuilding the file (VACUUM) and every pragma except those that only
// report are refused ("命令有误！" with the reason), as is more than one
// statement. `stop` can end a long run; a statement that needs more than
// `memoryLimit` bytes of the engine's memory ends with "内存不足。"; nothing a
// statement does ends the program.
ConsoleOutcome RunConsoleStatement(Database& db, const QString& statement, const ConsoleStopCheck& stop = {},
                                   qint64 memoryLimit = kConsoleMemoryLimit);

}  // namespace zq
