// The shop's database file at start and across restores: a restore cut short at
// any moment leaves the shop (old or restored) for the next start, never an
// empty one, and the files are their owner's alone.
#include "backup.h"
#include "db/database.h"
#include "fresh_database.h"
#include "shop_database.h"
#include "shell/owner_files.h"
#include "settings_catalog.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {

namespace {

int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

}  // namespace

class ShopFileTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        options = database().options();
        database().exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
        database().exec(QStringLiteral("INSERT INTO notes VALUES ('备份时')"));
        QDir().mkpath(home->file(QStringLiteral("backup")));
        BackupDatabaseTo(database(), restored());
        database().exec(QStringLiteral("INSERT INTO notes VALUES ('备份后')"));
        BackupDatabaseTo(database(), current());
        dm().closeDatabase();
    }
    // The backup being restored holds one note; the shop of the moment two.
    QString restored() const { return home->file(QStringLiteral("backup/old.bak")); }
    QString current() const { return home->file(QStringLiteral("backup/current.bak")); }
    QString live() const { return options.path; }
    QString data(const QString& name) const { return home->file(QStringLiteral("data/") + name); }
    void clearData() const
    {
        QDir dir(home->file(QStringLiteral("data")));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(dir.remove(name));
    }
    void put(const QString& from, const QString& to) const { ASSERT_TRUE(QFile::copy(from, to)); }
    // What the next start opens: the number of notes, or -1 when it refuses to open.
    int notesAtNextStart(QString* error = nullptr)
    {
        dm().closeDatabase();
        try {
            dm().setDatabase(OpenShopDatabase());
        } catch (const DbError& e) {
            if (error)
                *error = e.message();
            return -1;
        }
        return database().tableExists(QStringLiteral("notes"))
                   ? database().scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt()
                   : 0;
    }
    // The files of a restore (its copy, the kept database, their journals) in data/.
    QStringList restoreLeftovers() const
    {
        QStringList found;
        for (const QString& name : QDir(home->file(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith(QStringLiteral("data.db.restore")) || name.startsWith(QStringLiteral("data.db.bak")))
                found << name;
        return found;
    }
    Database::Options options;
};

// The restore is stopped (as a crash would stop it) after each of its steps.
TEST_F(ShopFileTest, RestoreKilledAfterEachStepLeavesAShop)
{
    const struct {
        RestoreStep step;
        int notes;
    } cases[] = {{RestoreStep::CopyChecked, 2}, {RestoreStep::PreviousKept, 2}, {RestoreStep::Replaced, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        dm().closeDatabase();
        clearData();
        put(current(), live());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                dm().setDatabase(Database::open(options));
                RestoreDatabaseFrom(restored(), [&c](RestoreStep reached) {
                    if (reached == c.step)
                        _exit(0);
                });
            } catch (...) {
            }
            _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the restore did not reach its step";
        EXPECT_EQ(notesAtNextStart(), c.notes);
        EXPECT_EQ(database().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // Nothing of the restore stays beside the shop once it has opened.
        EXPECT_EQ(restoreLeftovers(), QStringList());
    }
}

// What an older build could leave between its two renames, and worse.
TEST_F(ShopFileTest, MissingDatabaseBesideARestoreIsFinishedOrUndone)
{
    const QString incoming = data(QStringLiteral("data.db.restore"));
    const QString previous = data(QStringLiteral("data.db.bak"));
    // The restored copy in place of the missing file.
    clearData();
    put(restored(), incoming);
    put(current(), previous);
    EXPECT_EQ(notesAtNextStart(), 1);
    EXPECT_FALSE(QFileInfo::exists(incoming));
    EXPECT_FALSE(QFileInfo::exists(previous));

    // Only the kept file: it comes back.
    clearData();
    put(current(), previous);
    EXPECT_EQ(notesAtNextStart(), 2);

    // A copy that does not open as a shop gives way to the kept file.
    clearData();
    writeAll(incoming, QByteArray(8192, 'x'));
    put(current(), previous);
    EXPECT_EQ(notesAtNextStart(), 2);
    // Once the shop has opened, the broken copy is of no use to anyone.
    EXPECT_FALSE(QFileInfo::exists(incoming));
}

// A cut-short restore finished (or undone) at a start whose folder did not reach the disk
// says so: the shop is there, but the step may not survive a power cut.
TEST_F(ShopFileTest, ARestoreFinishedAtStartWhoseFolderDidNotReachTheDiskSaysSo)
{
    const QString incoming = data(QStringLiteral("data.db.restore"));
    const QString previous = data(QStringLiteral("data.db.bak"));
    const QString folder = QFileInfo(incoming).absolutePath();
    SetDiskFaultsForTests({[folder](const QString& path) { return QFileInfo(path).absoluteFilePath() == folder; }, {}});
    struct Case {
        bool withCopy;
        int notes;
        const char* said;
    } cases[] = {{true, 1, "上次被中断的账套恢复已在启动时完成"}, {false, 2, "上次被中断的账套恢复已在启动时撤销"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        clearData();
        if (c.withCopy)
            put(restored(), incoming);
        put(current(), previous);
        dm().closeDatabase();
        QString notice;
        dm().setDatabase(OpenShopDatabase(&notice));
        EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(), c.notes);
        EXPECT_TRUE(notice.startsWith(QString::fromUtf8(c.said))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(folder))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("没能写入磁盘"))) << notice.toStdString();
    }
    SetDiskFaultsForTests({});
    // A folder that reached the disk: nothing to say.
    clearData();
    put(restored(), incoming);
    put(current(), previous);
    dm().closeDatabase();
    QString notice;
    dm().setDatabase(OpenShopDatabase(&notice));
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
}

// A copy beside a missing database without the kept file never began replacing it (a
// restore killed while copying, a copy left from long ago): it is not the shop.
TEST_F(ShopFileTest, ACopyWithoutTheKeptDatabaseNeverBecomesTheShop)
{
    const QString incoming = data(QStringLiteral("data.db.restore"));
    clearData();
    put(restored(), incoming);
    QString error;
    EXPECT_EQ(notesAtNextStart(&error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("data.db.restore"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(live()));
    EXPECT_TRUE(QFileInfo::exists(incoming)) << "the only copy left is not thrown away";
}

// What a restore killed at any moment leaves beside a whole database goes at the next
// start; beside a database that does not open, it stays for whoever mends the shop.
TEST_F(ShopFileTest, ARestoresLeftoversGoOnceTheShopOpens)
{
    const QString incoming = data(QStringLiteral("data.db.restore"));
    const QString previous = data(QStringLiteral("data.db.bak"));
    const QByteArray half = [this] {
        QFile file(restored());
        return file.open(QIODevice::ReadOnly) ? file.read(file.size() / 2) : QByteArray();
    }();
    const struct {
        const char* left;
        std::function<void()> make;
    } cases[] = {
        {"a copy cut short while written", [&] { writeAll(incoming, half); }},
        {"a whole copy with its journal", [&] {
             put(restored(), incoming);
             writeAll(incoming + QStringLiteral("-journal"), "x");
         }},
        {"the kept database", [&] { put(current(), previous); }},
        {"both", [&] {
             put(restored(), incoming);
             put(current(), previous);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        clearData();
        put(current(), live());
        writeAll(data(QStringLiteral("data.db.v3.bak")), "an upgrade's copy");
        c.make();
        EXPECT_EQ(notesAtNextStart(), 2);
        EXPECT_EQ(restoreLeftovers(), QStringList());
        EXPECT_TRUE(QFileInfo::exists(data(QStringLiteral("data.db.v3.bak"))));
    }
    // The database does not open: nothing beside it is touched.
    dm().closeDatabase();
    clearData();
    writeAll(live(), QByteArray(8192, 'x'));
    put(restored(), incoming);
    put(current(), previous);
    EXPECT_EQ(notesAtNextStart(), -1);
    EXPECT_EQ(restoreLeftovers(), (QStringList{QStringLiteral("data.db.bak"), QStringLiteral("data.db.restore")}));
}

TEST_F(ShopFileTest, NoNewShopBesideWhatIsLeftOfOne)
{
    const char* leftovers[] = {"data.db.bak", "data.db-wal", "temp.db", "data.mdb"};
    for (const char* name : leftovers) {
        SCOPED_TRACE(name);
        clearData();
        writeAll(data(QString::fromLatin1(name)), QByteArray(4096, 'x'));
        QString error;
        EXPECT_EQ(notesAtNextStart(&error), -1);
        EXPECT_TRUE(error.contains(QString::fromLatin1(name))) << error.toStdString();
        EXPECT_TRUE(hasChinese(error));
        EXPECT_FALSE(QFileInfo::exists(live())) << "a new, empty shop was made";
    }
    // A folder holding only the shipped placeholder is a new installation.
    clearData();
    writeAll(data(QStringLiteral(".keep")), "\n");
    EXPECT_EQ(notesAtNextStart(), 0);
    EXPECT_TRUE(database().tableExists(QStringLiteral("bm_yg")));
}

TEST_F(ShopFileTest, TheShopsFilesAreItsOwnersAlone)
{
    QDir(home->file(QStringLiteral("data"))).removeRecursively();
    ASSERT_TRUE(QFile::setPermissions(home->file(QStringLiteral("backup")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther));
    EXPECT_EQ(notesAtNextStart(), 0);
    EXPECT_EQ(modeOf(home->file(QStringLiteral("data"))), 0700);
    EXPECT_EQ(modeOf(live()), 0600);
    EXPECT_EQ(modeOf(home->file(QStringLiteral("backup"))), 0700);
    database().exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
    EXPECT_EQ(modeOf(live() + QStringLiteral("-wal")), 0600);

    const QString copy = home->file(QStringLiteral("backup/copy.bak"));
    BackupDatabaseTo(database(), copy);
    EXPECT_EQ(modeOf(copy), 0600);

    ASSERT_TRUE(WriteSetting(settings::dl_user, QStringLiteral("sa")));
    EXPECT_EQ(modeOf(SettingsPath()), 0600);

    // A backup brought in from elsewhere with open permissions is restored as the shop's own.
    ASSERT_TRUE(QFile::setPermissions(restored(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    RestoreDatabaseFrom(restored());
    EXPECT_EQ(modeOf(live()), 0600);
}

TEST_F(ShopFileTest, AKilledBackupsPartialCopyIsRemovedAtTheNextBackupOrStart)
{
    const QString part = home->file(QStringLiteral("backup/.20260115.bak.part"));
    const QString journal = part + QStringLiteral("-journal");
    writeAll(part, "half a copy");
    writeAll(journal, "x");
    writeAll(home->file(QStringLiteral("backup/.hidden-note")), "keep");
    EXPECT_EQ(notesAtNextStart(), 2);
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/.hidden-note"))));

    writeAll(part, "half a copy");
    BackupDatabaseTo(database(), home->file(QStringLiteral("backup/other.bak")));
    EXPECT_FALSE(QFileInfo::exists(part));
}

// Another installation sharing the file restored it: this one's next change says so.
TEST_F(ShopFileTest, AFileReplacedUnderTheConnectionIsReportedAsReplaced)
{
    clearData();
    put(current(), live());
    Database::Options shared = options;
    shared.shared = true;
    auto db = Database::open(shared);
    const QString other = live() + QStringLiteral(".other");
    put(restored(), other);
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(live()).constData()), 0);
    try {
        db->exec(QStringLiteral("INSERT INTO notes VALUES ('之后')"));
        FAIL() << "the write went into a file that is gone";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("已被替换"))) << e.message().toStdString();
    }
}

}  // namespace zq::test
