// Every list read in date parts, as the worker reads it on a shared file, gives
// exactly the rows of the one statement over the whole range, in the same order:
// parts of one day each and parts that grow, every date basis of the rental lists.
// The sales ranking summed in parts gives the figures of its one statement.
#include "data_module.h"
#include "db/background_read.h"
#include "db/read_connections.h"
#include "db/recordset.h"
#include "date_parts.h"
#include "fresh_database.h"
#include "query_kinds.h"
#include "report_table.h"
#include "sales_statistics.h"
#include "small_shop.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zq::test {
namespace {

// Reopens the small shop as a shared connection, so that background workers opened from its
// options read the same file.
class SlicedListsOnSmallShop : public SmallShop {
protected:
    void SetUp() override
    {
        SmallShop::SetUp();
        // Called again in TearDown, so read connections made before the switch are not kept while
        // the database is reopened.
        DropReadConnections();
        dm().db().scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
        Database::Options shared = dm().db().options();
        shared.shared = true;
        // Workers later start from dm().db().options(), so they take on shared = true from here.
        dm().setDatabase(Database::open(shared));
    }
    void TearDown() override
    {
        // Clears the hook so it does not point at a counter whose test has already ended.
        ReadProgress::setSliceHook({});
        DropReadConnections();
        SmallShop::TearDown();
    }

    // The rows as the list window's worker reads them, and how many parts it took.
    RecordSet::ReadRows readInParts(const QueryKind& kind, const ListConditions& c, int* parts)
    {
        *parts = 1;
        // The hook fires once for each part after the first, and parts starts at 1. Three parts
        // mean two calls, so the count ends at 3.
        ReadProgress::setSliceHook([parts] { ++*parts; });
        BackgroundRead read;
        RecordSet::ReadRows rows;
        // The spy is made before start() so the ended signal is not missed.
        QSignalSpy ended(&read, &BackgroundRead::ended);
        read.start<RecordSet::ReadRows>(
            dm().db().options(),
            [&kind, c](Database& worker, ReadProgress& progress) { return ReadListRows(worker, kind, c, progress); },
            [&rows](RecordSet::ReadRows& r) { rows = r; });
        // Waits up to 60 s while running the event loop. A timeout is only recorded, and rows
        // stays empty.
        EXPECT_TRUE(ended.wait(60000));
        // Clears the hook so reads done after this one are not counted.
        ReadProgress::setSliceHook({});
        return rows;
    }
};

TEST_F(SlicedListsOnSmallShop, EveryListReadInPartsGivesTheRowsOfOneStatement)
{
    const QDate first = QDate::fromString(dm().db().scalar(QStringLiteral("SELECT min(RQ) FROM xsd_zb")).toString(),
                                          QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(dm().db().scalar(QStringLiteral("SELECT max(RQ) FROM xsd_zb")).toString(),
                                         QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(first.isValid() && last.isValid());
    const int sliceMs = ReadPartMs;
    // ReadPartMs is shared by all reads. The guard puts it back even when an ASSERT leaves the
    // test early.
    auto restore = qScopeGuard([sliceMs] { ReadPartMs = sliceMs; });
    // 0: every part after the first is one day; a day: the parts double each time.
    for (const int target : {0, 86400000}) {
        ReadPartMs = target;
        for (const QueryKind& kind : QueryKinds()) {
            // A kind without bases is read once, with an empty basis.
            const QStringList bases = kind.bases.isEmpty() ? QStringList{QString()} : kind.bases;
            for (const QString& basis : bases) {
                const QString what = kind.caption + QLatin1Char(' ') + basis + QStringLiteral(" target ")
                                     + QString::number(target);
                SCOPED_TRACE(qPrintable(what));
                ListConditions c;
                // Three days are added on each side, so the parts also cover days with no sales at
                // both ends.
                c.from = first.addDays(-3);
                c.to = last.addDays(3);
                c.basis = basis;
                const ListStatement whole = BuildListStatement(kind, c);
                ASSERT_TRUE(whole.isValid());
                RecordSet expected;
                // The reference rows come from one statement over the whole range, read on the
                // test's own connection.
                expected.openReadRows(RecordSet::readQuery(dm().db(), whole.sql, whole.params));
                int parts = 0;
                const RecordSet::ReadRows read = readInParts(kind, c, &parts);
                EXPECT_TRUE(read.complete);
                // A read done in parts still reports the statement and parameters of the whole
                // range.
                EXPECT_EQ(read.sql, whole.sql);
                EXPECT_EQ(read.params, whole.params);
                // Only statements whose parts keep order are split. The rest are read in one part.
                // Over the shop's years, one-day parts give more than 1000 parts.
                if (whole.partsKeepOrder) {
                    EXPECT_GT(parts, target == 0 ? 1000 : 3);
                } else {
                    EXPECT_EQ(parts, 1);
                }
                RecordSet got;
                got.openReadRows(read);
                ASSERT_EQ(got.fieldNames(), expected.fieldNames());
                ASSERT_EQ(got.rowCount(), expected.rowCount());
                EXPECT_GT(got.rowCount(), 0);
                bool same = true;
                // Stops at the first differing cell. The type is compared too, because QVariant
                // equality can hold between different types.
                for (int r = 0; r < got.rowCount() && same; ++r)
                    for (int f = 0; f < got.fieldCount() && same; ++f) {
                        const QVariant a = expected.value(r, f);
                        const QVariant b = got.value(r, f);
                        if (a.typeId() != b.typeId() || a != b) {
                            ADD_FAILURE() << "row " << r << " field " << qPrintable(got.fieldName(f)) << ": "
                                          << qPrintable(a.toString()) << " / " << qPrintable(b.toString());
                            same = false;
                        }
                    }
            }
        }
    }
}

// The sales ranking summed part by part adds the same figures in the same order as
// the one statement: every group and every sum the same, bit for bit.
TEST_F(SlicedListsOnSmallShop, TheSalesRankingSummedInPartsGivesTheSameFigures)
{
    const QDate from(2000, 1, 1), to(2030, 12, 31);
    auto rows = [](const ReportTable& table) {
        QList<QVariantList> all;
        for (int r = 0; r < table.rowCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < table.fields().size(); ++f)
                row << table.value(r, f);
            all << row;
        }
        return all;
    };
    // Filled with no progress passed, so it is read as one statement.
    ReportTable whole(SalesRankingFields());
    FillSalesRanking(dm().db(), whole, from, to);
    ASSERT_GT(whole.rowCount(), 10);
    const int sliceMs = ReadPartMs;
    auto restore = qScopeGuard([sliceMs] { ReadPartMs = sliceMs; });
    for (const int target : {0, 86400000}) {
        SCOPED_TRACE(target);
        ReadPartMs = target;
        int parts = 1;
        ReadProgress::setSliceHook([&parts] { ++parts; });
        ReportTable sliced(SalesRankingFields());
        BackgroundRead read;
        QSignalSpy ended(&read, &BackgroundRead::ended);
        // FillSalesRanking fills sliced in place, so the bool result is unused. sliced is captured
        // by reference, which holds because the test waits for ended before reading it.
        read.start<bool>(
            dm().db().options(),
            [&sliced, from, to](Database& worker, ReadProgress& progress) {
                FillSalesRanking(worker, sliced, from, to, &progress);
                return true;
            },
            [](bool&) {});
        ASSERT_TRUE(ended.wait(60000));
        ReadProgress::setSliceHook({});
        // The worker's read finished without an error.
        EXPECT_FALSE(read.lastError());
        EXPECT_GT(parts, target == 0 ? 1000 : 3);
        const QList<QVariantList> a = rows(whole), b = rows(sliced);
        ASSERT_EQ(a.size(), b.size());
        for (int r = 0; r < a.size(); ++r)
            for (int f = 0; f < a[r].size(); ++f)
                if (a[r][f].typeId() != b[r][f].typeId() || a[r][f] != b[r][f]) {
                    ADD_FAILURE() << "row " << r << " field " << f << ": " << qPrintable(a[r][f].toString()) << " / "
                                  << qPrintable(b[r][f].toString());
                    // Returns at the first differing cell, which also skips the remaining target.
                    return;
                }
    }
}

}  // namespace
}  // namespace zq::test
