// The rules of the master data, the documents and the reports without widgets: this
// program links every object of their three libraries (with the app rules and the
// core below them) and nothing of the widget part, and calls each of them on a
// fresh shop. A widget slipping into one of those rules would fail this link.
#include "category_tree.h"
#include "program_folder_test.h"
#include "data_module.h"
#include "db/database.h"
#include "goods_rules.h"
#include "lunar_calendar.h"
#include "money/decimal.h"
#include "money_figures.h"
#include "query_kinds.h"
#include "report_table.h"
#include "reservation_check.h"
#include "sales_lines.h"
#include "sales_statistics.h"
#include "shell/program_dir.h"
#include "shop_database.h"
#include "stock_posting.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture for the layer-rules tests: on top of the temporary program folder of ProgramFolderTest
// it opens the shop database and hands it to the data module, so each test starts on a freshly
// made shop.
class LayerRulesAlone : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it points ZELQUA_HOME at the temporary folder and resets
        // the program folder, so the shop opened on the next line is made inside that folder.
        ProgramFolderTest::SetUp();
        // The opened database is handed to the data module; the base TearDown closes it again
        // after each test.
        zq::dm().setDatabase(zq::OpenShopDatabase());
    }
    // Shorthand for the data module's connection, which every test below runs its SQL and its
    // rules against.
    zq::Database& db() { return zq::dm().db(); }
    QTemporaryDir home;
};

TEST_F(LayerRulesAlone, MasterDataRulesLookUpCodesAndCategories)
{
    db().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('01', '婚纱')"));
    db().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES ('SP1', '白纱', '01')"));
    // The goods row was stored with the code 'SP1', so the lookup of 'sp1' is expected to match
    // whatever the case, while 'SP2' has no row at all.
    EXPECT_TRUE(zq::GoodsCodeExists(db(), QStringLiteral("sp1")));
    EXPECT_FALSE(zq::GoodsCodeExists(db(), QStringLiteral("SP2")));
    // One category row was inserted, so exactly one node is expected; its label joins code and
    // name with a dot: '01' and '婚纱' give "01.婚纱".
    const std::vector<zq::CategoryNode> nodes = zq::ReadCategoryNodes(db());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].label(), QStringLiteral("01.婚纱"));
}

TEST_F(LayerRulesAlone, DocumentRulesPostStockInTheCallersTransaction)
{
    {
        // The posting writes through the caller's open transaction; the reads after the block see
        // the stock only because commit ran before the transaction left scope.
        zq::Transaction tx(db());
        zq::StockPosting posting(db(), zq::NegativeStock::WarnPurchase);
        posting.post({QStringLiteral("SP1"), QStringLiteral("通用"), QStringLiteral("均码"), std::nullopt,
                      zq::Decimal(3), zq::Decimal(10), zq::Decimal(0)});
        tx.commit();
    }
    // The posting is expected to leave quantity 3 and a cost price of 3.33, which is 10 divided by
    // 3 kept to two places.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM = 'SP1'")).toDouble(), 3.0);
    EXPECT_EQ(zq::Decimal::fromVariant(db().scalar(QStringLiteral("SELECT CBJJ FROM kc_kcdtb WHERE SPBM = 'SP1'"))),
              *zq::Decimal::parse(u"3.33"));
}

TEST_F(LayerRulesAlone, ReportRulesBuildListsThatRunAndKnowTheLunarDate)
{
    // One January 2026 range serves every list kind and the sales ranking below.
    zq::ListConditions conditions;
    conditions.from = QDate(2026, 1, 1);
    conditions.to = QDate(2026, 1, 31);
    for (const zq::QueryKind& kind : zq::QueryKinds()) {
        SCOPED_TRACE(kind.menuItem.toStdString());
        // Each kind is built with its first basis; QList::value(0) yields a default-constructed
        // entry for a kind that lists no bases.
        conditions.basis = kind.bases.value(0);
        const zq::ListStatement statement = zq::BuildListStatement(kind, conditions);
        ASSERT_TRUE(statement.isValid());
        zq::Statement st = db().prepare(statement.sql);
        // Placeholders are numbered from 1, so params[i] is bound to placeholder i + 1.
        for (int i = 0; i < statement.params.size(); ++i)
            st.bind(i + 1, statement.params[i]);
        EXPECT_FALSE(st.step()) << "a new shop has no documents";
    }
    zq::ReportTable ranking(zq::SalesRankingFields());
    // A row is appended before the fill; the expected count of 0 afterwards means the fill
    // replaces the table's rows rather than adding to them.
    ranking.append();
    zq::FillSalesRanking(db(), ranking, conditions.from, conditions.to);
    EXPECT_EQ(ranking.rowCount(), 0);
    // 17 February 2026 is expected to fall on the first day of the first lunar month, read back
    // from the returned int through LunarMonth and LunarDay.
    const int newYear = zq::SolarToLunar(QDate(2026, 2, 17));
    EXPECT_EQ(zq::LunarMonth(newYear), 1);
    EXPECT_EQ(zq::LunarDay(newYear), 1);
}

// Rules that windows used to hold: the reservation's bookings, the sales return's
// open amount, the journal's balances.
TEST_F(LayerRulesAlone, RulesOnceInWindowsRunAlone)
{
    db().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, YYSH, SH, ZJRQ, GHRQ) "
                             "VALUES ('R1', '2026-01-10', 'T', 'F', '2026-01-20', '2026-01-22')"));
    db().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SL) VALUES ('R1', 'HS01', 1)"));
    const zq::BookingQuery query{QStringLiteral("HS01"), QDate(2026, 1, 21), QDate(2026, 1, 25), QString()};
    EXPECT_EQ(zq::Bookings(db(), query).size(), 1);
    EXPECT_TRUE(zq::ReservationCheck(db(), QStringLiteral("R1")).isEmpty() ||
                !zq::ReservationClashes(zq::ReservationCheck(db(), QStringLiteral("R1"))));
    EXPECT_EQ(zq::SalesReturnOpenAmount(QVariant(100.0), zq::Decimal(30)), zq::Decimal(70));
    const std::vector<zq::JournalRow> rows = zq::JournalRows(db(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    const zq::JournalBalances b = zq::JournalBalancesOf(db(), rows, QDate(2026, 1, 1), QDate(2026, 1, 31), QDate(2026, 1, 31));
    EXPECT_TRUE(b.carriedIn.balance().isZero());
    EXPECT_TRUE(zq::DailyCash(db(), QDate(2026, 1, 15)).dayCash.isZero());
}

}  // namespace

int main(int argc, char** argv)
{
    // A QCoreApplication, not a QApplication: nothing linked here may need a display.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
