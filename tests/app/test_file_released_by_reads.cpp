// The worker reads let go of the shop's file before anything replaces or closes it:
// a restore, a compact or a closing of the shop while a read runs, or after one has
// left its connection kept for the next.
#include "backup.h"
#include "windows/backup_actions.h"
#include "data_module.h"
#include "db/background_read.h"
#include "db/database.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <future>
#include <memory>

namespace zq::test {
namespace {

class FileReleasedByReadsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
        database().exec(QStringLiteral("INSERT INTO notes VALUES ('备份时')"));
        QDir().mkpath(home->file(QStringLiteral("backup")));
        BackupDatabaseTo(database(), backup());
        database().exec(QStringLiteral("INSERT INTO notes VALUES ('备份后')"));
    }
    QString backup() const { return home->file(QStringLiteral("backup/good.bak")); }
    int notes() { return scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(); }
    // The shop opened as a file shared by several tills (rollback journal).
    void shareTheFile()
    {
        Database::Options options = database().options();
        options.shared = true;
        dm().closeDatabase();
        dm().setDatabase(Database::open(options));
    }
    // A read that finished on the worker; its connection stays kept for the next.
    void readOnce(BackgroundRead& read)
    {
        ASSERT_TRUE(read.start<qlonglong>(
            database().options(),
            [](Database& db, ReadProgress&) { return db.scalar(QStringLiteral("SELECT count(*) FROM notes")).toLongLong(); },
            [](qlonglong&) {}));
        ASSERT_TRUE(WaitForRead(read));
    }
    // A read still running on the worker, inside its statement.
    void startEndless(BackgroundRead& read)
    {
        StartEndlessRead(read, database().options());
    }
    FakeDialogs dialogs;
};

TEST_F(FileReleasedByReadsTest, ARestoreGoesThroughAfterAReadAndDuringOne)
{
    for (const bool shared : {false, true}) {
        for (const bool running : {false, true}) {
            SCOPED_TRACE(std::string(shared ? "shared" : "local") + (running ? ", read running" : ", read done"));
            if (shared && !dm().db().options().shared)
                shareTheFile();
            database().exec(QStringLiteral("INSERT INTO notes VALUES ('又一条')"));
            BackgroundRead read;
            QSignalSpy stopped(&read, &BackgroundRead::stopped);
            if (running)
                startEndless(read);
            else
                readOnce(read);
            dialogs.clear();
            dialogs.answerFile(backup());
            RestoreMenuAction(nullptr);
            EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
            EXPECT_EQ(notes(), 1);
            ASSERT_TRUE(WaitForRead(read));
            EXPECT_EQ(stopped.size(), running ? 1 : 0);
            // A later read sees the restored shop.
            qlonglong seen = -1;
            ASSERT_TRUE(read.start<qlonglong>(
                database().options(),
                [](Database& db, ReadProgress&) { return db.scalar(QStringLiteral("SELECT count(*) FROM notes")).toLongLong(); },
                [&seen](qlonglong& n) { seen = n; }));
            ASSERT_TRUE(WaitForRead(read));
            EXPECT_EQ(seen, 1);
        }
    }
}

// On a shared file a running read keeps the compact's write waiting until the busy
// time-out, and then it fails: the compact stops the read first.
TEST_F(FileReleasedByReadsTest, ACompactStopsARunningReadOnASharedFile)
{
    shareTheFile();
    BackgroundRead read;
    QSignalSpy stopped(&read, &BackgroundRead::stopped);
    startEndless(read);
    dialogs.answer(Answer::Yes);
    CompactMenuAction(nullptr);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套压缩修复成功！"));
    ASSERT_TRUE(WaitForRead(read));
    EXPECT_EQ(stopped.size(), 1);
    EXPECT_EQ(notes(), 2);
}

// Closing the shop (the login dialog's reopening, the end of the program) leaves the
// log tidied away: the program's connection closes last.
TEST_F(FileReleasedByReadsTest, ClosingTheShopAfterAReadLeavesNoLog)
{
    const Database::Options options = database().options();
    BackgroundRead read;
    readOnce(read);
    ASSERT_TRUE(QFileInfo::exists(options.path + QStringLiteral("-wal")));
    dm().closeDatabase();
    EXPECT_FALSE(QFileInfo::exists(options.path + QStringLiteral("-wal")));
    dm().setDatabase(Database::open(options));
    EXPECT_EQ(notes(), 2);
}

}  // namespace
}  // namespace zq::test
