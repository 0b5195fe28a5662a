// The connections kept for the worker reads: one is handed out again only while its
// path still names the file it holds, so reads after a restore see the restored shop.
#include "db/read_connections.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace zq::test {
namespace {

class ReadConnectionFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DropReadConnections();
        ASSERT_TRUE(dir.isValid());
        write(options().path, QStringLiteral("恢复前"));
    }
    void TearDown() override { DropReadConnections(); }

    // A file shared by several tills: the rollback journal, no log beside it.
    Database::Options options() const
    {
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("data.db"));
        o.key = QStringLiteral("共享 key");
        o.shared = true;
        return o;
    }
    void write(const QString& path, const QString& note) const
    {
        Database::Options o = options();
        o.path = path;
        auto db = Database::create(o);
        db->exec(QStringLiteral("CREATE TABLE notes (txt TEXT)"));
        db->exec(QStringLiteral("INSERT INTO notes VALUES (?)"), {note});
    }
    // Another till restores: a new file is renamed over the shop's name.
    void restoreOver() const
    {
        const QString incoming = options().path + QStringLiteral(".restore");
        write(incoming, QStringLiteral("恢复后"));
        ASSERT_EQ(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(options().path).constData()), 0);
    }
    static QString note(Database& db) { return db.scalar(QStringLiteral("SELECT txt FROM notes")).toString(); }

    QTemporaryDir dir;
};

TEST_F(ReadConnectionFileTest, AKeptConnectionIsHandedOutAgainForTheSameFile)
{
    auto first = TakeReadConnection(options());
    Database* held = first.get();
    EXPECT_EQ(note(*first), QStringLiteral("恢复前"));
    KeepReadConnection(std::move(first));
    auto again = TakeReadConnection(options());
    EXPECT_EQ(again.get(), held);
    EXPECT_EQ(note(*again), QStringLiteral("恢复前"));
}

// The file replaced while the read ran (the connection is kept afterwards) or while the
// connection lay kept: the next read gets a connection on the restored file.
TEST_F(ReadConnectionFileTest, AConnectionOnAReplacedFileIsNeverHandedOutAgain)
{
    for (const bool duringTheRead : {true, false}) {
        SCOPED_TRACE(duringTheRead ? "replaced during the read" : "replaced while kept");
        DropReadConnections();
        write(dir.filePath(QStringLiteral("fresh.db")), QStringLiteral("恢复前"));
        ASSERT_EQ(std::rename(QFile::encodeName(dir.filePath(QStringLiteral("fresh.db"))).constData(),
                              QFile::encodeName(options().path).constData()),
                  0);
        auto read = TakeReadConnection(options());
        EXPECT_EQ(note(*read), QStringLiteral("恢复前"));
        if (duringTheRead)
            restoreOver();
        KeepReadConnection(std::move(read));
        if (!duringTheRead)
            restoreOver();
        auto next = TakeReadConnection(options());
        EXPECT_EQ(note(*next), QStringLiteral("恢复后"));
    }
}

}  // namespace
}  // namespace zq::test
