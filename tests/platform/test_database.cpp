// The data layer's connection, statements and nested transactions.
#include "db/database.h"
#include "money/decimal.h"
#include "support/faulty_disk.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QStringList>
#include <QTime>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {
namespace {

// A key mixing Chinese, a space and Latin letters, used for every database in these tests.
const QString kKey = QStringLiteral("测试密码 key");

// Each test starts with a newly created database holding table t; the connection is destroyed
// before its folder is removed.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = Database::create(options());
        db->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, amount REAL)"));
    }

    // By default a connection is not shared and waits up to 10000 ms on a busy file.
    Database::Options options(bool shared = false, int busyMs = 10000) const
    {
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("test.db"));
        o.key = kKey;
        o.shared = shared;
        o.busyTimeoutMs = busyMs;
        return o;
    }

    int count() { return db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }
    // The name is bound as a parameter, never spliced into the SQL.
    void insert(const QString& name) { db->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {name}); }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

// A copy of a database in use, whose journals kept read-only modes (or belong to
// another user): the open names those files and their modes. Run as another user
// than the files' owner, since the administrator may write any file.
TEST_F(DatabaseTest, ReadOnlyJournalsAreNamedWhenTheOpenFails)
{
    insert(QStringLiteral("a"));  // the log holds work while the connection is open
    QTemporaryDir copyDir;
    ASSERT_TRUE(copyDir.isValid());
    const QString copy = copyDir.filePath(QStringLiteral("data.db"));
    // The main file and both journals are copied while the connection is still open, so the copy
    // has live journals.
    for (const char* suffix : {"", "-wal", "-shm"})
        ASSERT_TRUE(QFile::copy(options().path + QString::fromLatin1(suffix), copy + QString::fromLatin1(suffix))) << suffix;
    // The folder and the main file are writable by everyone, so only the two read-only journals
    // can make the open fail.
    ASSERT_EQ(::chmod(QFile::encodeName(copyDir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0666), 0);
    for (const char* suffix : {"-wal", "-shm"})
        ASSERT_EQ(::chmod(QFile::encodeName(copy + QString::fromLatin1(suffix)).constData(), 0444), 0);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The child process changes user, which the test process itself must not do.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Run as root, the child switches group and then user, since after setuid it could no
        // longer change its group; exit code 2 reports a failed switch.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        // The child reports "opened" or the error message, whichever the open gives.
        QByteArray said = "opened";
        try {
            Database::Options o = options();
            o.path = copy;
            Database::open(o);
        } catch (const DbError& e) {
            said = e.message().toUtf8();
        }
        // Exit code 0 only if the whole message went into the pipe; _exit skips the destructors
        // the child inherited from the test.
        const ssize_t written = ::write(pipeEnds[1], said.constData(), size_t(said.size()));
        ::_exit(written == said.size() ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    QByteArray heard;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        heard.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit 0 only shows the report arrived; the checks below decide what it said.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const QString message = QString::fromUtf8(heard);
    EXPECT_TRUE(message.contains(QStringLiteral("数据库文件"))) << message.toStdString();
    // Each journal is named with its mode in ls style after its path.
    EXPECT_TRUE(message.contains(copy + QStringLiteral("-wal（r--r--r--"))) << message.toStdString();
    EXPECT_TRUE(message.contains(copy + QStringLiteral("-shm（r--r--r--"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("原因："))) << message.toStdString();
}

TEST_F(DatabaseTest, OpeningAMissingFileFailsAndCreatesNothing)
{
    Database::Options o = options();
    // A file in a missing folder is refused too.
    o.path = dir.filePath(QStringLiteral("data/missing.db"));
    EXPECT_THROW(Database::open(o), DbError);
    o.path = dir.filePath(QStringLiteral("missing.db"));
    try {
        Database::open(o);
        FAIL() << "a missing file was opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.db")));
    }
    // The failed open left no file behind.
    EXPECT_FALSE(QFileInfo::exists(o.path));
}

TEST_F(DatabaseTest, CreateRefusesAnExistingFile)
{
    // SetUp already created this file.
    EXPECT_THROW(Database::create(options()), DbError);
}

TEST_F(DatabaseTest, WrongKeyAndForeignFileAreRefused)
{
    insert(QStringLiteral("甲"));
    // Closing the fixture's connection before reopening the file with a different key.
    db.reset();
    Database::Options o = options();
    o.key = QStringLiteral("another key");
    try {
        Database::open(o);
        FAIL() << "opened with a wrong key";
    } catch (const DbError& e) {
        // A wrong key gives SQLITE_NOTADB, and the message mentions the password.
        EXPECT_EQ(e.code(), SQLITE_NOTADB);
        EXPECT_TRUE(e.message().contains(QStringLiteral("密码")));
    }
    // The right key still opens it with the data intact.
    db = Database::open(options());
    EXPECT_EQ(count(), 1);

    // A file that is no database at all.
    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' have no database header.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    o = options();
    o.path = junk.fileName();
    EXPECT_THROW(Database::open(o), DbError);
}

TEST_F(DatabaseTest, LockedSharedFileGivesAClearError)
{
    db.reset();
    QTemporaryDir sharedDir;
    // A shared connection with a 50 ms busy timeout, so the refused writer fails quickly.
    Database::Options o = options(true, 50);
    o.path = sharedDir.filePath(QStringLiteral("shared.db"));
    auto holder = Database::create(o);
    holder->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
    auto other = Database::open(o);

    // A writer holding its transaction: reading works, writing is refused with a clear message.
    {
        Transaction t(*holder);
        holder->exec(QStringLiteral("INSERT INTO t (name) VALUES ('x')"));
        // The other connection reads the last committed state, without the holder's insert.
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
        try {
            // Starting a second write transaction waits out the busy timeout and then throws
            // SQLITE_BUSY with this fixed message.
            Transaction t2(*other);
            FAIL() << "a second writer got in";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), SQLITE_BUSY);
            EXPECT_EQ(e.message(), QStringLiteral("数据库文件正被其他程序锁定，请稍后再试。"));
        }
        // The failed begin leaves the other connection with no open transaction.
        EXPECT_EQ(other->transactionDepth(), 0);
        t.commit();
    }
    // An exclusive lock keeps even the opening out.
    holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    holder->exec(QStringLiteral("INSERT INTO t (name) VALUES ('y')"));
    EXPECT_THROW(Database::open(o), DbError);
    EXPECT_THROW(other->scalar(QStringLiteral("SELECT count(*) FROM t")), DbError);
    holder->exec(QStringLiteral("COMMIT"));
    // After the commit both inserted rows are visible.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

TEST_F(DatabaseTest, AStatementWithATailIsRefusedAndNothingRuns)
{
    // Every text starts with a valid INSERT followed by more SQL; the count stays 0, so even the
    // first statement never runs.
    const QStringList refused = {
        QStringLiteral("INSERT INTO t (name) VALUES ('a'); DELETE FROM t"),
        QStringLiteral("INSERT INTO t (name) VALUES ('a'); INSERT INTO t (name) VALUES ('b')"),
        QStringLiteral("INSERT INTO t (name) VALUES ('a');; DROP TABLE t"),
        QStringLiteral("INSERT INTO t (name) VALUES ('a'); garbage here"),
        QStringLiteral("INSERT INTO t (name) VALUES ('a'); SELECT * FROM no_such_table"),
    };
    for (const QString& sql : refused) {
        EXPECT_THROW(db->exec(sql), DbError) << sql.toStdString();
        EXPECT_EQ(count(), 0) << sql.toStdString();
    }
    // The DROP after the double semicolon never ran.
    EXPECT_TRUE(db->tableExists(QStringLiteral("t")));
    // Blanks, semicolons and comments after the one statement are harmless.
    const QStringList accepted = {
        QStringLiteral("INSERT INTO t (name) VALUES ('a');"),
        QStringLiteral("INSERT INTO t (name) VALUES ('a') ;  ; \n"),
        QStringLiteral("INSERT INTO t (name) VALUES ('a'); -- done"),
        QStringLiteral("INSERT INTO t (name) VALUES ('a') /* note */"),
    };
    for (const QString& sql : accepted)
        EXPECT_NO_THROW(db->exec(sql)) << sql.toStdString();
    // Each of the four accepted texts inserted exactly one row.
    EXPECT_EQ(count(), accepted.size());
    EXPECT_THROW(db->prepare(QStringLiteral("  ")), DbError);
    // A missing value for a placeholder is an error, not a NULL.
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {}), DbError);
}

TEST_F(DatabaseTest, BoundValuesRoundTrip)
{
    db->exec(QStringLiteral("CREATE TABLE v (k INTEGER PRIMARY KEY, x)"));
    struct Case {
        const char* what;
        QVariant in;
        QVariant out;  // invalid = NULL expected
        int type;
    };
    // The cases check how each value is stored: a null QString becomes empty text, a typed null
    // becomes NULL, 2^53 + 1 stays an exact integer, a bool becomes 1, dates become ISO text, an
    // invalid date NULL, a blob keeps its zero byte, and money becomes a real.
    const std::vector<Case> cases = {
        {"quotes and Chinese", QStringLiteral("O'Brien \"婚纱\" 租赁；"), QStringLiteral("O'Brien \"婚纱\" 租赁；"),
         SQLITE_TEXT},
        {"empty text is not NULL", QString(""), QString(""), SQLITE_TEXT},
        {"null QString is empty text", QString(), QString(""), SQLITE_TEXT},
        {"NULL", QVariant(), QVariant(), SQLITE_NULL},
        {"typed null", QVariant(QMetaType::fromType<QString>()), QVariant(), SQLITE_NULL},
        {"integer", QVariant(qlonglong(9007199254740993LL)), QVariant(qlonglong(9007199254740993LL)),
         SQLITE_INTEGER},
        {"int", QVariant(-42), QVariant(qlonglong(-42)), SQLITE_INTEGER},
        {"bool", QVariant(true), QVariant(qlonglong(1)), SQLITE_INTEGER},
        {"double", QVariant(1234.56), QVariant(1234.56), SQLITE_FLOAT},
        {"date", QVariant(QDate(2026, 2, 3)), QStringLiteral("2026-02-03"), SQLITE_TEXT},
        {"invalid date is NULL", QVariant(QDate()), QVariant(), SQLITE_NULL},
        {"date-time", QVariant(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6))), QStringLiteral("2026-02-03 04:05:06"),
         SQLITE_TEXT},
        {"blob", QVariant(QByteArray("\0a\xff", 3)), QVariant(QByteArray("\0a\xff", 3)), SQLITE_BLOB},
        {"money", QVariant::fromValue(Decimal::fromString(u"-14.05")), QVariant(-14.05), SQLITE_FLOAT},
    };
    for (const Case& c : cases) {
        db->exec(QStringLiteral("DELETE FROM v"));
        db->exec(QStringLiteral("INSERT INTO v (k, x) VALUES (1, ?)"), {c.in});
        // A named parameter, bound by name below.
        Statement st = db->prepare(QStringLiteral("SELECT x, typeof(x) FROM v WHERE k = :k"));
        st.bind(QStringLiteral(":k"), 1);
        ASSERT_TRUE(st.step()) << c.what;
        // Column names are looked up regardless of case: "X" finds x.
        const QVariant got = st.value(QStringLiteral("X"));
        if (!c.out.isValid()) {
            EXPECT_TRUE(st.isNull(0)) << c.what;
            EXPECT_FALSE(got.isValid()) << c.what;
        } else {
            EXPECT_FALSE(st.isNull(0)) << c.what;
            EXPECT_EQ(got, c.out) << c.what;
            // The type must match as well, so an int -42 comes back as a 64-bit integer.
            EXPECT_EQ(got.typeId(), c.out.typeId()) << c.what;
        }
        const QString typeName = st.value(1).toString();
        // Maps the expected storage class to the name SQLite's typeof returns.
        const char* expected = c.type == SQLITE_TEXT      ? "text"
                               : c.type == SQLITE_NULL    ? "null"
                               : c.type == SQLITE_INTEGER ? "integer"
                               : c.type == SQLITE_FLOAT   ? "real"
                                                          : "blob";
        EXPECT_EQ(typeName.toStdString(), expected) << c.what;
        // Exactly one row matches.
        EXPECT_FALSE(st.step());
    }
    // A value is matched by its bound form, quotes and all.
    db->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {QStringLiteral("a' OR '1'='1")});
    insert(QStringLiteral("b"));
    // The quote-laden text is compared as a whole value: it matches its own row only, not row b.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t WHERE name = ?"), {QStringLiteral("a' OR '1'='1")})
                  .toInt(),
              1);
    // Binding a name the statement does not have throws.
    EXPECT_THROW(db->prepare(QStringLiteral("SELECT ?")).bind(QStringLiteral(":nope"), 1), DbError);
}

TEST_F(DatabaseTest, MoneyBindsAsItsRealAndUnknownTypesAreRefused)
{
    Statement st = db->prepare(QStringLiteral("SELECT ?, typeof(?)"));
    // Money binds as a real, so typeof reports real and the value reads back as the double 2.675.
    st.bind(1, Decimal::fromString(u"2.675")).bind(2, Decimal::fromString(u"2.675"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0), QVariant(2.675));
    EXPECT_EQ(st.value(1).toString(), QStringLiteral("real"));
    // A value the data layer does not know is an error, never some text of it.
    for (const QVariant& odd : {QVariant(QStringList{QStringLiteral("a")}), QVariant(QTime(1, 2)),
                                QVariant::fromValue(QPointF(1, 2))}) {
        EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {odd}), DbError) << odd.typeName();
    }
    // None of the refused values inserted a row.
    EXPECT_EQ(count(), 0);
}

TEST_F(DatabaseTest, InnerRollbackKeepsOuterWork)
{
    {
        Transaction outer(*db);
        insert(QStringLiteral("outer"));
        {
            Transaction inner(*db);
            insert(QStringLiteral("inner"));
            // Each guard adds one level to the connection's depth.
            EXPECT_EQ(db->transactionDepth(), 2);
            inner.rollback();
        }
        insert(QStringLiteral("outer again"));
        outer.commit();
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    // The two outer rows remain; the inner row was undone without touching them.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t WHERE name='inner'")).toInt(), 0);
}

TEST_F(DatabaseTest, OuterRollbackDropsCommittedInnerWork)
{
    {
        Transaction outer(*db);
        insert(QStringLiteral("outer"));
        for (int level = 0; level < 2; ++level) {
            Transaction inner(*db);
            insert(QStringLiteral("inner"));
            {
                Transaction innermost(*db);
                insert(QStringLiteral("innermost"));
                innermost.commit();
            }
            inner.commit();
        }
        // Two passes of inner and innermost add 4 rows to the outer one: 5.
        EXPECT_EQ(count(), 5);
        // no commit: the guard rolls everything back
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(count(), 0);
}

TEST_F(DatabaseTest, AnExceptionInsideATransactionRollsBack)
{
    try {
        Transaction t(*db);
        insert(QStringLiteral("gone"));
        {
            Transaction inner(*db);
            insert(QStringLiteral("gone too"));
            // The first insert with id 1 succeeds; the second breaks the primary key and throws
            // out of both guards.
            db->exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'dup')"));
            db->exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'dup')"));  // throws
            inner.commit();
        }
        t.commit();
        FAIL() << "the duplicate key was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
    }
    // Unwinding rolled back both levels, so neither row is left.
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(count(), 0);
    // The connection is usable again afterwards.
    Transaction t(*db);
    insert(QStringLiteral("after"));
    t.commit();
    EXPECT_EQ(count(), 1);
}

TEST_F(DatabaseTest, CommitTwiceAndEndedGuards)
{
    Transaction t(*db);
    t.commit();
    // A guard that has ended refuses a second commit; its rollback does nothing.
    EXPECT_THROW(t.commit(), DbError);
    t.rollback();  // harmless
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(DatabaseTest, AfterCommitRunsOnlyAfterTheOutermostCommit)
{
    QStringList log;
    // Outside a transaction the callback runs at once.
    db->afterCommit([&] { log << QStringLiteral("now"); });
    EXPECT_EQ(log, QStringList{QStringLiteral("now")});
    log.clear();
    {
        Transaction outer(*db);
        db->afterCommit([&] { log << QStringLiteral("outer"); });
        {
            Transaction inner(*db);
            db->afterCommit([&] { log << QStringLiteral("inner"); });
            inner.commit();
        }
        {
            Transaction dropped(*db);
            db->afterCommit([&] { log << QStringLiteral("dropped"); });
            dropped.rollback();
        }
        EXPECT_TRUE(log.isEmpty());
        outer.commit();
    }
    // Queued callbacks run only at the outermost commit, in the order they were added; those of
    // the rolled-back inner transaction are dropped.
    EXPECT_EQ(log, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
    log.clear();
    {
        Transaction outer(*db);
        {
            Transaction inner(*db);
            db->afterCommit([&] { log << QStringLiteral("inner"); });
            inner.commit();
        }
        // Rolling back the outer transaction drops the callbacks its committed inner one had
        // queued.
        outer.rollback();
    }
    {
        Transaction outer(*db);
        // A guard destroyed without commit also drops its callbacks.
        db->afterCommit([&] { log << QStringLiteral("never"); });
    }
    EXPECT_TRUE(log.isEmpty());
    // Nothing is left queued for a later transaction.
    Transaction later(*db);
    later.commit();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DatabaseTest, AfterRollbackRunsWhenTheWorkIsUndone)
{
    QStringList log;
    db->afterRollback([&] { log << QStringLiteral("no transaction"); });
    {
        Transaction outer(*db);
        {
            Transaction inner(*db);
            db->afterRollback([&] { log << QStringLiteral("inner"); });
            inner.commit();
        }
        // A callback added with no transaction open did not run; a committed inner transaction's
        // callback waits for the outer result.
        EXPECT_TRUE(log.isEmpty());
        {
            Transaction inner(*db);
            db->afterRollback([&] { log << QStringLiteral("inner 2"); });
            inner.rollback();
            // Rolling back an inner transaction runs its own callback at once.
            EXPECT_EQ(log, QStringList{QStringLiteral("inner 2")});
        }
    }
    // The outer guard ends without commit, so the committed inner transaction's callback runs
    // then; the one added outside any transaction never ran.
    EXPECT_EQ(log, (QStringList{QStringLiteral("inner 2"), QStringLiteral("inner")}));
    log.clear();
    Transaction t(*db);
    db->afterRollback([&] { log << QStringLiteral("committed"); });
    t.commit();
    // A commit drops the rollback callbacks.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DatabaseTest, AnAfterCommitFailureStillRunsTheOthers)
{
    int ran = 0;
    {
        Transaction t(*db);
        insert(QStringLiteral("kept"));
        db->afterCommit([] { throw DbError(QStringLiteral("boom")); });
        db->afterCommit([&] { ++ran; });
        // The commit itself succeeds; the throwing callback does not stop the later one, and its
        // error reaches the caller after they all ran.
        EXPECT_THROW(t.commit(), DbError);
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(DatabaseTest, TablesAndColumnsAreLookedUpSafely)
{
    // The table name holds a doubled quote inside a quoted identifier, and a column name holds a
    // space.
    db->exec(QStringLiteral("CREATE TABLE \"we\"\"ird\" (\"a b\" TEXT, c INTEGER)"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("T")));
    EXPECT_TRUE(db->tableExists(QStringLiteral("we\"ird")));
    // A name containing SQL is looked up only as a name, so it is simply not found.
    EXPECT_FALSE(db->tableExists(QStringLiteral("t; DROP TABLE t")));
    EXPECT_EQ(db->columnNames(QStringLiteral("WE\"IRD")), (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
    // An unknown table gives an empty list, not an error.
    EXPECT_TRUE(db->columnNames(QStringLiteral("nope")).isEmpty());
    // quoteIdentifier doubles each quote and wraps the name in quotes.
    EXPECT_EQ(Database::quoteIdentifier(QStringLiteral("we\"ird")), QStringLiteral("\"we\"\"ird\""));
}

// A full disk says which disk is full: the folder of the database file, whether a
// change outside a transaction or a transaction's commit found no room.
TEST_F(DatabaseTest, AFullDiskNamesTheDatabasesFolder)
{
    // Made before the open, so the new connection writes through it.
    FaultyDisk disk;
    auto onDisk = Database::open(options());  // writes through the failing disk
    // One write runs on its own and one inside a transaction, so the error is reached both by a
    // plain statement and by a commit.
    const std::function<void()> writes[] = {
        [&onDisk] { onDisk->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {QStringLiteral("满")}); },
        [&onDisk] {
            Transaction tx(*onDisk);
            onDisk->exec(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {QStringLiteral("满")});
            tx.commit();
        },
    };
    for (const auto& write : writes) {
        // From here on, writes through the disk fail with SQLITE_FULL, until fail(0) turns that
        // off.
        disk.fail(SQLITE_FULL);
        try {
            write();
            ADD_FAILURE() << "the write went through";
        } catch (const DbError& e) {
            // The message says the disk is full and names the absolute folder of the database
            // file.
            EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘已满"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(options().path).absolutePath())) << e.message().toStdString();
        }
        disk.fail(0);
    }
    // Read through the fixture's own connection: neither write reached the file.
    EXPECT_EQ(count(), 0);
}

}  // namespace
}  // namespace zq::test
