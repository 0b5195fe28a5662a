#pragma once
// Thin wrapper over SQLCipher's C API: one connection, prepared statements with
// bound values, and nested transactions through SAVEPOINTs.
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zq {

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int code = 0);
    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return code_; }

private:
    int code_;
};

class Database;

// A statement with its bound values (typed text is never spliced into SQL).
struct BoundStatement {
    QString sql;
    QVariantList params;
};
class Decimal;

// A prepared statement. Values are always bound, never spliced into the text.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQLite. A value binds as its kind:
    // null, whole numbers, doubles, Decimal (as the nearest REAL), texts, bytes,
    // dates ("yyyy-MM-dd") and date-times ("yyyy-MM-dd HH:mm:ss"). A value of any
    // other type throws DbError rather than being stored as some text.
    Statement& bind(int index, const QVariant& value);
    Statement& bind(int index, const Decimal& value);
    // Whole numbers convert to both of the above; they bind as whole numbers.
    template <std::integral T>
    Statement& bind(int index, T value)
    {
        return bind(index, QVariant(static_cast<qlonglong>(value)));
    }
    Statement& bind(const QString& name, const QVariant& value);  // ":name"
    Statement& bindAll(const QVariantList& values);

    // Advances to the next row; false when done. Throws DbError on failure.
    bool step();
    // Runs a statement that returns no rows; returns the changed row count.
    int exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const;  // case-blind; -1 when absent
    QVariant value(int column) const;            // NULL as a null QVariant
    QVariant value(const QString& name) const;
    bool isNull(int column) const;
    // The raw cell, for loops over very many rows that must not make a QVariant of
    // every value: its kind, a text's UTF-8 bytes (valid until the next step), a REAL.
    enum class ValueType { Null, Integer, Real, Text, Blob };
    ValueType type(int column) const;
    QByteArrayView textBytes(int column) const;
    double realValue(int column) const;
    qint64 integerValue(int column) const;
    // Declared type of a result column that comes straight from a table column ("" otherwise).
    QString declaredType(int column) const;
    // True when the statement cannot write to the database.
    bool isReadOnly() const;

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt);
    Database* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    struct Options {
        QString path;
        QString key;
        bool shared = false;        // a path on another machine: rollback journal, busy time-out
        int busyTimeoutMs = 10000;
    };

    // Opens an existing file read-write; never creates one. Throws DbError.
    static std::unique_ptr<Database> open(const Options& options);
    // Makes a new, empty, encrypted file; fails when the file already exists.
    static std::unique_ptr<Database> create(const Options& options);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // One statement per call: a non-empty tail after it is an error.
    Statement prepare(const QString& sql);
    int exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a trusted script of several statements (the shipped schema).
    void execScript(const QString& sql);

    qint64 lastInsertRowId() const;
    int changes() const;
    QString path() const { return options_.path; }
    const Options& options() const { return options_; }
    sqlite3* handle() const { return db_; }
    QString lastErrorMessage() const;

    // Nesting depth of open transactions (0 = none).
    int transactionDepth() const { return depth_; }
    // Runs fn after the outermost transaction commits (at once when none is open);
    // dropped when it rolls back.
    void afterCommit(std::function<void()> fn);
    // Runs fn when the transaction open now (or one enclosing it) rolls back; dropped
    // when the outermost one commits. Ignored when no transaction is open.
    void afterRollback(std::function<void()> fn);

    // The file the connection has open is no longer the one its path names (renamed
    // over by a restore, or removed). Every statement that starts a read (outside a
    // transaction, or the first inside one) looks at this after its first step and
    // fails with "数据库文件已被替换…请重新启动程序。" rather than show the old file.
    bool fileReplaced();

    bool tableExists(const QString& table);
    QStringList columnNames(const QString& table);
    // An identifier as SQL text in double quotes ("a""b").
    static QString quoteIdentifier(const QString& name);

private:
    friend class Transaction;
    friend class Statement;
    explicit Database(sqlite3* db, Options options);
    // The sync level by which a commit the program reports done survives a power cut.
    void keepCommitsThroughPowerLoss();
    void begin();
    void commit();
    void rollback();
    // After a statement's first step: fails when it read a file that is no longer the
    // shop's (see fileReplaced); `wasOutside`: no transaction was open before the step.
    void checkFileAfterStep(sqlite3_stmt* stmt, bool wasOutside);

    sqlite3* db_ = nullptr;
    Options options_;
    int depth_ = 0;
    // The engine ended the whole transaction itself (disk full, I/O error) while a
    // savepoint was open: nothing more may be committed until the outermost guard ends.
    bool broken_ = false;
    // A transaction was begun and no statement inside it has looked at the file yet.
    bool readUnchecked_ = false;
    std::vector<std::pair<int, std::function<void()>>> afterCommit_;    // (depth, action)
    std::vector<std::pair<int, std::function<void()>>> afterRollback_;  // (depth, action)
};

// RAII transaction: rolls back unless commit() was called. Nested guards use SAVEPOINTs.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    void rollback();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool open_ = true;
};

// A money, quantity or points value read from a row, as Decimal::fromVariant
// reads it; a value that is no number (a text written through the SQL console) or
// out of range is a DbError that names the column, so the action it belongs to
// rolls back and tells the operator why.
Decimal MoneyValue(const QVariant& value, const QString& column);

// The failure of a call made on a connection's handle directly (the online backup),
// in the shop's words as every other failure of this layer; `db` may be null when
// the result code alone says what failed.
DbError EngineError(sqlite3* db, int rc);

}  // namespace zq
