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
#include "query_kinds.h"
#include "report_table.h"
#include "sales_statistics.h"
#include "shell/program_dir.h"
#include "shop_database.h"
#include "stock_posting.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LayerRulesAlone : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        zq::dm().setDatabase(zq::OpenShopDatabase());
    }
    zq::Database& db() { return zq::dm().db(); }
    QTemporaryDir home;
};

TEST_F(LayerRulesAlone, MasterDataRulesLookUpCodesAndCategories)
{
    db().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('01', '婚纱')"));
    db().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES ('SP1', '白纱', '01')"));
    EXPECT_TRUE(zq::GoodsCodeExists(db(), QStringLiteral("sp1")));
    EXPECT_FALSE(zq::GoodsCodeExists(db(), QStringLiteral("SP2")));
    const std::vector<zq::CategoryNode> nodes = zq::ReadCategoryNodes(db());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].label(), QStringLiteral("01.婚纱"));
}

TEST_F(LayerRulesAlone, DocumentRulesPostStockInTheCallersTransaction)
{
    {
        zq::Transaction tx(db());
        zq::StockPosting posting(db(), zq::NegativeStock::WarnPurchase);
        posting.post({QStringLiteral("SP1"), QStringLiteral("通用"), QStringLiteral("均码"), std::nullopt,
                      zq::Decimal(3), zq::Decimal(10), zq::Decimal(0)});
        tx.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM = 'SP1'")).toDouble(), 3.0);
    EXPECT_EQ(zq::Decimal::fromVariant(db().scalar(QStringLiteral("SELECT CBJJ FROM kc_kcdtb WHERE SPBM = 'SP1'"))),
              *zq::Decimal::parse(u"3.33"));
}

TEST_F(LayerRulesAlone, ReportRulesBuildListsThatRunAndKnowTheLunarDate)
{
    zq::ListConditions conditions;
    conditions.from = QDate(2026, 1, 1);
    conditions.to = QDate(2026, 1, 31);
    for (const zq::QueryKind& kind : zq::QueryKinds()) {
        SCOPED_TRACE(kind.menuItem.toStdString());
        conditions.basis = kind.bases.value(0);
        const zq::ListStatement statement = zq::BuildListStatement(kind, conditions);
        ASSERT_TRUE(statement.isValid());
        zq::Statement st = db().prepare(statement.sql);
        for (int i = 0; i < statement.params.size(); ++i)
            st.bind(i + 1, statement.params[i]);
        EXPECT_FALSE(st.step()) << "a new shop has no documents";
    }
    zq::ReportTable ranking(zq::SalesRankingFields());
    ranking.append();
    zq::FillSalesRanking(db(), ranking, conditions.from, conditions.to);
    EXPECT_EQ(ranking.rowCount(), 0);
    const int newYear = zq::SolarToLunar(QDate(2026, 2, 17));
    EXPECT_EQ(zq::LunarMonth(newYear), 1);
    EXPECT_EQ(zq::LunarDay(newYear), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
