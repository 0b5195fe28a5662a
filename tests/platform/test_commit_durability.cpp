// A write the program reported done survives a power cut, with the shared file's
// rollback journal as with the local file's log; and the open's failure text.
#include "db/database.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zq::test {
namespace {

const QString kKey = QStringLiteral("断电测试 key");

// A disk under a power cut, as far as the names in a folder go: a file removed is gone
// from the disk only once its folder is synced, so at the cut every removal the engine
// did not sync the folder after comes back with the content it had. While it lives,
// its file layer is the engine's default.
class RemovalsLostAtTheCut {
public:
    RemovalsLostAtTheCut()
    {
        base_ = sqlite3_vfs_find(nullptr);
        shim_ = *base_;
        shim_.zName = "zq_removals_lost_at_the_cut";
        shim_.pNext = nullptr;
        shim_.xDelete = &remove;
        pending_.clear();
        sqlite3_vfs_register(&shim_, 1);
    }
    ~RemovalsLostAtTheCut()
    {
        sqlite3_vfs_register(base_, 1);
        sqlite3_vfs_unregister(&shim_);
    }
    RemovalsLostAtTheCut(const RemovalsLostAtTheCut&) = delete;
    RemovalsLostAtTheCut& operator=(const RemovalsLostAtTheCut&) = delete;

    // The power goes: what the disk still holds under the removed names is back.
    void cut()
    {
        for (const auto& [name, content] : pending_) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(content), content.size());
        }
        pending_.clear();
    }

private:
    static int remove(sqlite3_vfs*, const char* name, int syncFolder)
    {
        if (syncFolder) {
            pending_.clear();  // the folder's sync takes every earlier change of it along
        } else {
            QFile file(QString::fromUtf8(name));
            if (file.open(QIODevice::ReadOnly))
                pending_.emplace_back(file.fileName(), file.readAll());
        }
        return base_->xDelete(base_, name, syncFolder);
    }
    static inline sqlite3_vfs* base_ = nullptr;
    static inline sqlite3_vfs shim_{};
    static inline std::vector<std::pair<QString, QByteArray>> pending_;
};

class CommitDurabilityTest : public ::testing::Test {
protected:
    Database::Options options(bool shared) const
    {
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("data.db"));
        o.key = kKey;
        o.shared = shared;
        return o;
    }
    QTemporaryDir dir;
};

// The sync level in force on each kind of connection, opened or made: the shared
// file's syncs its folder after the journal goes; the log's syncs every commit.
TEST_F(CommitDurabilityTest, EveryConnectionSyncsWhatACommitNeeds)
{
    const struct {
        bool shared;
        int level;  // PRAGMA synchronous: 2 FULL, 3 EXTRA
    } cases[] = {{true, 3}, {false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shared ? "shared" : "local");
        QFile::remove(options(c.shared).path);
        auto made = Database::create(options(c.shared));
        EXPECT_EQ(made->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), c.level);
        made->exec(QStringLiteral("CREATE TABLE t (x)"));
        made.reset();
        auto opened = Database::open(options(c.shared));
        EXPECT_EQ(opened->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), c.level);
        opened.reset();
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(options(c.shared).path + QLatin1String(suffix));
    }
}

// An approval on a shared file, then the power goes before anything else reaches the
// disk: the next open must still find it, for the first write and for a later one.
TEST_F(CommitDurabilityTest, ASharedFilesLastCommitSurvivesAPowerCut)
{
    {
        auto db = Database::create(options(true));
        db->exec(QStringLiteral("CREATE TABLE xsd_zb (ID TEXT, SH TEXT)"));
        db->exec(QStringLiteral("INSERT INTO xsd_zb VALUES ('XS01', 'F')"));
    }
    for (const char* number : {"XS01", "XS02"}) {
        SCOPED_TRACE(number);
        {
            RemovalsLostAtTheCut disk;
            auto db = Database::open(options(true));
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO xsd_zb SELECT ?, 'F' WHERE NOT EXISTS (SELECT 1 FROM xsd_zb WHERE ID = ?)"),
                     {QString::fromLatin1(number), QString::fromLatin1(number)});
            db->exec(QStringLiteral("UPDATE xsd_zb SET SH = 'T' WHERE ID = ?"), {QString::fromLatin1(number)});
            tx.commit();  // "审核通过成功！"
            db.reset();
            disk.cut();
        }
        auto after = Database::open(options(true));
        EXPECT_EQ(after->scalar(QStringLiteral("SELECT SH FROM xsd_zb WHERE ID = ?"), {QString::fromLatin1(number)}),
                  QVariant(QStringLiteral("T")));
        EXPECT_EQ(after->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// The file named after the reason: no full stop before the colon.
TEST_F(CommitDurabilityTest, AFailedOpenNamesTheFileAfterTheReason)
{
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString folderOnly = dir.filePath(QStringLiteral("folder.db"));
    ASSERT_TRUE(QDir().mkpath(folderOnly));
    for (const QString& path : {junk, empty, folderOnly}) {
        SCOPED_TRACE(path.toStdString());
        Database::Options o = options(false);
        o.path = path;
        try {
            Database::open(o);
            FAIL() << "opened";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库文件无法打开"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("：") + path)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("。："))) << e.message().toStdString();
        }
    }
}

}  // namespace
}  // namespace zq::test
