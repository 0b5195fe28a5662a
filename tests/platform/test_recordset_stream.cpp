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


// Equal texts of many rows share one string; every value must still be the one the
// statement gives: the kind, NULL apart from empty, texts that differ in a byte or in
// length, long texts, texts of a column that fall into the same remembered place,
// across the first rows and the rows appended later.
TEST_F(RecordSetStreamTest, SharedTextsAreEveryRowsOwnValues)
{
    db->exec(QStringLiteral("CREATE TABLE v (a, b TEXT)"));
    const QString longText = QString(70, QLatin1Char('x'));
    const QVariantList values = {QStringLiteral("T"), QStringLiteral("T"), QStringLiteral(""), QVariant(),
                                 QStringLiteral("t"), QStringLiteral("T "), QStringLiteral("2026-01-05"),
                                 QStringLiteral("2026-01-06"), QStringLiteral("2026-01-05"), QStringLiteral("张三"),
                                 QStringLiteral("张三"), QStringLiteral("张"), longText, longText + QLatin1Char('y'),
                                 longText, 5, 5.5, QStringLiteral("5"), QByteArray("T"), QStringLiteral("T")};
    {
        Transaction tx(*db);
        for (int i = 0; i < 40; ++i)  // 40 different texts in b push each other out of the remembered places
            db->exec(QStringLiteral("INSERT INTO v VALUES (?, ?)"),
                     {values[i % values.size()], QStringLiteral("b%1").arg(i % 13)});
        tx.commit();
    }
    const QString sql = QStringLiteral("SELECT a, b FROM v ORDER BY rowid");
    std::vector<QVariantList> expected;
    {
        Statement st = db->prepare(sql);
        while (st.step())
            expected.push_back({st.value(0), st.value(1)});
    }
    for (int first : {0, 3, 100}) {
        RecordSet rs;
        rs.openQueryStreaming(*db, sql, {}, first);
        while (rs.fetchMore(7)) {
        }
        ASSERT_EQ(rs.rowCount(), int(expected.size()));
        for (int r = 0; r < rs.rowCount(); ++r) {
            for (int f = 0; f < 2; ++f) {
                const QVariant got = rs.value(r, f);
                const QVariant& want = expected[size_t(r)][f];
                EXPECT_EQ(got.typeId(), want.typeId()) << first << " row " << r << " field " << f;
                EXPECT_EQ(got.isNull(), want.isNull()) << r;
                EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << r;
                EXPECT_EQ(got, want) << first << " row " << r << " field " << f;
            }
        }
    }
}

}  // namespace zq::test
