#include "db/database.h"
#include "db/value_kinds.h"

#include "money/decimal.h"
#include "shell/owner_files.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <QFile>

#include <algorithm>
#include <exception>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {

DbError::DbError(const QString& message, int code) : std::runtime_error(message.toStdString()), code_(code) {}

namespace {

// A fault that a SQL function (sqlcipher_export) passed on as a plain error keeps
// only the engine's words: the fault they name.
int faultNamedIn(const QString& engine)
{
    for (int code : {SQLITE_FULL, SQLITE_IOERR, SQLITE_BUSY, SQLITE_LOCKED, SQLITE_READONLY, SQLITE_CORRUPT,
                     SQLITE_NOTADB, SQLITE_NOMEM, SQLITE_TOOBIG, SQLITE_CANTOPEN}) {
        if (engine.contains(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive))
            return code;
    }
    return SQLITE_ERROR;
}

// The shop's words for each kind of engine result (the primary code).
struct FaultText {
    int code;
    const char* text;
};
constexpr FaultText kFaultTexts[] = {
    {SQLITE_NOTADB, "数据库文件无法打开：文件不是本系统的数据库，或数据库密码不正确。"},
    {SQLITE_BUSY, "数据库文件正被其他程序锁定，请稍后再试。"},
    {SQLITE_LOCKED, "数据库文件正被其他程序锁定，请稍后再试。"},
    {SQLITE_CANTOPEN, "数据库文件无法打开。"},
    {SQLITE_READONLY, "数据库文件只读，无法写入。"},
    {SQLITE_IOERR, "读写数据库文件时磁盘出错（磁盘故障、已拔出或网络中断），本次操作没有完成。"},
    {SQLITE_CORRUPT, "数据库文件已损坏。"},
    {SQLITE_NOMEM, "内存不足，数据库操作没有完成。"},
    {SQLITE_TOOBIG, "数据太大，超出了数据库允许的长度。"},
    {SQLITE_CONSTRAINT, "数据不符合数据库的约束，无法保存。"},
    {SQLITE_ERROR, "SQL 语句执行出错。"},
};

// The file was renamed over (a restore made by another installation that shares
// it): this connection still holds the old file, which is gone. Only a new start
// opens the shop's file again, as every window may hold rows of the old one.
QString replacedFileText(bool writing)
{
    return QStringLiteral("数据库文件已被替换（可能是另一台电脑恢复了账套），%1。请重新启动程序。")
        .arg(writing ? QStringLiteral("本次修改没有保存") : QStringLiteral("本次读取没有完成"));
}

bool movedError(sqlite3* db, int rc)
{
    return db && (rc & 0xff) == SQLITE_READONLY && sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED;
}

// The engine compares the file it holds with what the path names now (a stat of the
// path against the file's inode). A database in memory cannot tell.
enum class FileMoved { No, Yes, CannotTell };
FileMoved fileMoved(sqlite3* db)
{
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return FileMoved::CannotTell;
    return moved ? FileMoved::Yes : FileMoved::No;
}

// The disk is full: which one, by the folder of the database file.
QString fullDiskText(sqlite3* db)
{
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!file || !*file)
        return QStringLiteral("磁盘已满，无法写入数据库。");
    return QStringLiteral("磁盘已满，无法写入数据库：数据库文件夹 %1 所在的磁盘没有剩余空间。")
        .arg(QFileInfo(QString::fromUtf8(file)).absolutePath());
}

// The shop's words for an engine error, whoever shows it: a Chinese text, then the
// engine's own words after "原因：" where they say more than the fault's name.
QString errorText(sqlite3* db, int rc)
{
    if (movedError(db, rc))
        return replacedFileText(true);
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    int code = rc & 0xff;
    if (code == SQLITE_ERROR)
        code = faultNamedIn(engine);
    QString text = QStringLiteral("数据库操作失败。");
    for (const FaultText& fault : kFaultTexts) {
        if (fault.code == code)
            text = QString::fromUtf8(fault.text);
    }
    if (code == SQLITE_FULL)
        text = fullDiskText(db);
    if (engine.isEmpty() || engine.compare(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive) == 0)
        return text;
    return text + QStringLiteral("原因：") + engine;
}

// "rw-r--r--" for a file's mode bits.
QString modeText(mode_t mode)
{
    QString text;
    const char letters[] = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QString ownerName(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// Why a database that is there cannot be opened for writing, when the reason lies
// beside it: its journals left by another user or copied with read-only modes, or a
// folder in which the journals cannot be made. Empty when nothing of that is found.
QString unwritableNeighbours(const QString& path)
{
    QStringList named;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString file = path + QString::fromLatin1(suffix);
        const QByteArray name = QFile::encodeName(file);
        struct stat info {};
        if (::stat(name.constData(), &info) != 0 || ::access(name.constData(), R_OK | W_OK) == 0)
            continue;
        named << QStringLiteral("%1（%2，属主 %3）").arg(file, modeText(info.st_mode), ownerName(info.st_uid));
    }
    if (!named.isEmpty())
        return QStringLiteral("原因：本程序不能读写文件 %1。请把它们改为本用户可读写，或在没有其他程序使用账套时删除它们。")
            .arg(named.join(QStringLiteral("、")));
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(folderName.constData(), &info) == 0 && ::access(folderName.constData(), W_OK) != 0)
        return QStringLiteral("原因：文件夹 %1（%2，属主 %3）不可写，数据库的日志文件无法建立。")
            .arg(folder, modeText(info.st_mode), ownerName(info.st_uid));
    return {};
}

// "<text>：<path>": a text that ends its sentence gives up the full stop to the colon.
QString namingFile(QString text, const QString& path)
{
    while (text.endsWith(QStringLiteral("。")))
        text.chop(1);
    return text + QStringLiteral("：") + path;
}

// An open that failed: the engine's reason, the file, and what lies beside it.
DbError openFailure(const QString& text, const QString& path, int code)
{
    const QString neighbours = unwritableNeighbours(path);
    return DbError(namingFile(text, path) + (neighbours.isEmpty() ? QString() : QLatin1Char('\n') + neighbours), code);
}

// Binds UTF-8 text; an empty text stays an empty text (a null pointer would bind NULL).
int bindText(sqlite3_stmt* stmt, int index, const QByteArray& text)
{
    static const char empty[] = "";
    return sqlite3_bind_text(stmt, index, text.isEmpty() ? empty : text.constData(), text.size(), SQLITE_TRANSIENT);
}

// Runs queued actions; every one runs even when an earlier one throws, and the first
// failure is passed on afterwards.
void runAll(std::vector<std::pair<int, std::function<void()>>>& actions)
{
    auto pending = std::move(actions);
    actions.clear();
    std::exception_ptr first;
    for (auto& entry : pending) {
        try {
            entry.second();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

[[noreturn]] void fail(sqlite3* db, int rc, const QString& context = {})
{
    QString text = errorText(db, rc);
    if (!context.isEmpty())
        text += QStringLiteral(" (") + context + QStringLiteral(")");
    throw DbError(text, movedError(db, rc) ? SQLITE_READONLY_DBMOVED : rc);
}

sqlite3* openHandle(const Database::Options& options, int flags)
{
    sqlite3* db = nullptr;
    const QByteArray path = options.path.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString text = errorText(db, rc);
        sqlite3_close(db);
        throw openFailure(text, options.path, rc);
    }
    const QByteArray key = options.key.toUtf8();
    rc = sqlite3_key(db, key.constData(), key.size());
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw DbError(QStringLiteral("数据库密码设置失败。"), rc);
    }
    sqlite3_busy_timeout(db, options.shared ? options.busyTimeoutMs : 2000);
    return db;
}

}  // namespace

// ---------------------------------------------------------------- Statement

Statement::Statement(Database* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_)
{
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (IsIntegerValue(value)) {
        rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt_, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            // An invalid date is no date: NULL, never an empty text.
            const QDate date = value.toDate();
            rc = date.isValid() ? bindText(stmt_, index, StoredDate(date).toUtf8())
                                : sqlite3_bind_null(stmt_, index);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime time = value.toDateTime();
            rc = time.isValid()
                     ? bindText(stmt_, index, time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8())
                     : sqlite3_bind_null(stmt_, index);
            break;
        }
        case QMetaType::QString:
        case QMetaType::QChar:
            rc = bindText(stmt_, index, value.toString().toUtf8());
            break;
        default:
            if (value.typeId() == qMetaTypeId<Decimal>())
                return bind(index, value.value<Decimal>());
            throw DbError(QStringLiteral("SQL 参数 %1 的类型（%2）不能存入数据库").arg(index).arg(
                QString::fromLatin1(value.typeName())));
        }
    }
    if (rc != SQLITE_OK)
        fail(db_->handle(), rc, QStringLiteral("bind %1").arg(index));
    return *this;
}

Statement& Statement::bind(int index, const Decimal& value)
{
    const int rc = sqlite3_bind_double(stmt_, index, value.toDouble());
    if (rc != SQLITE_OK)
        fail(db_->handle(), rc, QStringLiteral("bind %1").arg(index));
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    const int index = sqlite3_bind_parameter_index(stmt_, name.toUtf8().constData());
    if (index == 0)
        throw DbError(QStringLiteral("SQL 参数不存在：") + name);
    return bind(index, value);
}

Statement& Statement::bindAll(const QVariantList& values)
{
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (values.size() != expected)
        throw DbError(QStringLiteral("SQL 参数个数不符：需要 %1 个，给了 %2 个").arg(expected).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step()
{
    sqlite3* handle = db_->handle();
    const bool outside = sqlite3_get_autocommit(handle) != 0;
    // A statement outside a transaction, or the first one inside one, starts a read of
    // the file: the moment to look whether it is still the shop's (once, not per row).
    const bool startsRead = !sqlite3_stmt_busy(stmt_) && (outside || db_->readUnchecked_);
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(stmt_);
        fail(handle, rc);
    }
    if (startsRead)
        db_->checkFileAfterStep(stmt_, outside);
    return rc == SQLITE_ROW;
}

int Statement::exec()
{
    while (step()) {
    }
    return sqlite3_changes(db_->handle());
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

int Statement::columnIndex(const QString& name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                          sqlite3_column_bytes(stmt_, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                   sqlite3_column_bytes(stmt_, column)));
    default:
        return QVariant();
    }
}

QVariant Statement::value(const QString& name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("字段不存在：") + name);
    return value(index);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Statement::ValueType Statement::type(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return ValueType::Integer;
    case SQLITE_FLOAT:
        return ValueType::Real;
    case SQLITE_TEXT:
        return ValueType::Text;
    case SQLITE_BLOB:
        return ValueType::Blob;
    default:
        return ValueType::Null;
    }
}

QByteArrayView Statement::textBytes(int column) const
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_, column) : 0);
}

double Statement::realValue(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

qint64 Statement::integerValue(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::declaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(stmt_, column));
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(stmt_) != 0;
}

// ---------------------------------------------------------------- Database

Database::Database(sqlite3* db, Options options) : db_(db), options_(std::move(options)) {}

Database::~Database()
{
    sqlite3_close_v2(db_);
}

std::unique_ptr<Database> Database::open(const Options& options)
{
    if (!QFileInfo::exists(options.path))
        throw DbError(QStringLiteral("数据库文件不存在：") + options.path, SQLITE_CANTOPEN);
    // An empty file (a copy broken off, a full disk) would quietly become a new, empty database.
    if (QFileInfo(options.path).isFile() && QFileInfo(options.path).size() == 0)
        throw DbError(namingFile(errorText(nullptr, SQLITE_NOTADB), options.path), SQLITE_NOTADB);
    sqlite3* handle = openHandle(options, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    std::unique_ptr<Database> db(new Database(handle, options));
    // Reading the schema is the first moment the key is tried.
    try {
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        const QString mode = options.shared ? QStringLiteral("DELETE") : QStringLiteral("WAL");
        db->scalar(QStringLiteral("PRAGMA journal_mode=") + mode);
        db->keepCommitsThroughPowerLoss();
    } catch (const DbError& e) {
        throw openFailure(e.message(), options.path, e.code());
    }
    return db;
}

std::unique_ptr<Database> Database::create(const Options& options)
{
    if (QFileInfo::exists(options.path))
        throw DbError(QStringLiteral("数据库文件已存在：") + options.path, SQLITE_CANTOPEN);
    sqlite3* handle = openHandle(options, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    std::unique_ptr<Database> db(new Database(handle, options));
    // Every database this program makes (the shop's, its backups) is its owner's alone;
    // the journals the engine makes beside it take the file's permissions.
    RestrictToOwner(options.path);
    db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!options.shared)
        db->scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
    db->keepCommitsThroughPowerLoss();
    return db;
}

void Database::keepCommitsThroughPowerLoss()
{
    // With the rollback journal a commit is the journal's removal, and a removal is on
    // the disk only once the folder is: EXTRA syncs the folder after it, else a power
    // cut brings the journal back and the next open rolls the confirmed work back.
    // With the log (WAL) FULL syncs the log at every commit, and the folder of a new
    // log file at its first sync.
    exec(options_.shared ? QStringLiteral("PRAGMA synchronous=EXTRA") : QStringLiteral("PRAGMA synchronous=FULL"));
}

Statement Database::prepare(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), text.size(), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(db_, rc);
    if (!stmt)
        throw DbError(QStringLiteral("SQL 语句为空。"));
    // Blanks, comments and lone ";" may follow; anything else is a second statement
    // (even one the engine cannot compile), and nothing of it is run.
    const char* end = text.constData() + text.size();
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        const int nrc = sqlite3_prepare_v2(db_, tail, int(end - tail), &next, &nextTail);
        sqlite3_finalize(next);
        if (nrc != SQLITE_OK || next) {
            sqlite3_finalize(stmt);
            throw DbError(QStringLiteral("一次只能执行一条 SQL 语句。"));
        }
        if (!nextTail || nextTail <= tail)
            break;
        tail = nextTail;
    }
    return Statement(this, stmt);
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.exec();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    if (!st.step())
        return QVariant();
    return st.value(0);
}

void Database::execScript(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        sqlite3_free(error);
        const QString text = errorText(db_, rc);
        throw DbError(text, rc);
    }
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const
{
    return sqlite3_changes(db_);
}

QString Database::lastErrorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

void Database::afterCommit(std::function<void()> fn)
{
    if (depth_ == 0)
        fn();
    else
        afterCommit_.emplace_back(depth_, std::move(fn));
}

void Database::afterRollback(std::function<void()> fn)
{
    if (depth_ > 0)
        afterRollback_.emplace_back(depth_, std::move(fn));
}

QString Database::quoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void Database::checkFileAfterStep(sqlite3_stmt* stmt, bool wasOutside)
{
    const bool outside = sqlite3_get_autocommit(db_) != 0;
    if (wasOutside != outside) {
        // BEGIN takes no lock yet: the first statement inside looks. COMMIT or
        // ROLLBACK ends the transaction: the next statement looks.
        readUnchecked_ = !outside;
        return;
    }
    readUnchecked_ = false;
    // Checked after the step: the statement holds its lock on the file now, so a
    // rename that came while it waited for the lock is seen too.
    if (fileMoved(db_) != FileMoved::Yes)
        return;
    const bool writing = sqlite3_stmt_readonly(stmt) == 0;
    sqlite3_reset(stmt);
    throw DbError(replacedFileText(writing), SQLITE_READONLY_DBMOVED);
}

bool Database::fileReplaced()
{
    // Cannot tell: not a connection to hand on.
    return fileMoved(db_) != FileMoved::No;
}

bool Database::tableExists(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList Database::columnNames(const QString& table)
{
    QStringList names;
    // The table name cannot be bound; it must name an existing table first.
    if (!tableExists(table))
        return names;
    Statement st = prepare(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')'));
    while (st.step())
        names << st.value(1).toString();
    return names;
}

void Database::begin()
{
    if (broken_)
        throw DbError(QStringLiteral("事务已被数据库中止，请重试。"));
    if (depth_ == 0)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        exec(QStringLiteral("SAVEPOINT zq_%1").arg(depth_));
    ++depth_;
}

void Database::commit()
{
    if (depth_ <= 0)
        throw DbError(QStringLiteral("没有打开的事务。"));
    // The engine may have rolled everything back on its own (disk full, I/O error):
    // committing now would report success for work that is gone.
    if (broken_ || sqlite3_get_autocommit(db_)) {
        broken_ = true;
        throw DbError(QStringLiteral("事务已被数据库中止，请重试。"));
    }
    if (depth_ == 1) {
        exec(QStringLiteral("COMMIT"));  // a failure leaves the transaction open for rollback()
        depth_ = 0;
        afterRollback_.clear();
        runAll(afterCommit_);
    } else {
        exec(QStringLiteral("RELEASE zq_%1").arg(depth_ - 1));
        --depth_;
        // What the released savepoint registered now belongs to its parent.
        for (auto& entry : afterCommit_)
            entry.first = std::min(entry.first, depth_);
        for (auto& entry : afterRollback_)
            entry.first = std::min(entry.first, depth_);
    }
}

void Database::rollback()
{
    if (depth_ <= 0)
        return;
    std::vector<std::pair<int, std::function<void()>>> undone;
    if (depth_ == 1) {
        // A failed statement may already have ended the transaction.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
        broken_ = false;
        afterCommit_.clear();
        undone = std::move(afterRollback_);
        afterRollback_.clear();
    } else {
        if (sqlite3_get_autocommit(db_)) {
            broken_ = true;  // the savepoints are gone with the whole transaction
        } else {
            const QByteArray name = QStringLiteral("zq_%1").arg(depth_ - 1).toUtf8();
            sqlite3_exec(db_, ("ROLLBACK TO " + name).constData(), nullptr, nullptr, nullptr);
            sqlite3_exec(db_, ("RELEASE " + name).constData(), nullptr, nullptr, nullptr);
        }
        --depth_;
        // Actions registered inside the rolled-back savepoint never happen.
        std::erase_if(afterCommit_, [this](const auto& entry) { return entry.first > depth_; });
        for (auto it = afterRollback_.begin(); it != afterRollback_.end();) {
            if (it->first > depth_) {
                undone.push_back(std::move(*it));
                it = afterRollback_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Rollback runs from destructors: the actions must not throw out of it.
    for (auto& entry : undone) {
        try {
            entry.second();
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db)
{
    db_.begin();
}

Transaction::~Transaction()
{
    if (open_)
        db_.rollback();
}

void Transaction::commit()
{
    if (!open_)
        throw DbError(QStringLiteral("事务已结束。"));
    const int depth = db_.transactionDepth();
    open_ = false;
    try {
        db_.commit();
    } catch (...) {
        // A commit that failed (busy, disk full) must not leave the transaction open;
        // a failure of an after-commit action comes when the level is already gone.
        if (db_.transactionDepth() == depth)
            db_.rollback();
        throw;
    }
}

void Transaction::rollback()
{
    if (open_) {
        open_ = false;
        db_.rollback();
    }
}

Decimal MoneyValue(const QVariant& value, const QString& column)
{
    try {
        return Decimal::fromVariant(value);
    } catch (const std::exception&) {
        throw DbError(QStringLiteral("字段 %1 的值“%2”不是有效的数字。").arg(column, value.toString().left(40)));
    }
}

DbError EngineError(sqlite3* db, int rc)
{
    return DbError(errorText(db, rc), rc);
}

}  // namespace zq
