// The reports' own grouping of sales and stock lines against the engine's GROUP BY
// that it replaces: the same groups, spellings, figures (to the bit) and order, on
// lines made to tell them apart (codes in several cases, NULL and empty codes,
// letters and marks the case-blind order puts apart, fractions that add up
// differently in another order), and the values it leaves to the engine.
#include "db/database.h"
#include "grouped_sums.h"
#include "report_table.h"
#include "sales_statistics.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zq::test {

namespace {

// The sales headers fix which lines count. S1, S2 and S4 are approved and dated in January. S3 is
// unapproved, so its 100-valued line must never reach any sum.
class GroupedSumsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH) VALUES ('S1', '2026-01-05', 'T'), "
                                       "('S2', '2026-01-06', 'T'), ('S3', '2026-01-07', 'F'), ('S4', '2026-01-04', 'T')"));
        database().exec(QStringLiteral("INSERT INTO pdd_zb (ID, RQ, SH) VALUES ('P1', '2026-01-05', 'T')"));
        // code is a QVariant so that a NULL code (QVariant()) and an empty code stay separate
        // rows. The pairs a01/A01, b/B and É1/é1 test case-blind grouping. The values 1e16 next to
        // 0.3, and -0.0, make sums whose bits depend on the order of addition.
        struct Line {
            const char* id;
            QVariant code, name;
            double sl, je, ml;
        } lines[] = {
            {"S1", "a01", "裙", 0.1, 0.1, 0.7},      {"S1", "A01", "裙", 0.2, 0.2, 0.1},
            {"S2", "A01", "裙", 0.3, 1e16, 0.3},     {"S2", "a01", "裙子", 1, 3.3, 0.2},
            {"S1", QVariant(), "无码", 2, 5, 1},      {"S2", "", "空码", 3, 6, 1},
            {"S1", "_x", "下划线", 1, 1, 1},          {"S1", "b", "乙", 1, 1, 1},
            {"S2", "B", QVariant(), 1, 1, 1},         {"S1", "É1", "大写", 1, 2, 3},
            {"S2", "é1", "小写", 1, 2, 3},            {"S1", "中", "中文码", 1, 1, 1},
            {"S2", "z", "z", 1, 1, 1},                {"S1", "A", "A", 1, 1, 1},
            {"S1", "A0", "A0", 1, 1, 1},              {"S1", "A 0", "A 0", 1, 1, 1},
            {"S3", "a01", "裙", 100, 100, 100},       {"S4", "A01", "裙", 0.7, 1e-3, -0.0},
            {"S4", "b", "乙", -1, -1, -1},
        };
        for (const Line& l : lines) {
            // TXM is always '' and XH always NULL, so the ranking's five keys also include an
            // empty and a NULL column.
            database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, TXM, XH, DW, SL, JE, ML) "
                                           "VALUES (?, ?, ?, '', NULL, '件', ?, ?, ?)"),
                            {QString::fromLatin1(l.id), l.code, l.name, l.sl, l.je, l.ml});
        }
        // Stocktaking lines with a code in two cases, a fraction and a NULL code, for the YKSL
        // case below.
        database().exec(QStringLiteral("INSERT INTO pdd_mx (ID, SPBM, YKSL) VALUES ('P1', 'a01', 2), ('P1', 'A01', -3), "
                                       "('P1', 'c', 0.5), ('P1', NULL, -1)"));
    }
    // Every group of the engine's statement, as the reports read it.
    std::vector<QVariantList> engine(const QString& sql, const QVariantList& params)
    {
        std::vector<QVariantList> rows;
        Statement st = database().prepare(sql);
        st.bindAll(params);
        while (st.step()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            rows.push_back(row);
        }
        return rows;
    }
    // Runs the same SELECT without GROUP BY and passes it to SumGroupsCaseBlind. The first `keys`
    // columns are the group keys and the next `sums` columns are summed. An empty optional means
    // it declined the rows.
    std::optional<std::vector<SummedGroup>> ours(const QString& sql, const QVariantList& params, int keys, int sums)
    {
        Statement st = database().prepare(sql);
        st.bindAll(params);
        return SumGroupsCaseBlind(st, keys, sums);
    }
};

// Compares bits rather than using ==, so 0.0 against -0.0, or a last-bit rounding difference,
// counts as a mismatch.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST_F(GroupedSumsTest, GroupsSpellingsSumsAndOrderAreTheEngines)
{
    const QVariantList range{QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")};
    // Replacing "xsd" with the case's table changes both xsd_zb and xsd_mx.
    const QString from = QStringLiteral(" FROM xsd_zb Z JOIN xsd_mx M ON Z.ID = M.ID WHERE Z.SH = 'T' AND Z.RQ BETWEEN ? AND ?");
    struct Case {
        const char* name;
        QString keys;
        QString sums;
        int keyCount, sumCount;
        QString table = QStringLiteral("xsd");
    } cases[] = {
        {"ranking", QStringLiteral("M.SPBM, M.SPMC, M.TXM, M.XH, M.DW"), QStringLiteral("M.SL, M.JE, M.ML"), 5, 3},
        {"movement", QStringLiteral("M.SPBM"), QStringLiteral("M.SL"), 1, 1},
        {"amounts per name", QStringLiteral("M.SPMC"), QStringLiteral("M.JE, M.ML"), 1, 2},
        {"stocktaking", QStringLiteral("M.SPBM"), QStringLiteral("M.YKSL"), 1, 1, QStringLiteral("pdd")},
    };
    for (const Case& c : cases) {
        QString tables = from;
        tables.replace(QStringLiteral("xsd"), c.table);
        QStringList summed;
        // For example, "M.JE, M.ML" becomes "SUM(M.JE), SUM(M.ML)", and the engine statement
        // groups by the same key list.
        for (const QString& s : c.sums.split(QStringLiteral(", ")))
            summed << QStringLiteral("SUM(%1)").arg(s);
        const auto expected = engine(QStringLiteral("SELECT %1, %2%3 GROUP BY %1").arg(c.keys, summed.join(QStringLiteral(", ")), tables), range);
        // Our side gets the raw, ungrouped columns with the same keys and the same FROM and WHERE.
        const auto got = ours(QStringLiteral("SELECT %1, %2%3").arg(c.keys, c.sums, tables), range, c.keyCount, c.sumCount);
        ASSERT_TRUE(got) << c.name;
        // Groups are compared by position, so the engine's order must match as well as its
        // contents.
        ASSERT_EQ(got->size(), expected.size()) << c.name;
        for (size_t g = 0; g < expected.size(); ++g) {
            const SummedGroup& group = (*got)[g];
            for (int k = 0; k < c.keyCount; ++k) {
                const QVariant& want = expected[g][k];
                // Both checks are needed: the null check keeps NULL and '' apart, and the text
                // check catches which spelling a case-blind group shows.
                EXPECT_EQ(group.keys[k].isNull(), want.isNull()) << c.name << " group " << g << " key " << k;
                EXPECT_EQ(group.keys[k].toString(), want.toString()) << c.name << " group " << g << " key " << k;
            }
            for (int s = 0; s < c.sumCount; ++s) {
                const QVariant& want = expected[g][c.keyCount + s];
                // The engine's sum must be a REAL, so the bitwise comparison compares like with
                // like.
                EXPECT_EQ(want.typeId(), QMetaType::Double) << c.name;
                EXPECT_TRUE(SameBits(group.sums[size_t(s)], want.toDouble()))
                    << c.name << " group " << g << " sum " << s << ": " << group.sums[size_t(s)] << " vs " << want.toDouble();
            }
        }
    }
}

TEST_F(GroupedSumsTest, RankingTableIsTheOneTheGroupedStatementFills)
{
    const QDate from(2026, 1, 1), to(2026, 1, 31);
    ReportTable reference(SalesRankingFields());
    {
        // The rows are appended inside the Batch and ordered by SPBM; the block ends before the
        // comparison.
        ReportTable::Batch batch(reference);
        reference.setOrder(QStringLiteral("SPBM"));
        Statement st = database().prepare(SalesRankingSql());
        st.bindAll({QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")});
        while (st.step()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            reference.append(row);
        }
    }
    ReportTable table(SalesRankingFields());
    FillSalesRanking(database(), table, from, to);
    // The empty measure compares the tables as filled. Each later pass ranks both tables by that
    // measure and compares again.
    for (const char* measure : {"", "SXSL", "SXJE", "SXML"}) {
        if (*measure) {
            RankSalesBy(reference, QString::fromLatin1(measure));
            RankSalesBy(table, QString::fromLatin1(measure));
        }
        ASSERT_EQ(table.rowCount(), reference.rowCount());
        for (int r = 0; r < table.rowCount(); ++r)
            for (int f = 0; f < SalesRankingFields().size(); ++f)
                EXPECT_EQ(table.value(r, f), reference.value(r, f)) << measure << " row " << r << " field " << f;
    }
}

TEST_F(GroupedSumsTest, ValuesTheEngineWouldTreatOtherwiseAreLeftToIt)
{
    const QString sql = QStringLiteral("SELECT M.SPBM, M.SL FROM xsd_mx M");
    // The plain lines are accepted, so each refusal below comes from the one added row.
    ASSERT_TRUE(ours(sql, {}, 1, 1));
    const char* odd[] = {
        "INSERT INTO xsd_mx (ID, SPBM, SL) VALUES ('S1', 'x', 'abc')",              // a text figure
        "INSERT INTO xsd_mx (ID, SPBM, SL) VALUES ('S1', CAST(X'610062' AS TEXT), 1)",  // a NUL inside a code
        "INSERT INTO xsd_mx (ID, SPBM, SL) VALUES ('S1', X'6162', 1)",               // a code stored as bytes
    };
    for (const char* insert : odd) {
        Transaction tx(database());
        database().exec(QString::fromLatin1(insert));
        // Each of these values must make our grouping decline, leaving the statement to the
        // engine's GROUP BY.
        EXPECT_FALSE(ours(sql, {}, 1, 1)) << insert;
        // tx rolls back: the next case starts from the plain lines
    }
}

}  // namespace zq::test
