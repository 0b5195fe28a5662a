// The bench generator at its small size: a shop file the program opens, with
// exactly the counts asked for, whose stock rows and accounts agree with its
// documents.
#include "data_module.h"
#include "fresh_database.h"
#include "shop_generator.h"
#include "small_shop.h"
#include "support/test_env.h"
#include "shop_database.h"
#include "db/database.h"
#include "report_table.h"
#include "sales_statistics.h"
#include "stock_figures.h"

#include <QDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace zq::test {
namespace {


TEST_F(SmallShop, HoldsTheCountsAskedFor)
{
    const struct {
        const char* table;
        qint64 rows;
    } cases[] = {
        {"bm_sp", size_.goods},         {"bm_splb", size_.categories},       {"kc_kcdtb", size_.stockRows},
        {"bm_kh", size_.members + 1},   {"xsd_zb", size_.sales},             {"xsd_mx", size_.salesLines},
        {"czghd_zb", size_.rentals},    {"xtd_zb", size_.salesReturns},      {"thd_zb", size_.purchaseReturns},
        {"czd_zb", size_.recharges},    {"djf_zb", size_.redemptions},       {"srd_zb", size_.incomeVouchers},
        {"zcd_zb", size_.expenseVouchers}, {"jf_xg", size_.pointsAdjustments},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + table), c.rows) << c.table;
        EXPECT_EQ(counts_[table], c.rows) << c.table;
    }
    // Every other document table has rows too.
    for (const char* table : {"rkd_zb", "rkd_mx", "thd_mx", "xtd_mx", "czghd_mx", "pdd_zb", "pdd_mx", "skd_zb",
                              "skd_mx", "fkd_zb", "fkd_mx", "djf_mx", "gg_xz"})
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table)), 0) << table;
    // The login finds its operator; no other operator can log in without a password.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bm_yg WHERE DLMC = 'sa'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bm_yg WHERE ifnull(MM, '') = ''")), 0);
}

TEST_F(SmallShop, StockRowsAreTheSumOfTheApprovedDocuments)
{
    // Rented goods stay out (JCSL) until they are back: returned without washing, or washed.
    const QString flows = QStringLiteral(
        "SELECT m.SPBM, m.SCPH, m.SCPH1, m.SL AS q, 0 AS l FROM rkd_mx m JOIN rkd_zb z ON z.ID = m.ID WHERE z.SH = 'T' "
        "UNION ALL SELECT m.SPBM, m.SCPH, m.SCPH1, -m.SL, 0 FROM thd_mx m JOIN thd_zb z ON z.ID = m.ID WHERE z.SH = 'T' "
        "UNION ALL SELECT m.SPBM, m.SCPH, m.SCPH1, m.YKSL, 0 FROM pdd_mx m JOIN pdd_zb z ON z.ID = m.ID WHERE z.SH = 'T' "
        "UNION ALL SELECT m.SPBM, m.SCPH, m.SCPH1, -m.SL, 0 FROM xsd_mx m JOIN xsd_zb z ON z.ID = m.ID WHERE z.SH = 'T' "
        "UNION ALL SELECT m.SPBM, m.SCPH, m.SCPH1, m.SL, 0 FROM xtd_mx m JOIN xtd_zb z ON z.ID = m.ID WHERE z.SH = 'T' "
        "UNION ALL SELECT m.SPBM, m.SCPH, m.SCPH1, -m.SL, m.SL FROM czghd_mx m JOIN czghd_zb z ON z.ID = m.ID "
        "  WHERE z.SH = 'T' AND NOT (z.QX = 'T' AND ifnull(m.ZT, '') IN ('', '已清洗并入库'))");
    const QString wrong = QStringLiteral(
        "SELECT count(*) FROM kc_kcdtb k LEFT JOIN (SELECT SPBM, SCPH, SCPH1, sum(q) AS q, sum(l) AS l FROM (") +
        flows +
        QStringLiteral(") GROUP BY SPBM, SCPH, SCPH1) d ON d.SPBM = k.SPBM AND d.SCPH = k.SCPH AND d.SCPH1 = k.SCPH1 "
                       "WHERE abs(k.KCSL - ifnull(d.q, 0)) > 0.001 OR abs(k.JCSL - ifnull(d.l, 0)) > 0.001");
    EXPECT_EQ(count(wrong), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kc_kcdtb WHERE KCSL < 0 OR JCSL < 0")), 0);
    // The average cost rule: value over quantity, to the cent.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kc_kcdtb WHERE KCSL > 0 AND abs(CBJJ - KCJE / KCSL) > 0.0051")), 0);
    // Nothing is posted twice: damaged and waiting lines are only on returned rentals.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM czghd_mx m JOIN czghd_zb z ON z.ID = m.ID "
                                   "WHERE ifnull(m.ZT, '') <> '' AND z.QX <> 'T'")),
              0);
}

TEST_F(SmallShop, DocumentsAddUp)
{
    // Headers carry the sums of their lines.
    for (const char* sql :
         {"SELECT count(*) FROM xsd_zb z WHERE abs(z.ZJE - (SELECT sum(JE) FROM xsd_mx m WHERE m.ID = z.ID)) > 0.001",
          "SELECT count(*) FROM rkd_zb z WHERE abs(z.ZJE - (SELECT sum(JE) FROM rkd_mx m WHERE m.ID = z.ID)) > 0.001",
          "SELECT count(*) FROM xsd_zb z WHERE z.ZSL <> (SELECT sum(SL) FROM xsd_mx m WHERE m.ID = z.ID)",
          // The payment split, with the credit later settled counted in HK.
          "SELECT count(*) FROM xsd_zb WHERE abs(SS + SS_CZ + SS_SK + SS_DJQ + QK + HK - ZL - ZJE) > 0.001 OR ZL < 0",
          // A return keeps exactly the rent.
          "SELECT count(*) FROM czghd_zb WHERE QX = 'T' AND abs(YYSK + SS + QXSK - YSZJ) > 0.001",
          "SELECT count(*) FROM czghd_zb WHERE (QX = 'T' AND SH <> 'T') OR abs(YS - YSYJ - YSZJ) > 0.001",
          // Receipts settle exactly what the sales left open.
          "SELECT count(*) FROM skd_mx s JOIN xsd_zb x ON x.ID = s.DJ_ID WHERE abs(s.BCSK - x.HK) > 0.001"})
        EXPECT_EQ(count(QString::fromUtf8(sql)), 0) << sql;
}

TEST_F(SmallShop, AccountsAgreeWithTheDocuments)
{
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bm_kh WHERE SYJF <> ZJF - DXJF OR SYJF < 0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bm_kh k WHERE k.DXJF <> "
                                   "(SELECT ifnull(sum(BCJF), 0) FROM djf_zb d WHERE d.KHBM = k.BM AND d.SH = 'T')")),
              0);
    // Arrears: open sales plus reservations not yet rented.
    const double arrears = dm().db().scalar(QStringLiteral("SELECT sum(ZHQK) FROM bm_kh")).toDouble();
    const double open =
        dm().db().scalar(QStringLiteral("SELECT (SELECT ifnull(sum(QK), 0) FROM xsd_zb WHERE SH = 'T') + "
                                        "(SELECT ifnull(sum(QK_YY), 0) FROM czghd_zb WHERE YYSH = 'T' AND SH <> 'T')"))
            .toDouble();
    EXPECT_NEAR(arrears, open, 0.005);
    // Suppliers are owed what the purchase receipts left open.
    EXPECT_NEAR(dm().db().scalar(QStringLiteral("SELECT sum(ZHQK) FROM bm_ghs")).toDouble(),
                dm().db().scalar(QStringLiteral("SELECT sum(QK) FROM rkd_zb WHERE SH = 'T'")).toDouble(), 0.005);
}

TEST_F(SmallShop, TheSameSeedMakesTheSameShop)
{
    const QString fingerprint = QStringLiteral(
        "SELECT (SELECT group_concat(ID) FROM (SELECT ID FROM xsd_zb ORDER BY rowid DESC LIMIT 20)) || "
        "(SELECT sum(ZJE) FROM xsd_zb) || (SELECT sum(KCJE) FROM kc_kcdtb) || (SELECT sum(ZJF) FROM bm_kh)");
    const QString first = dm().db().scalar(fingerprint).toString();
    dm().closeDatabase();

    TempProgramDir other;
    bench::ShopOptions options;
    options.path = other.file(QStringLiteral("again.db"));
    options.size = size_;
    bench::MakeShop(options);
    Database::Options open;
    open.path = options.path;
    open.key = DefaultDatabaseKey();
    auto again = Database::open(open);
    EXPECT_EQ(again->scalar(fingerprint).toString(), first);
    again.reset();
    dm().setDatabase(OpenShopDatabase());
}

TEST_F(SmallShop, RefusesToWriteOverAFile)
{
    bench::ShopOptions options;
    options.path = home_->file(QStringLiteral("data/data.db"));
    options.size = size_;
    EXPECT_THROW(bench::MakeShop(options), DbError);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM xsd_zb")), 0);
}

QList<QVariantList> Ranking(const QDate& from, const QDate& to)
{
    ReportTable table(SalesRankingFields());
    FillSalesRanking(dm().db(), table, from, to);
    QList<QVariantList> rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QVariantList row;
        for (int f = 0; f < table.fields().size(); ++f)
            row << table.value(r, f);
        rows << row;
    }
    return rows;
}

// The ranking reads its lines from their own index; its rows, figures and order are
// those of reading the lines themselves, at the start, middle and end of the years.
TEST_F(SmallShop, TheLinesIndexGivesTheRankingOfTheLines)
{
    Database& db = dm().db();
    const QDate last = QDate::fromString(bench::ShopOptions().lastDay, QStringLiteral("yyyy-MM-dd"));
    const auto planOf = [&db](const QString& sql) {
        Statement st = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        st.bindAll({QStringLiteral("1905-01-01"), QStringLiteral("2026-12-31")});
        QString plan;
        while (st.step())
            plan += st.value(3).toString() + QLatin1Char('\n');
        return plan;
    };
    const QString plan = planOf(SalesRankingLinesSql());
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX ix_xsd_mx_ranking"))) << plan.toStdString();
    // The stock movement keeps reading its own, narrower index of the same lines.
    const QString movementPlan = planOf(QStringLiteral(
        "SELECT M.SPBM, M.SL FROM xsd_zb Z JOIN xsd_mx M ON Z.ID = M.ID WHERE Z.SH = 'T' AND Z.RQ BETWEEN ? AND ?"));
    EXPECT_TRUE(movementPlan.contains(QStringLiteral("COVERING INDEX ix_xsd_mx_id_spbm_sl"))) << movementPlan.toStdString();

    const QDate first = QDate::fromString(
        db.scalar(QStringLiteral("SELECT min(RQ) FROM xsd_zb WHERE SH = 'T'")).toString(), QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(first.isValid());
    const struct {
        const char* name;
        QDate from, to;
    } ranges[] = {{"first month", first, first.addMonths(1)},
                  {"a day in the middle", first.addDays(first.daysTo(last) / 2), first.addDays(first.daysTo(last) / 2)},
                  {"last month", last.addMonths(-1), last},
                  {"every year", first, last}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.name);
        const QList<QVariantList> fromIndex = Ranking(range.from, range.to);
        QList<QVariantList> fromLines;
        {
            // Without the index, as the ranking read before (rolled back).
            Transaction tx(db);
            db.exec(QStringLiteral("DROP INDEX ix_xsd_mx_ranking"));
            db.exec(QStringLiteral("CREATE INDEX ix_xsd_mx_id ON xsd_mx (ID)"));
            fromLines = Ranking(range.from, range.to);
        }
        EXPECT_EQ(fromIndex, fromLines);
        if (QString::fromLatin1(range.name) == QStringLiteral("every year")) {
            EXPECT_GT(fromIndex.size(), 10);
        }
    }
}


// Each goods' before-range, added and removed quantities, by the code case-folded.
using Movement = std::map<QString, std::tuple<std::optional<Decimal>, std::optional<Decimal>, std::optional<Decimal>>>;

Movement MovementOf(const StockMovement& m)
{
    Movement out;
    for (const StockMovement::Row& r : m.rows())
        out[r.code.toCaseFolded()] = {r.before, r.added, r.removed};
    return out;
}

// The summary as it was counted before the monthly sums: one pass over every approved
// line before the range, then the range.
Movement WholeHistoryMovement(Database& db, const QString& category, const QDate& from, const QDate& to)
{
    StockMovement before(category);
    before.Calculate(db, QDate(1905, 1, 1), from.addDays(-1));
    StockMovement range(category);
    range.Calculate(db, from, to);
    Movement out;
    for (const StockMovement::Row& r : before.rows())
        std::get<0>(out[r.code.toCaseFolded()]) = r.added.value_or(Decimal()) - r.removed.value_or(Decimal());
    for (const StockMovement::Row& r : range.rows()) {
        auto& m = out[r.code.toCaseFolded()];
        std::get<1>(m) = r.added;
        std::get<2>(m) = r.removed;
    }
    return out;
}

// The stock movement takes the stock before its range from the monthly sums; its
// figures are those of a pass over the whole history, for ranges at the start,
// middle and end of the years (month edges included), for every category and one.
TEST_F(SmallShop, StockMovementFromTheMonthlySumsEqualsAPassOverTheWholeHistory)
{
    Database& db = dm().db();
    const QDate last = QDate::fromString(bench::ShopOptions().lastDay, QStringLiteral("yyyy-MM-dd"));
    const QDate first = QDate::fromString(
        db.scalar(QStringLiteral("SELECT min(RQ) FROM rkd_zb WHERE SH = 'T'")).toString(), QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(first.isValid());
    const QDate middle = first.addDays(first.daysTo(last) / 2);
    const QString category =
        db.scalar(QStringLiteral("SELECT LB FROM bm_sp WHERE LB <> '' GROUP BY LB ORDER BY count(*) DESC LIMIT 1"))
            .toString();
    ASSERT_FALSE(category.isEmpty());
    const struct {
        const char* name;
        QDate from, to;
    } ranges[] = {{"before the first document", first.addYears(-1), first.addDays(-1)},
                  {"the first day", first, first},
                  {"the first month", first, first.addMonths(1)},
                  {"a day in the middle", middle, middle},
                  {"a month's first day", QDate(middle.year(), middle.month(), 1), QDate(middle.year(), middle.month(), 1)},
                  {"a month's last day", QDate(middle.year(), middle.month(), 1).addDays(-1), middle},
                  {"the last day", last, last},
                  {"every year", first, last},
                  {"after the last document", last.addDays(1), last.addDays(30)}};
    for (const QString& key : {AllCategoriesKey(), category}) {
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::string(range.name) + " " + key.toStdString());
            StockMovement now(key);
            now.Summarize(db, range.from, range.to);
            const Movement got = MovementOf(now);
            EXPECT_EQ(got, WholeHistoryMovement(db, key, range.from, range.to));
            if (QString::fromLatin1(range.name) == QStringLiteral("the last day")) {
                const auto withStock = std::count_if(got.begin(), got.end(), [](const auto& row) {
                    return std::get<0>(row.second).has_value();
                });
                EXPECT_GE(withStock, 3);
            }
        }
    }
}

}  // namespace
}  // namespace zq::test
