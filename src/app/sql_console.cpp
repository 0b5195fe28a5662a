#include "sql_console.h"

#include "db/database.h"
#include "db/engine_memory.h"
#include "text/gbk.h"

#include <sqlcipher/sqlite3.h>

#include <QList>
#include <QStringList>

#include <new>
#include <optional>

namespace zq {

namespace {

// The longest text or blob a console statement may make; a larger one is an error
// rather than memory the program cannot spare.
constexpr int kLongestValue = 16 * 1024 * 1024;
// Characters of one value shown in the result box.
constexpr int kShownValueLength = 1000;
// Engine steps between two questions whether to stop.
constexpr int kStepsPerCheck = 10000;

const QString kWrong = QStringLiteral("命令有误！");

bool isKeyPragma(const QString& name)
{
    static const QStringList names = {QStringLiteral("key"),     QStringLiteral("rekey"),
                                      QStringLiteral("hexkey"),  QStringLiteral("hexrekey"),
                                      QStringLiteral("textkey"), QStringLiteral("textrekey"),
                                      QStringLiteral("kdf_iter"), QStringLiteral("fast_kdf_iter")};
    const QString lower = name.toLower();
    return names.contains(lower) || lower.startsWith(QLatin1String("cipher")) ||
           lower.startsWith(QLatin1String("rekey_"));
}

// Settings of the one connection the program set up for itself (the journal that
// keeps a save whole, the lock and wait that let other installations share the file,
// writing at all): a console run may read them, never change them for the work after it.
bool isConnectionPragma(const QString& name)
{
    static const QStringList names = {QStringLiteral("journal_mode"), QStringLiteral("locking_mode"),
                                      QStringLiteral("synchronous"),  QStringLiteral("query_only"),
                                      QStringLiteral("writable_schema"), QStringLiteral("busy_timeout")};
    return names.contains(name.toLower());
}

// The pragmas a console run may use: they only report. The first kind names what it
// looks at (a table, an index, how many faults to list); the second reads a setting
// and may be run only without a value. Any other pragma (one that changes how the
// connection compares, orders or stores, or writes into the file) is refused, since
// the program's own work after the run would go on with it.
bool isReadingPragma(const QString& name, bool withArgument)
{
    static const QStringList naming = {QStringLiteral("table_info"),       QStringLiteral("index_list"),
                                       QStringLiteral("index_info"),       QStringLiteral("index_xinfo"),
                                       QStringLiteral("foreign_key_list"), QStringLiteral("foreign_key_check"),
                                       QStringLiteral("integrity_check"),  QStringLiteral("quick_check")};
    static const QStringList reading = {
        QStringLiteral("database_list"), QStringLiteral("collation_list"), QStringLiteral("compile_options"),
        QStringLiteral("page_count"),    QStringLiteral("page_size"),      QStringLiteral("freelist_count"),
        QStringLiteral("encoding"),      QStringLiteral("user_version"),   QStringLiteral("schema_version"),
        QStringLiteral("application_id"), QStringLiteral("auto_vacuum"),   QStringLiteral("cache_size"),
        QStringLiteral("foreign_keys"),  QStringLiteral("data_version"),   QStringLiteral("max_page_count"),
        QStringLiteral("temp_store"),    QStringLiteral("journal_mode"),   QStringLiteral("locking_mode"),
        QStringLiteral("synchronous"),   QStringLiteral("query_only"),     QStringLiteral("busy_timeout")};
    const QString lower = name.toLower();
    return naming.contains(lower) || (!withArgument && reading.contains(lower));
}

QString pragmaRefusal(const QString& name, bool withArgument)
{
    if (isKeyPragma(name))
        return QStringLiteral("数据分析工具不能读取或更改数据库密码（PRAGMA %1）。").arg(name);
    if (isReadingPragma(name, withArgument))
        return {};
    if (withArgument && isConnectionPragma(name))
        return QStringLiteral("数据分析工具不能更改数据库连接的设置（PRAGMA %1）。").arg(name);
    return QStringLiteral("数据分析工具只能执行读取信息的 PRAGMA（如 table_info、index_list、foreign_key_list、"
                          "integrity_check、quick_check，或不带值地读取一项设置），不能执行 PRAGMA %1%2。")
        .arg(name, withArgument ? QStringLiteral(" 并给它值") : QString());
}

// While a console statement is prepared and run, the engine asks this guard before
// it compiles anything that could leave the one connection in a transaction,
// change or read the key, or copy the shop into another file; and between steps,
// whether to stop. Everything is taken back when the run ends.
class ConsoleGuard {
public:
    ConsoleGuard(Database& db, const ConsoleStopCheck& stop, qint64 memoryLimit)
        : handle_(db.handle()), stop_(stop), memory_(memoryLimit)
    {
        sqlite3_set_authorizer(handle_, &ConsoleGuard::authorize, this);
        sqlite3_progress_handler(handle_, kStepsPerCheck, &ConsoleGuard::progress, this);
        longest_ = sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, kLongestValue);
    }
    ~ConsoleGuard()
    {
        sqlite3_set_authorizer(handle_, nullptr, nullptr);
        sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
        sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, longest_);
    }
    ConsoleGuard(const ConsoleGuard&) = delete;
    ConsoleGuard& operator=(const ConsoleGuard&) = delete;

    const QString& refused() const { return refused_; }
    bool stopped() const { return stopped_; }
    bool outOfMemory() const { return memory_.reached(); }
    [[noreturn]] void refuse(const QString& reason)
    {
        if (refused_.isEmpty())
            refused_ = reason;
        throw DbError(reason);
    }

private:
    static int authorize(void* self, int action, const char* first, const char* second, const char*, const char*)
    {
        auto* guard = static_cast<ConsoleGuard*>(self);
        QString reason;
        switch (action) {
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            reason = QStringLiteral("数据分析工具不能开始、提交或回滚事务（BEGIN、COMMIT、ROLLBACK、SAVEPOINT、RELEASE），"
                                    "每条语句执行后即已保存。");
            break;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            reason = QStringLiteral("数据分析工具不能附加或分离其他数据库文件（ATTACH、DETACH）。");
            break;
        case SQLITE_PRAGMA:
            reason = pragmaRefusal(QString::fromUtf8(first ? first : ""), second != nullptr);
            break;
        case SQLITE_FUNCTION:
            if (second && QString::fromUtf8(second).compare(QLatin1String("sqlcipher_export"), Qt::CaseInsensitive) == 0)
                reason = QStringLiteral("数据分析工具不能导出整个数据库（sqlcipher_export）。");
            break;
        default:
            break;
        }
        if (reason.isEmpty())
            return SQLITE_OK;
        if (guard->refused_.isEmpty())
            guard->refused_ = reason;
        return SQLITE_DENY;
    }

    static int progress(void* self)
    {
        auto* guard = static_cast<ConsoleGuard*>(self);
        if (!guard->stopped_ && guard->stop_ && guard->stop_())
            guard->stopped_ = true;
        return guard->stopped_ ? 1 : 0;
    }

    sqlite3* handle_;
    const ConsoleStopCheck& stop_;
    int longest_ = 0;
    EngineMemoryCeiling memory_;
    QString refused_;
    bool stopped_ = false;
};

QString displayValue(const QVariant& value)
{
    if (value.isNull())
        return {};
    QString text = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
    if (text.size() > kShownValueLength) {
        text.truncate(kShownValueLength);
        text += QStringLiteral("…");
    }
    return text;
}

// Pads a value with blanks to the column's width plus one (widths in GBK bytes,
// so Chinese text lines up in a fixed-width font).
QString padded(const QString& text, int width)
{
    return text + QString(width - GbkLength(text) + 1, QLatin1Char(' '));
}

QString listing(const QStringList& labels, const QList<QStringList>& rows)
{
    const int columns = int(labels.size());
    QList<int> widths;
    for (int c = 0; c < columns; ++c) {
        int w = GbkLength(labels.at(c));
        for (const QStringList& row : rows)
            w = std::max(w, GbkLength(row.at(c)));
        widths << w;
    }
    QString header;
    for (int c = 0; c < columns; ++c)
        header += padded(labels.at(c), widths.at(c));
    QStringList lines{header, QString(GbkLength(header), QLatin1Char('='))};
    for (const QStringList& row : rows) {
        QString line;
        for (int c = 0; c < columns; ++c)
            line += padded(row.at(c), widths.at(c));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

ConsoleOutcome stoppedOutcome()
{
    return {ConsoleOutcome::Stopped, {}, QStringLiteral("执行已中止。")};
}

ConsoleOutcome listRows(Statement& st, const ConsoleGuard& guard)
{
    const int columns = st.columnCount();
    QStringList labels;
    for (int c = 0; c < columns; ++c)
        labels << st.columnName(c);
    QList<QStringList> rows;
    qint64 more = 0;
    bool interrupted = false;
    try {
        while (st.step()) {
            if (rows.size() >= kConsoleRowLimit) {
                ++more;  // counted, never kept
                continue;
            }
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << displayValue(st.value(c));
            rows << row;
        }
    } catch (const DbError&) {
        if (!guard.stopped())
            throw;
        interrupted = true;
    }
    if (rows.isEmpty())
        return interrupted ? stoppedOutcome() : ConsoleOutcome{ConsoleOutcome::NoRows, {}, QStringLiteral("无符合条件的数据！")};
    ConsoleOutcome outcome{ConsoleOutcome::Rows, listing(labels, rows), {}};
    if (interrupted) {
        outcome.kind = ConsoleOutcome::Stopped;
        outcome.message = QStringLiteral("执行已中止。");
        outcome.text += more > 0 ? QStringLiteral("\n（执行已中止，另有至少 %1 行未显示）").arg(more)
                                 : QStringLiteral("\n（执行已中止，只显示已读出的 %1 行）").arg(rows.size());
    } else if (more > 0) {
        outcome.text += QStringLiteral("\n（另有 %1 行未显示）").arg(more);
    }
    return outcome;
}

// Whether a statement that compiled is the engine's rebuild of the whole file: it
// copies the shop through a temporary attached file and takes the file for itself
// while it runs, which the shop's own compact in system maintenance does safely.
bool isVacuum(Database& db, const QString& statement)
{
    Statement plan = db.prepare(QStringLiteral("EXPLAIN ") + statement);
    while (plan.step()) {
        if (plan.value(1).toString().compare(QLatin1String("Vacuum"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ConsoleOutcome run(Database& db, const QString& statement, ConsoleGuard& guard)
{
    std::optional<Statement> st;
    try {
        st.emplace(db.prepare(statement));
    } catch (const DbError&) {
        if (!guard.refused().isEmpty() || guard.stopped())
            throw;
        // Not a statement: perhaps an expression to evaluate ("1+2"). When that does
        // not compile either, the statement's own error is the one to report.
        std::optional<Statement> expression;
        try {
            expression.emplace(db.prepare(QStringLiteral("select ") + statement));
        } catch (const DbError&) {
            if (!guard.refused().isEmpty() || guard.stopped())
                throw;
        }
        if (!expression || !expression->isReadOnly())
            throw;
        const QVariant value = expression->step() ? expression->value(0) : QVariant();
        return {ConsoleOutcome::Expression, statement + QLatin1Char('=') + displayValue(value), {}};
    }
    if (st->columnCount() > 0 && st->isReadOnly())
        return listRows(*st, guard);
    if (isVacuum(db, statement))
        guard.refuse(QStringLiteral("数据分析工具不能整理数据库文件（VACUUM），请在“系统维护”中使用压缩修复。"));
    st->exec();
    return {ConsoleOutcome::Command, {}, QStringLiteral("操作成功！")};
}

}  // namespace

ConsoleOutcome RunConsoleStatement(Database& db, const QString& statement, const ConsoleStopCheck& stop,
                                   qint64 memoryLimit)
{
    if (statement.isEmpty())
        return {};
    ConsoleGuard guard(db, stop, memoryLimit);
    try {
        return run(db, statement, guard);
    } catch (const DbError& e) {
        if (guard.outOfMemory())
            return {ConsoleOutcome::Error, {},
                    QStringLiteral("内存不足。\n这条语句需要的内存超过了 %1 MB，已中止，没有修改任何数据。")
                        .arg(memoryLimit / (1024 * 1024))};
        if (guard.stopped())
            return {ConsoleOutcome::Stopped, {}, QStringLiteral("执行已中止，没有修改任何数据。")};
        const QString reason = guard.refused().isEmpty() ? e.message() : guard.refused();
        return {ConsoleOutcome::Error, {}, kWrong + QLatin1Char('\n') + reason};
    } catch (const std::bad_alloc&) {
        return {ConsoleOutcome::Error, {}, kWrong + QLatin1Char('\n') + QStringLiteral("结果太大，内存不足。")};
    }
}

}  // namespace zq
