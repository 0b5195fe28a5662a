// The lists on the generated small shop read both ways: rows held compactly (as the
// list windows and pickers now hold them) give exactly the values, kinds, order,
// filters and sums of rows held as values.
#include "data_module.h"
#include "db/recordset.h"
#include "query_kinds.h"
#include "shop_database.h"
#include "small_shop.h"

#include <QDir>
#include <optional>
#include <gtest/gtest.h>

namespace zq::test {
namespace {

class CompactListsOnSmallShop : public SmallShop {
protected:
    // Every cell with its kind, the sums of every field and the rows a filter keeps.
    static void expectSame(RecordSet& values, RecordSet& compact, const QString& what)
    {
        ASSERT_TRUE(compact.isCompact()) << qPrintable(what);
        ASSERT_FALSE(values.isCompact()) << qPrintable(what);
        ASSERT_EQ(values.fieldNames(), compact.fieldNames()) << qPrintable(what);
        ASSERT_EQ(values.rowCount(), compact.rowCount()) << qPrintable(what);
        for (int f = 0; f < values.fieldCount(); ++f) {
            EXPECT_EQ(values.isNumericField(f), compact.isNumericField(f)) << qPrintable(what) << " " << f;
            for (int r = 0; r < values.rowCount(); ++r) {
                const QVariant a = values.value(r, f);
                const QVariant b = compact.value(r, f);
                if (a.typeId() != b.typeId() || a != b || a.isNull() != b.isNull()) {
                    ADD_FAILURE() << qPrintable(what) << " row " << r << " field " << qPrintable(values.fieldName(f))
                                  << ": " << qPrintable(a.toString()) << " / " << qPrintable(b.toString());
                    return;
                }
            }
            // A total past the exact range (a column of long digit codes) throws on both.
            auto total = [f](const RecordSet& rs) -> std::optional<Decimal> {
                try {
                    return rs.sum(f);
                } catch (const std::overflow_error&) {
                    return std::nullopt;
                }
            };
            EXPECT_EQ(total(values), total(compact)) << qPrintable(what) << " " << qPrintable(values.fieldName(f));
        }
    }
};

TEST_F(CompactListsOnSmallShop, EveryListOverTheWholeHistoryReadsTheSameRows)
{
    for (const QueryKind& kind : QueryKinds()) {
        ListConditions c;
        c.from = QDate(2000, 1, 1);
        c.to = QDate(2030, 12, 31);
        if (!kind.bases.isEmpty())
            c.basis = kind.bases.first();
        const ListStatement st = BuildListStatement(kind, c);
        ASSERT_TRUE(st.isValid()) << qPrintable(kind.caption);
        RecordSet values;
        values.setCompactLoading(false);
        values.openQuery(dm().db(), st.sql, st.params);
        RecordSet compact;
        compact.openQuery(dm().db(), st.sql, st.params);
        expectSame(values, compact, kind.caption);
        // As the list window reads: on a connection of its own, then shown.
        RecordSet read;
        read.openReadRows(RecordSet::readQuery(dm().db(), st.sql, st.params));
        expectSame(values, read, kind.caption + QStringLiteral(" (read apart)"));

        // The filter box: the same rows kept, the same sums.
        const QStringList fields = kind.filterColumns.isEmpty() ? QStringList{QStringLiteral("ID")} : kind.filterColumns;
        for (const QString& text : {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("裙"), QStringLiteral("-0")}) {
            values.setContainsFilter(fields, text);
            compact.setContainsFilter(fields, text);
            expectSame(values, compact, kind.caption + QStringLiteral(" filtered by ") + text);
        }
        EXPECT_GT(values.totalRowCount(), 0) << qPrintable(kind.caption);
    }
}

TEST_F(CompactListsOnSmallShop, PickersReadTheSameRows)
{
    for (const char* sql : {"select * from bm_kh order by bm asc", "SELECT rowid AS __rowid, * FROM bm_kh ORDER BY BM ASC",
                            "select * from bm_sp where LB like '%' order by BM", "SELECT * FROM kc_kcdtb"}) {
        RecordSet values;
        values.setCompactLoading(false);
        values.openQuery(dm().db(), QString::fromLatin1(sql));
        RecordSet compact;
        compact.openQuery(dm().db(), QString::fromLatin1(sql));
        expectSame(values, compact, QString::fromLatin1(sql));
        for (int r = 0; r < values.rowCount(); ++r)
            ASSERT_EQ(values.rowId(r), compact.rowId(r)) << sql;
    }
}

}  // namespace
}  // namespace zq::test
