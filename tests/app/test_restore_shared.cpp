// A restore of a shared file beside another till that is saving: the restore waits
// for the save or refuses, never plays the other till's journal of the old file into
// the restored shop, and the other till's later saves are refused.
#include "backup.h"
#include "db/database.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {

namespace {

// What a restored shop is compared by: its rows, sums of its blobs, its check.
QStringList fingerprint(Database& db)
{
    QStringList out;
    for (const char* sql : {"PRAGMA integrity_check", "SELECT group_concat(txt, '|') FROM notes",
                            "SELECT count(*) FROM filler", "SELECT sum(length(b)) FROM filler",
                            "SELECT hex(b) FROM filler WHERE id = 7"})
        out << db.scalar(QString::fromLatin1(sql)).toString();
    return out;
}

bool journalCouldBePlayedBack(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    return !head.isEmpty() && head[0] != '\0';
}

}  // namespace

class RestoreSharedTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QDir().mkpath(home->file(QStringLiteral("backup")));
        // The shop's file as tills that share it open it: a rollback journal beside it.
        options = database().options();
        dm().closeDatabase();
        options.shared = true;
        options.busyTimeoutMs = 300;
        dm().setDatabase(Database::open(options));
        database().exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, txt TEXT)"));
        database().exec(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, b BLOB)"));
        database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('备份时')"));
        database().exec(QStringLiteral("INSERT INTO filler (b) SELECT randomblob(900) FROM "
                                       "(WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
                                       "SELECT x FROM n)"));
        backup = home->file(QStringLiteral("backup/shared.bak"));
        BackupDatabaseTo(database(), backup);
        backedUp = fingerprint(*openBackup());
        // Later work of this till: every page of the file changes.
        database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('之后')"));
        database().exec(QStringLiteral("UPDATE filler SET b = randomblob(900)"));
    }
    std::unique_ptr<Database> openBackup()
    {
        Database::Options o = options;
        o.path = backup;
        return Database::open(o);
    }
    // Another till inside a save: a write transaction larger than its page cache, so that
    // the engine has written its journal (the old file's pages) beside the file.
    std::unique_ptr<Database> tillInsideASave()
    {
        Database::Options o = options;
        o.busyTimeoutMs = 10000;
        auto till = Database::open(o);
        till->exec(QStringLiteral("PRAGMA cache_size = 4"));
        till->exec(QStringLiteral("PRAGMA synchronous = OFF"));  // its journal is written, not waited for
        till->exec(QStringLiteral("BEGIN IMMEDIATE"));
        till->exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('另一台电脑')"));
        till->exec(QStringLiteral("UPDATE filler SET b = randomblob(900) WHERE id % 2 = 0"));
        return till;
    }
    QString journal() const { return options.path + QStringLiteral("-journal"); }

    Database::Options options;
    QString backup;
    QStringList backedUp;
};

// The other till keeps its save open past the restore's busy time-out: the restore
// refuses in Chinese and changes nothing; the save goes through. Once it is done, the
// restore goes through, and the shop equals the backup.
TEST_F(RestoreSharedTest, ARestoreRefusesWhileAnotherTillsSaveHoldsTheFile)
{
    auto till = tillInsideASave();
    ASSERT_TRUE(journalCouldBePlayedBack(journal()));

    bool done = false;
    try {
        RestoreDatabaseFrom(backup);
        done = true;
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("另一台电脑正在保存数据"))) << e.message().toStdString();
        EXPECT_TRUE(hasChinese(e.message()));
    }
    if (done) {
        EXPECT_EQ(fingerprint(database()), backedUp) << "the restore said done";
    }
    EXPECT_FALSE(done);
    EXPECT_TRUE(QFileInfo::exists(journal()));  // the other till's journal stays where it is

    till->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(txt, '|') FROM notes")).toString(),
              QStringLiteral("备份时|之后|另一台电脑"));

    RestoreDatabaseFrom(backup);
    EXPECT_EQ(fingerprint(database()), backedUp);
    // The other till still holds the replaced file: its next save is refused, not lost.
    try {
        till->exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('替换之后')"));
        ADD_FAILURE() << "a save into the replaced file went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("已被替换"))) << e.message().toStdString();
    }
    EXPECT_EQ(fingerprint(database()), backedUp);
}

// The other till ends its save while the restore waits for the lock: the restore then
// goes through, and the shop equals the backup (the save, done before the restore held
// the file, is part of what the restore replaced).
TEST_F(RestoreSharedTest, ARestoreWaitsForAnotherTillsSaveThenReplacesTheShopWhole)
{
    dm().closeDatabase();
    options.busyTimeoutMs = 20000;
    dm().setDatabase(Database::open(options));
    auto till = tillInsideASave();
    ASSERT_TRUE(journalCouldBePlayedBack(journal()));

    QString saveFailure;
    std::thread saving([&till, &saveFailure] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        try {
            till->exec(QStringLiteral("COMMIT"));
        } catch (const DbError& e) {
            saveFailure = e.message();
        }
    });
    try {
        RestoreDatabaseFrom(backup);
    } catch (const DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    saving.join();
    EXPECT_EQ(saveFailure, QString()) << "the other till's save, ended before the restore held the file";
    EXPECT_EQ(fingerprint(database()), backedUp);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_FALSE(QFileInfo::exists(options.path + QStringLiteral(".bak")));
}

// A journal no till holds lies beside the file (a save cut short before its journal was
// written through): the restore refuses in Chinese and leaves both files as they are.
TEST_F(RestoreSharedTest, ARestoreRefusesWhileAJournalLiesBesideTheFile)
{
    {
        QFile leftover(journal());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write(QByteArray(4096, '\0'));
    }
    const QStringList before = fingerprint(database());
    EXPECT_THROW(
        {
            try {
                RestoreDatabaseFrom(backup);
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(journal())) << e.message().toStdString();
                throw;
            }
        },
        DbError);
    EXPECT_TRUE(QFileInfo::exists(journal()));
    EXPECT_EQ(fingerprint(database()), before);
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('仍可写')"));
}

// The same with the other till in a process of its own (its locks are the file
// system's, as between two machines): refused while its save runs, done once it ended.
TEST_F(RestoreSharedTest, ARestoreBesideASaveOfAnotherProcessRefusesThenReplacesTheShopWhole)
{
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    dm().closeDatabase();  // a connection is not carried across a fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(go[1]);
        char byte = 0;
        try {
            // The save begins once the parent is connected again: its lock would keep the
            // parent's opening out.
            (void)!read(go[0], &byte, 1);
            auto till = tillInsideASave();
            (void)!write(ready[1], "r", 1);
            (void)!read(go[0], &byte, 1);
            till->exec(QStringLiteral("COMMIT"));
            byte = 'c';
        } catch (...) {
            byte = 'x';
        }
        (void)!write(ready[1], &byte, 1);
        _exit(0);
    }
    close(ready[1]);  // a child that ends early ends the parent's reads
    close(go[0]);
    dm().setDatabase(Database::open(options));
    ASSERT_EQ(write(go[1], "s", 1), 1);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_TRUE(journalCouldBePlayedBack(journal()));

    EXPECT_THROW(RestoreDatabaseFrom(backup), DbError);
    EXPECT_TRUE(QFileInfo::exists(journal()));
    ASSERT_EQ(write(go[1], "g", 1), 1);
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'c') << "the other till's save went through";
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(txt, '|') FROM notes")).toString(),
              QStringLiteral("备份时|之后|另一台电脑"));

    RestoreDatabaseFrom(backup);
    EXPECT_EQ(fingerprint(database()), backedUp);
    close(ready[0]);
    close(go[1]);
}

}  // namespace zq::test
