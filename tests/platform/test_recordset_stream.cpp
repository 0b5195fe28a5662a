// A query read in steps: the first rows at once, the rest appended as asked.
#include "db/recordset.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zq::test {
namespace {

class RecordSetStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("stream.db"));
        o.key = QStringLiteral("k");
        db = Database::create(o);
        db->exec(QStringLiteral("CREATE TABLE t (n INTEGER, name TEXT)"));
        Transaction tx(*db);
        for (int i = 1; i <= 10; ++i)
            db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, i % 2 ? QStringLiteral("odd") : QStringLiteral("even")});
        tx.commit();
    }
    QList<int> numbers(const RecordSet& rs)
    {
        QList<int> n;
        for (int r = 0; r < rs.rowCount(); ++r)
            n << rs.value(r, QStringLiteral("n")).toInt();
        return n;
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

}  // namespace

TEST_F(RecordSetStreamTest, FirstRowsNowTheRestAppendedThroughTheFilter)
{
    RecordSet rs;
    rs.openQueryStreaming(*db, QStringLiteral("SELECT * FROM t WHERE n > ? ORDER BY n"), {0}, 4);
    EXPECT_TRUE(rs.isFetching());
    EXPECT_EQ(numbers(rs), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(rs.currentRow(), 0);
    rs.setContainsFilter({QStringLiteral("name")}, QStringLiteral("ODD"));
    EXPECT_EQ(numbers(rs), (QList<int>{1, 3}));
    QSignalSpy inserted(&rs, &RecordSet::rowsInserted);
    EXPECT_TRUE(rs.fetchMore(4));
    EXPECT_EQ(numbers(rs), (QList<int>{1, 3, 5, 7}));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].toInt(), 2);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_FALSE(rs.fetchMore(100));  // the last two
    EXPECT_FALSE(rs.isFetching());
    EXPECT_EQ(rs.totalRowCount(), 10);
    EXPECT_EQ(numbers(rs), (QList<int>{1, 3, 5, 7, 9}));
    EXPECT_FALSE(rs.fetchMore(1));
}

TEST_F(RecordSetStreamTest, ShortResultsNewQueriesAndStopsEndTheRead)
{
    RecordSet rs;
    rs.openQueryStreaming(*db, QStringLiteral("SELECT * FROM t ORDER BY n"), {}, 20);
    EXPECT_FALSE(rs.isFetching());
    EXPECT_EQ(rs.rowCount(), 10);

    rs.openQueryStreaming(*db, QStringLiteral("SELECT * FROM t ORDER BY n"), {}, 3);
    ASSERT_TRUE(rs.isFetching());
    rs.openQuery(*db, QStringLiteral("SELECT * FROM t WHERE n = 1"));
    EXPECT_FALSE(rs.isFetching());

    rs.openQueryStreaming(*db, QStringLiteral("SELECT * FROM t ORDER BY n"), {}, 3);
    rs.stopFetching();
    EXPECT_FALSE(rs.fetchMore(5));
    EXPECT_EQ(rs.rowCount(), 3);

    rs.openQueryStreaming(*db, QStringLiteral("SELECT * FROM t ORDER BY n"), {}, 3);
    rs.close();
    EXPECT_FALSE(rs.isFetching());
    // Writing while nothing is pending any more works as ever.
    EXPECT_EQ(db->exec(QStringLiteral("DELETE FROM t")), 10);

    EXPECT_THROW(rs.openQueryStreaming(*db, QStringLiteral("DELETE FROM t"), {}, 3), DbError);
}

}  // namespace zq::test
