// Rows held compactly give back every value exactly as rows held as values do, and
// turn into editable rows at the first change.
#include "db/recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

namespace zq::test {
namespace {

// Each test gets a new database file inside its own temporary folder, opened with a key from the
// options.
class CompactRecordSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database path lies inside dir, so a folder that could not be made stops the test
        // before any file is created.
        ASSERT_TRUE(dir.isValid());
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("compact.db"));
        o.key = QStringLiteral("k");
        db = Database::create(o);
    }
    // The same statement read both ways: every cell, its kind, the sums, the numeric flag.
    void expectSameBothWays(const QString& sql, const char* what)
    {
        RecordSet values;
        // The reference set has compact loading switched off and holds its rows as values. The
        // second set keeps the default, which the assertion below requires to be compact, so the
        // two sets read the same statement in the two storage modes.
        values.setCompactLoading(false);
        values.openQuery(*db, sql);
        RecordSet compact;
        compact.openQuery(*db, sql);
        ASSERT_TRUE(compact.isCompact());
        ASSERT_EQ(values.rowCount(), compact.rowCount()) << what;
        for (int f = 0; f < values.fieldCount(); ++f) {
            EXPECT_EQ(values.isNumericField(f), compact.isNumericField(f)) << what;
            for (int r = 0; r < values.rowCount(); ++r) {
                const QVariant a = values.value(r, f);
                const QVariant b = compact.value(r, f);
                EXPECT_EQ(a.typeId(), b.typeId()) << what << " row " << r;
                EXPECT_EQ(a.isNull(), b.isNull()) << what << " row " << r;
                // Doubles are compared by their bytes because QVariant equality treats -0.0 and
                // 0.0 as equal. A compact cell that lost the sign or the last bit of 0.1 + 0.2
                // would still pass an ordinary comparison.
                if (a.typeId() == QMetaType::Double) {
                    const double x = a.toDouble(), y = b.toDouble();
                    EXPECT_EQ(0, std::memcmp(&x, &y, sizeof x)) << what << " row " << r << " " << x << " " << y;
                } else {
                    EXPECT_EQ(a, b) << what << " row " << r << " " << qPrintable(a.toString());
                }
            }
            // A total past the exact range throws on both.
            auto total = [f](const RecordSet& rs) -> std::optional<Decimal> {
                try {
                    return rs.sum(f);
                } catch (const std::overflow_error&) {
                    return std::nullopt;
                }
            };
            EXPECT_EQ(total(values), total(compact)) << what;
        }
    }
    // Members are destroyed in reverse order of declaration, so db is closed before dir removes
    // the folder that holds its file.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

}  // namespace

TEST_F(CompactRecordSetTest, EveryKindOfCellComesBackAsTheEngineGaveItWhateverCameBefore)
{
    db->exec(QStringLiteral("CREATE TABLE cells (k INTEGER, v)"));
    const QVariantList samples{
        QVariant(),
        qlonglong(12),
        12.5,
        0.1 + 0.2,  // no four-place amount gives this double back
        -0.0,
        1e15,  // past the exact amounts
        -14.0,
        QStringLiteral("长裙"),
        QStringLiteral("2026-01-15"),
        QStringLiteral("2026-02-30"),  // no date: stays a text
        QStringLiteral("0999-01-01"),
        QStringLiteral("12.30"),  // a number as text: sums count it
        QString(""),
        QByteArray("\x00\xff", 2),
        qlonglong(std::numeric_limits<qint64>::min()),
        qlonglong(9007199254740993LL),
        QStringLiteral("2026-01-15"),
    };
    // Each value first in its column, then every other one after it; and each value alone
    // many times (a column of one kind).
    for (int first = 0; first < samples.size(); ++first) {
        // The table is emptied at the start of each round, so only this round's rows are read.
        db->exec(QStringLiteral("DELETE FROM cells"));
        int k = 0;
        // The chosen sample goes in with k 0, so it is the first value the column sees. That first
        // value is where the kind of a compact column would be settled.
        db->exec(QStringLiteral("INSERT INTO cells VALUES (?, ?)"), {k++, samples[first]});
        for (int i = 0; i < samples.size(); ++i)
            db->exec(QStringLiteral("INSERT INTO cells VALUES (?, ?)"), {k++, samples[i]});
        // With 17 samples the rows get k 0, then 1..17 for the full list, then 18..20 for three
        // more copies of the first sample.
        for (int i = 0; i < 3; ++i)
            db->exec(QStringLiteral("INSERT INTO cells VALUES (?, ?)"), {k++, samples[first]});
        const std::string what = "starting with sample " + std::to_string(first);
        expectSameBothWays(QStringLiteral("SELECT v, k FROM cells ORDER BY k"), what.c_str());
        // k = 0 OR k > 17 keeps only the first row and the three trailing copies. That gives a
        // four-row column that holds a single kind of value.
        expectSameBothWays(QStringLiteral("SELECT v FROM cells WHERE k = 0 OR k > ?").replace(QStringLiteral("?"), QString::number(samples.size())),
                           (what + " alone").c_str());
    }
}

TEST_F(CompactRecordSetTest, TheFirstChangeMakesTheRowsEditableAndSavesAsBefore)
{
    db->exec(QStringLiteral("CREATE TABLE t (code TEXT, qty REAL, day TEXT)"));
    for (int i = 1; i <= 5; ++i)
        db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?, '2026-01-0' || ?)"), {QStringLiteral("C%1").arg(i), i * 1.5, i});
    RecordSet rs;
    // The set must open compact and clean, so the checks below see the state before any change.
    rs.openTable(*db, QStringLiteral("t"), {}, {}, QStringLiteral("code"));
    ASSERT_TRUE(rs.isCompact());
    EXPECT_FALSE(rs.hasPendingUpdates());
    // A compact row still carries a nonzero table row id, and the later save needs that id to find
    // the row.
    EXPECT_NE(rs.rowId(2), 0);
    rs.setCurrentRow(2);
    // Posting and cancelling with nothing changed must not convert the rows: the count stays 5 and
    // the set stays compact.
    EXPECT_TRUE(rs.post());
    rs.cancelUpdates();  // nothing to drop
    EXPECT_EQ(rs.rowCount(), 5);
    EXPECT_TRUE(rs.isCompact());

    rs.setCurrentRow(1);
    // This first change is what converts the set to editable rows. Row 1 here is C2, and its qty
    // becomes 7.25.
    EXPECT_TRUE(rs.setValue(1, QStringLiteral("qty"), 7.25));
    EXPECT_FALSE(rs.isCompact());
    EXPECT_EQ(rs.rowState(), RecordSet::RowState::Edit);
    EXPECT_TRUE(rs.isModifiedRow(1));
    // A row that was not touched still reads its original value after the conversion. Row 3 is C4,
    // which was inserted with i = 4.
    EXPECT_EQ(rs.value(3, QStringLiteral("day")).toString(), QStringLiteral("2026-01-04"));
    // Row 4 is C5, so the saved table below lacks C5 and gains the appended C9 with qty 2.
    ASSERT_TRUE(rs.deleteRow(4));
    const int added = rs.append();
    rs.setValue(added, QStringLiteral("code"), QStringLiteral("C9"));
    rs.setValue(added, QStringLiteral("qty"), 2);
    rs.post();
    rs.applyUpdates(*db);
    EXPECT_FALSE(rs.hasPendingUpdates());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(code || '=' || qty, ' ') FROM (SELECT * FROM t ORDER BY code)")).toString(),
              QStringLiteral("C1=1.5 C2=7.25 C3=4.5 C4=6.0 C9=2.0"));
}

TEST_F(CompactRecordSetTest, AFilterTypedBeforeAReadHoldsForTheNewRows)
{
    db->exec(QStringLiteral("CREATE TABLE t (name TEXT, n INTEGER)"));
    for (int i = 0; i < 30; ++i)
        db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i % 3 ? QStringLiteral("Blue %1").arg(i) : QStringLiteral("red"), i});
    RecordSet rs;
    rs.openQuery(*db, QStringLiteral("SELECT * FROM t ORDER BY n"));
    // The filter matches case-insensitively: "RED" finds the 10 rows where i % 3 == 0 (i = 0, 3,
    // ..., 27).
    rs.setContainsFilter({QStringLiteral("name"), QStringLiteral("n")}, QStringLiteral("RED"));
    EXPECT_EQ(rs.rowCount(), 10);
    // Other rows read again: the texts sit elsewhere in the new rows' pool.
    db->exec(QStringLiteral("UPDATE t SET name = 'x' || name"));
    db->exec(QStringLiteral("INSERT INTO t VALUES ('Reddish', 100)"));
    // After the update every name starts with "x". Still 10 "xred" rows plus "Reddish" contain
    // RED, which gives 11, so the filter was kept across the new read. The sum 100 + 135 is 100
    // plus 3 × (0 + ... + 9).
    rs.openQuery(*db, QStringLiteral("SELECT * FROM t ORDER BY n DESC"));
    EXPECT_EQ(rs.rowCount(), 11);
    EXPECT_EQ(rs.value(0, QStringLiteral("name")).toString(), QStringLiteral("Reddish"));
    EXPECT_EQ(rs.sum(QStringLiteral("n")), Decimal(100 + 135));
    // Numbers are matched by their text.
    rs.setContainsFilter({QStringLiteral("n")}, QStringLiteral("2"));
    // This filter replaces the name filter and looks only at n, which is why the count can rise
    // above 11.
    EXPECT_EQ(rs.rowCount(), 12);  // 2, 12, 20-29
}

}  // namespace zq::test
