// Backups, restores and compaction must never lose the shop's data.
#include "backup.h"
#include "windows/backup_actions.h"
#include "db/database.h"
#include "fresh_database.h"
#include "schema_upgrade.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {

// Each test starts with a one-row company table, whose BF column holds the backup folder, a notes
// table with exactly one row, and an existing backup folder under the test home.
class BackupTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS bm_gsxx (GSMC TEXT COLLATE NOCASE, BF TEXT COLLATE NOCASE)"));
        // The company row is inserted only when the table is empty, so a table already made by
        // DbTest keeps its single row.
        if (scalar(QStringLiteral("SELECT count(*) FROM bm_gsxx")).toInt() == 0)
            database().exec(QStringLiteral("INSERT INTO bm_gsxx (GSMC) VALUES ('测试店')"));
        database().exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, txt TEXT)"));
        database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('原始数据')"));
        QDir().mkpath(home->file(QStringLiteral("backup")));
    }
    // The number of notes rows is the tests' measure of which data is live: 1 is the original, and
    // 2 means a later write.
    int notes() { return scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(); }
    // A new, empty database file under the shop's key.
    static std::unique_ptr<Database> newFile(const QString& path)
    {
        Database::Options options;
        options.path = path;
        options.key = DefaultDatabaseKey();
        return Database::create(options);
    }
    // No WHERE clause, so every company row gets the same folder.
    void setBackupFolder(const QString& bf) { database().exec(QStringLiteral("UPDATE bm_gsxx SET BF = ?"), {bf}); }
    FakeDialogs dialogs;
};

TEST_F(BackupTest, BackupThenRestoreBringsBackTheOldRows)
{
    const QString file = home->file(QStringLiteral("backup/copy.bak"));
    BackupDatabaseTo(database(), file);
    ASSERT_TRUE(QFileInfo::exists(file));
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('之后的数据')"));
    ASSERT_EQ(notes(), 2);

    // Restoring rolls the notes count back from 2 to 1, the state at backup time.
    RestoreDatabaseFrom(file);
    EXPECT_EQ(notes(), 1);
    // The restored database is fully usable.
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('恢复后')"));
    EXPECT_EQ(notes(), 2);
    // After a successful restore, no ".bak" copy is left beside the live database file.
    EXPECT_FALSE(QFileInfo::exists(database().path() + QStringLiteral(".bak")));
}

TEST_F(BackupTest, BackupIsEncryptedWithTheDatabaseKey)
{
    const QString file = home->file(QStringLiteral("backup/copy.bak"));
    BackupDatabaseTo(database(), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain SQLite file starts with this header text, so its absence shows the copy is ciphered.
    EXPECT_FALSE(f.readAll().startsWith("SQLite format 3"));
    EXPECT_NO_THROW(CheckRestoreSource(file, DefaultDatabaseKey()));
    // A wrong key must fail the source check with DbError, not read garbage.
    EXPECT_THROW(CheckRestoreSource(file, QStringLiteral("another key")), DbError);
}

TEST_F(BackupTest, RestoreOfAJunkFileLeavesTheDataUntouched)
{
    const QString junk = home->file(QStringLiteral("backup/junk.bak"));
    home->write(QStringLiteral("backup/junk.bak"), QByteArray(8192, 'x'));
    // FakeDialogs hands this path to the file dialog that RestoreMenuAction opens.
    dialogs.answerFile(junk);
    RestoreMenuAction(nullptr);
    EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("恢复失败，请重试!"));
    EXPECT_EQ(notes(), 1);
    // The live database stays writable after the failed restore.
    database().exec(QStringLiteral("INSERT INTO notes (txt) VALUES ('仍可写')"));
    EXPECT_EQ(notes(), 2);
}

TEST_F(BackupTest, RestoreOfAForeignDatabaseIsRefused)
{
    const QString other = home->file(QStringLiteral("backup/other.bak"));
    // The temporary Database is destroyed at the end of this statement, so the file is closed
    // before the restore tries it.
    newFile(other)->exec(QStringLiteral("CREATE TABLE t (x)"));
    // The file opens under the shop's key but lacks the shop's schema, and restoring it must
    // throw.
    EXPECT_THROW(RestoreDatabaseFrom(other), DbError);
    EXPECT_EQ(notes(), 1);
}

// A file of this program's version must hold the whole shop, not just its version number.
TEST_F(BackupTest, RestoreOfAFileWithoutTheShopsTablesIsRefused)
{
    const QString versionOnly = home->file(QStringLiteral("backup/version-only.bak"));
    {
        auto db = newFile(versionOnly);
        db->exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        db->exec(QStringLiteral("INSERT INTO schema_version VALUES (?)"), {CurrentSchemaVersion()});
    }
    const QString tableMissing = home->file(QStringLiteral("backup/table-missing.bak"));
    // A full fresh shop missing one table: the check must look at the tables themselves, not just
    // the version row.
    CreateFreshDatabase(tableMissing, DefaultDatabaseKey())->exec(QStringLiteral("DROP TABLE xsd_mx"));
    // Each file is refused both by the direct check and by the menu path, and neither touches the
    // live notes or the xsd_mx table.
    for (const QString& file : {versionOnly, tableMissing}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_THROW(CheckRestoreSource(file, DefaultDatabaseKey()), DbError);
        dialogs.clear();
        dialogs.answerFile(file);
        RestoreMenuAction(nullptr);
        EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("恢复失败，请重试!"));
        EXPECT_EQ(notes(), 1);
        EXPECT_TRUE(database().tableExists(QStringLiteral("xsd_mx")));
    }
}

namespace {

// While it lives, the engine's default file layer counts the journals it opens: one
// per write transaction on a file with a rollback journal, each with its syncs.
// Connections opened meanwhile use it.
class JournalCounter {
public:
    JournalCounter()
    {
        // The shim copies every entry of the current default file layer and replaces only xOpen.
        base_ = sqlite3_vfs_find(nullptr);
        shim_ = *base_;
        shim_.zName = "zq_journal_counter";
        shim_.pNext = nullptr;
        shim_.xOpen = &open;
        // The final argument 1 makes the shim the default, so connections opened while the counter
        // lives use it.
        sqlite3_vfs_register(&shim_, 1);
    }
    ~JournalCounter()
    {
        // The base layer is made default again before the shim is removed, so the default never
        // points at an unregistered layer.
        sqlite3_vfs_register(base_, 1);
        sqlite3_vfs_unregister(&shim_);
    }
    JournalCounter(const JournalCounter&) = delete;
    JournalCounter& operator=(const JournalCounter&) = delete;
    // This is a single static count, so only one counter is meaningful at a time.
    static inline int opened = 0;

private:
    // Only main rollback journals are counted; every open, counted or not, is passed unchanged to
    // the base layer.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out)
    {
        if (flags & SQLITE_OPEN_MAIN_JOURNAL)
            ++opened;
        return base_->xOpen(base_, name, file, flags, out);
    }
    // xOpen is a plain function pointer, so the base layer and the shim live in statics it can
    // reach.
    static inline sqlite3_vfs* base_ = nullptr;
    static inline sqlite3_vfs shim_{};
};

}  // namespace

// A backup writes its copy in one go: not a journal (and its syncs) per table and
// index of the shop. The copy holds every row and passes its check.
TEST_F(BackupTest, ABackupWritesItsCopyInOneTransaction)
{
    // The counter must exist before the shop is created so that the shop's connection uses the
    // shim.
    JournalCounter counter;
    auto shop = CreateFreshDatabase(home->file(QStringLiteral("data/counted.db")), DefaultDatabaseKey());
    const int tables = shop->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toInt();
    // With more than 30 tables, a transaction per table would open far more than one journal.
    ASSERT_GT(tables, 30);
    const QString file = home->file(QStringLiteral("backup/counted.bak"));
    // The count is reset after creating the shop, so only the backup's journals are counted.
    JournalCounter::opened = 0;
    BackupDatabaseTo(*shop, file);
    // For example, a copy written table by table over 30 tables would count about 30; one
    // transaction counts 1 or 0.
    EXPECT_LE(JournalCounter::opened, 1);

    auto copy = Database::open([&] {
        Database::Options options;
        options.path = file;
        options.key = DefaultDatabaseKey();
        options.shared = true;
        return options;
    }());
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toInt(), tables);
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM bm_yg")), shop->scalar(QStringLiteral("SELECT count(*) FROM bm_yg")));
    EXPECT_EQ(copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The backup left no transaction open on the source.
    EXPECT_EQ(shop->transactionDepth(), 0);
    // Both connections are closed here, while the counter's file layer is still registered.
    copy.reset();
    shop.reset();
}

TEST_F(BackupTest, FailedBackupKeepsTheExistingBackup)
{
    const QString file = home->file(QStringLiteral("backup/keep.bak"));
    BackupDatabaseTo(database(), file);
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A folder that does not exist must throw DbError, not create the folder.
    EXPECT_THROW(BackupDatabaseTo(database(), home->file(QStringLiteral("missing/keep.bak"))), DbError);
    // A target that cannot be replaced (a folder of that name) fails without leaving a partial file.
    QDir().mkpath(home->file(QStringLiteral("backup/dir.bak")));
    EXPECT_THROW(BackupDatabaseTo(database(), home->file(QStringLiteral("backup/dir.bak"))), DbError);
    // Hidden files are listed too, so a leftover partial file with a leading dot is also caught.
    const QStringList left = QDir(home->file(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_FALSE(name.endsWith(QStringLiteral(".part"))) << name.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier good backup is byte-for-byte unchanged after both failures.
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(BackupTest, CloseQuestionAnswers)
{
    struct Case {
        Answer answer;
        bool staysOpen;
        bool dated;
    };
    // No closes without a dated copy; Cancel keeps the program open; Yes closes and writes the
    // dated copy.
    const Case cases[] = {{Answer::No, false, false}, {Answer::Cancel, true, false}, {Answer::Yes, false, true}};
    const QString dated = home->file(QStringLiteral("backup/20260115.bak"));
    const QString weekday = home->file(QStringLiteral("backup/星期四.bak"));  // 2026-01-15 is a Thursday
    setBackupFolder(home->file(QStringLiteral("backup")));
    for (const Case& c : cases) {
        QFile::remove(dated);
        QFile::remove(weekday);
        dialogs.clear();
        dialogs.answer(c.answer);
        // CloseBackupQuestion returns true when the program may close.
        EXPECT_EQ(CloseBackupQuestion(nullptr), !c.staysOpen);
        WeekdayBackup(nullptr);
        EXPECT_EQ(QFileInfo::exists(dated), c.dated);
        // The weekday copy is written whatever the answer, and it shows no dialog: only the
        // question is counted.
        EXPECT_TRUE(QFileInfo::exists(weekday));
        EXPECT_EQ(dialogs.shown().size(), 1) << dialogs.lastText().toStdString();
    }
}

TEST_F(BackupTest, CloseBackupGoesToTheCompanyFolderOrFallsBack)
{
    QDir().mkpath(home->file(QStringLiteral("shop")));
    // A trailing backslash on the stored folder still resolves to that folder.
    setBackupFolder(home->file(QStringLiteral("shop")) + QStringLiteral("\\"));
    dialogs.answer(Answer::Yes);
    CloseBackupQuestion(nullptr);
    WeekdayBackup(nullptr);
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("shop/20260115.bak"))));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("shop/星期四.bak"))));

    // A folder that cannot be reached triggers a notice and a fallback to the backup folder in the
    // install directory.
    setBackupFolder(QStringLiteral("D:\\nowhere\\"));
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    CloseBackupQuestion(nullptr);
    EXPECT_TRUE(dialogs.saw(QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\"")));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/20260115.bak"))));
}

TEST_F(BackupTest, CloseCopiesWithoutAnyBackupFolderReportFailure)
{
    // Neither a stored folder nor the fallback folder exists, so both copies must fail.
    setBackupFolder(QString());
    ASSERT_TRUE(QDir(home->file(QStringLiteral("backup"))).removeRecursively());
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(CloseBackupQuestion(nullptr));
    WeekdayBackup(nullptr);
    // The headlines in order are the question, the fallback notice, then one failure for the dated
    // copy and one for the weekday copy.
    EXPECT_EQ(dialogs.headlines(), (QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"),
                                            QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\""),
                                            QStringLiteral("备份失败！"), QStringLiteral("备份失败，请重试！")}));
    // Each failure says why on its second line, in Chinese.
    for (const QString& text : dialogs.texts().mid(2)) {
        EXPECT_TRUE(text.contains(QStringLiteral("\n原因："))) << text.toStdString();
        EXPECT_TRUE(hasChinese(text.section(QLatin1Char('\n'), 1)));
    }
    EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("backup"))));  // never creates a folder
}

TEST_F(BackupTest, BackupMenuAppendsBakAndReportsFailure)
{
    // ".bak" is added only where the typed name lacks it.
    for (const auto& [typed, written] : {std::pair{"mine.bak", "mine.bak"}, std::pair{"other", "other.bak"},
                                         std::pair{"THIRD.BAK", "THIRD.BAK"}}) {
        dialogs.answerFile(home->file(QStringLiteral("backup/") + QString::fromLatin1(typed)));
        BackupMenuAction(nullptr);
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("备份成功！"));
        EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/") + QString::fromLatin1(written)))) << typed;
    }
    // A name that already ends in ".bak" is not given a second suffix.
    EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("backup/mine.bak.bak"))));

    dialogs.answerFile(home->file(QStringLiteral("no/such/folder/x")));
    BackupMenuAction(nullptr);
    EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("备份失败，请重试！"));
}

TEST_F(BackupTest, CompactKeepsEveryRowAndShrinksTheFile)
{
    database().exec(QStringLiteral("CREATE TABLE big (x TEXT)"));
    {
        Transaction tx(database());
        Statement st = database().prepare(QStringLiteral("INSERT INTO big (x) VALUES (?)"));
        // 3000 rows of 200 characters give the file many pages; each row repeats one letter,
        // cycling a to z.
        for (int i = 0; i < 3000; ++i) {
            st.reset();
            st.bind(1, QString(200, QLatin1Char('a' + i % 26)));
            st.exec();
        }
        tx.commit();
    }
    // 2900 of the 3000 rows are deleted, leaving 100 and many free pages for compaction to
    // reclaim.
    database().exec(QStringLiteral("DELETE FROM big WHERE rowid > 100"));
    // The checkpoint moves logged pages into the main file, so the size measured reflects all the
    // data.
    database().scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(database().path()).size();

    dialogs.answer(Answer::Yes);
    CompactMenuAction(nullptr);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套压缩修复成功！"));
    database().scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_LT(QFileInfo(database().path()).size(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM big")).toInt(), 100);
    EXPECT_EQ(notes(), 1);

    dialogs.answer(Answer::No);
    CompactMenuAction(nullptr);
    // Three dialogs in all: the first question, its success message and this second question;
    // answering No runs nothing.
    EXPECT_EQ(dialogs.shown().size(), 3);  // the second question, nothing after it
}

// A writer killed at random moments never leaves a damaged file or half a transaction.
TEST_F(BackupTest, KilledWriterLeavesNoPartialTransaction)
{
    // Each batch writes three lines and adds one to the total in the same transaction, so any
    // committed state has lines equal to three times total.
    database().exec(QStringLiteral("CREATE TABLE batch_line (batch INTEGER, n INTEGER)"));
    database().exec(QStringLiteral("CREATE TABLE batch_count (total INTEGER)"));
    database().exec(QStringLiteral("INSERT INTO batch_count VALUES (0)"));
    const Database::Options options = database().options();
    // The test's own connection is closed before forking, so no child inherits an open connection.
    dm().closeDatabase();

    // A fixed seed makes the kill times the same on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                // The child writes batches until it is killed; an error ends the loop and the
                // child leaves with status 1.
                auto db = Database::open(options);
                for (int batch = 0;; ++batch) {
                    Transaction tx(*db);
                    for (int n = 0; n < 3; ++n)
                        db->exec(QStringLiteral("INSERT INTO batch_line VALUES (?, ?)"), {batch, n});
                    db->exec(QStringLiteral("UPDATE batch_count SET total = total + 1"));
                    tx.commit();
                }
            } catch (...) {
            }
            // _exit skips the parent's exit handlers and test teardown inside the child.
            _exit(1);
        }
        // The kill lands between 20,000 and 169,999 microseconds after the fork, at a random point
        // within a batch.
        usleep(20000 + random() % 150000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        // A fresh connection must find the file intact and see only whole batches.
        auto db = Database::open(options);
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const int lines = db->scalar(QStringLiteral("SELECT count(*) FROM batch_line")).toInt();
        const int total = db->scalar(QStringLiteral("SELECT total FROM batch_count")).toInt();
        EXPECT_EQ(lines, total * 3) << "round " << round;
    }
    // The shared database is reopened so the fixture's teardown and later tests have a connection.
    dm().setDatabase(Database::open(options));
}

}  // namespace zq::test
