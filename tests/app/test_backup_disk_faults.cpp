// A full disk and a folder that does not reach the disk, during a backup and a
// restore: each is told as what it is, naming the folder and what did not happen.
#include "backup.h"
#include "db/database.h"
#include "shell/owner_files.h"
#include "support/fake_dialogs.h"
#include "support/faulty_disk.h"
#include "support/test_env.h"
#include "windows/backup_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <sys/resource.h>

namespace zq::test {

namespace {

// While it lives, a write into any file of this process past `bytes` is cut short and
// the rest refused, as on a disk that fills in the middle of a write.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace

class BackupDiskFaultTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QDir().mkpath(home->file(QStringLiteral("backup")));
        database().exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
        database().exec(QStringLiteral("INSERT INTO notes VALUES ('备份时')"));
        database().exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
        database().exec(QStringLiteral("INSERT INTO filler SELECT randomblob(900) FROM "
                                       "(WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 4000) "
                                       "SELECT x FROM n)"));
        database().scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        backupFolder = absolute(home->file(QStringLiteral("backup")));
        dataFolder = absolute(QFileInfo(database().path()).absolutePath());
    }
    void TearDown() override
    {
        SetDiskFaultsForTests({});
        DbTest::TearDown();
    }
    int notes() { return scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(); }
    // The disks of the test answer that they are full.
    static void disksSayFull() { SetDiskFaultsForTests({{}, [](const QString&) { return qint64(0); }}); }

    QString backupFolder;
    QString dataFolder;
    FakeDialogs dialogs;
};

// A disk that fills while the backup's pages are written, and one that fills while a
// restore copies the backup beside the shop: each says the disk is full, names the
// folder whose disk it is and that the backup or restore did not happen.
TEST_F(BackupDiskFaultTest, AFullDiskIsToldWithItsFolderAndWhatDidNotHappen)
{
    const QString older = home->file(QStringLiteral("backup/older.bak"));
    BackupDatabaseTo(database(), older);
    database().exec(QStringLiteral("INSERT INTO notes VALUES ('之后')"));
    database().scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_GT(QFileInfo(older).size(), 2 << 20);

    struct Case {
        const char* name;
        std::function<void()> act;
        QString headline;
        QString folder;
        QString notDone;
        int notesAfter;
    };
    const Case cases[] = {
        {"backup",
         [&] {
             dialogs.answerFile(home->file(QStringLiteral("backup/new")));
             BackupMenuAction(nullptr);
         },
         QStringLiteral("备份失败，请重试！"), backupFolder, QStringLiteral("备份没有完成"), 2},
        {"restore",
         [&] {
             dialogs.answerFile(older);
             RestoreMenuAction(nullptr);
         },
         QStringLiteral("恢复失败，请重试!"), dataFolder, QStringLiteral("账套没有恢复"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        disksSayFull();
        {
            FileSizeLimit full(1 << 20);
            c.act();
        }
        SetDiskFaultsForTests({});
        EXPECT_EQ(dialogs.lastHeadline(), c.headline);
        const QString reason = dialogs.lastText().section(QLatin1Char('\n'), 1);
        EXPECT_TRUE(reason.contains(QStringLiteral("磁盘已满"))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.folder)) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.notDone)) << reason.toStdString();
        EXPECT_EQ(notes(), c.notesAfter);
    }
    EXPECT_EQ(QDir(backupFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("older.bak")});
    EXPECT_FALSE(QFileInfo::exists(database().path() + QStringLiteral(".restore")));
}

// The disk fills while the finished copy is checked (the check writes its header).
TEST_F(BackupDiskFaultTest, AFullDiskWhileTheCopyIsCheckedIsToldAsAFullDisk)
{
    FaultyDisk disk;
    const QString target = home->file(QStringLiteral("backup/checked.bak"));
    disksSayFull();
    try {
        BackupDatabaseTo(database(), target, [&disk](qint64 done, qint64 total) {
            if (done == total)
                disk.fail(SQLITE_IOERR_WRITE);
        });
        ADD_FAILURE() << "the backup went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("磁盘已满"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(backupFolder)) << e.message().toStdString();
    }
    disk.fail(0);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The copy took its name, but the folder did not reach the disk: the backup and the
// restore say they are done and that a power cut may still take them back, instead of
// a plain success.
TEST_F(BackupDiskFaultTest, AFolderThatDidNotReachTheDiskIsToldAfterABackupAndARestore)
{
    const QString file = home->file(QStringLiteral("backup/menu.bak"));
    SetDiskFaultsForTests({[this](const QString& path) { return absolute(path) == backupFolder; }, {}});
    dialogs.answerFile(home->file(QStringLiteral("backup/menu")));
    BackupMenuAction(nullptr);
    EXPECT_NE(dialogs.lastText(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(dialogs.lastText().contains(backupFolder)) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("断电"))) << dialogs.lastText().toStdString();
    EXPECT_NO_THROW(CheckRestoreSource(file, database().options().key));  // in place and whole

    database().exec(QStringLiteral("INSERT INTO notes VALUES ('之后')"));
    SetDiskFaultsForTests({[this](const QString& path) { return absolute(path) == dataFolder; }, {}});
    dialogs.clear();
    dialogs.answerFile(file);
    RestoreMenuAction(nullptr);
    EXPECT_NE(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("账套已恢复"))) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().contains(dataFolder)) << dialogs.lastText().toStdString();
    EXPECT_EQ(notes(), 1);  // the restore is done
}

}  // namespace zq::test
