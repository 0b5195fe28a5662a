/*
 * Tests the goods rules functions directly against the test database, with no windows involved. It
 * covers the delete guard, pushing category points rules down to goods, the category filter and
 * tree nodes, pinyin initials, pasting one goods onto another, and quick-add numbering and price
 * parsing. The fixture's helpers insert rows with bound parameters and read one column expression
 * of one goods back as text.
 */
#include "category_tree.h"
#include "goods_rules.h"

#include "support/test_env.h"

namespace zq {
namespace {

class GoodsRulesTest : public test::DbTest {
protected:
    void addCategory(const QString& code, const QString& name, const QString& rule = {})
    {
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC, JFGZ) VALUES (?, ?, ?)"), {code, name, rule});
    }
    void addGoods(const QString& code, const QVariant& category, const QString& name = {}, const QString& rule = {})
    {
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB, JFGZ) VALUES (?, ?, ?, ?)"),
                        {code, name, category, rule});
    }
    QString goodsText(const QString& code, const QString& column)
    {
        return scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM bm_sp WHERE BM = ?"), {code}).toString();
    }
};

TEST_F(GoodsRulesTest, DeleteGuardNamesTheFirstUseInItsOrder)
{
    struct Use {
        const char* insert;
        const char* name;
    };
    // In the guard's order; each case adds one more use, and the name of the first stays.
    const Use uses[] = {
        {"INSERT INTO rkd_mx (ID, SPBM) VALUES ('r', 'G1')", "入库单"},
        {"INSERT INTO xsd_mx (ID, SPBM) VALUES ('x', 'G2')", "销售单"},
        {"INSERT INTO pdd_mx (ID, SPBM) VALUES ('p', 'G3')", "盘点单"},
        {"INSERT INTO thd_mx (ID, SPBM) VALUES ('t', 'G4')", "采购退货单"},
        {"INSERT INTO xtd_mx (ID, SPBM) VALUES ('s', 'G5')", "销售退货单"},
        {"INSERT INTO czghd_mx (ID, SPBM) VALUES ('c', 'G6')", "出租、归还单"},
        {"INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, JCSL) VALUES ('G7', '通用', '均码', 1)", "库存"},
    };
    for (const Use& use : uses)
        database().exec(QString::fromUtf8(use.insert));
    // Goods G1 to G7 each appear in exactly one place, namely uses[i], so each must be named by
    // that place.
    for (int i = 0; i < 7; ++i) {
        const QString code = QStringLiteral("G%1").arg(i + 1);
        EXPECT_EQ(GoodsInUseBy(database(), code), QString::fromUtf8(uses[i].name)) << code.toStdString();
    }
    // G1 also sold and counted: the receipt still comes first; codes are matched without case.
    database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM) VALUES ('x2', 'g1')"));
    database().exec(QStringLiteral("INSERT INTO pdd_mx (ID, SPBM) VALUES ('p2', 'g1')"));
    // The query uses lower-case g1 while the receipt row holds G1, and that receipt still wins
    // over the later sale and count rows.
    EXPECT_EQ(GoodsInUseBy(database(), QStringLiteral("g1")), QStringLiteral("入库单"));
    // An emptied stock row and unused goods do not hold it.
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1) VALUES ('G8', '通用', '均码')"));
    // This stock row has no JCSL value, unlike G7's row with 1.
    EXPECT_EQ(GoodsInUseBy(database(), QStringLiteral("G8")), QString());
    EXPECT_EQ(GoodsInUseBy(database(), QStringLiteral("G9")), QString());
    EXPECT_EQ(GoodsInUseMessage(QStringLiteral("入库单")), QStringLiteral("当前商品在入库单使用过，无法删除！"));
}

TEST_F(GoodsRulesTest, PointsRulePushReachesOnlyGoodsOfAnExactCategory)
{
    addCategory(QStringLiteral("K1"), QStringLiteral("礼服"), QStringLiteral("10"));
    addCategory(QStringLiteral("K2"), QStringLiteral("西装"), QString());
    addGoods(QStringLiteral("K10001"), QStringLiteral("K1"), {}, QStringLiteral("5"));
    addGoods(QStringLiteral("K10002"), QStringLiteral("k1"), {}, QStringLiteral("5"));   // case-blind match
    addGoods(QStringLiteral("K10003"), QStringLiteral("K11"), {}, QStringLiteral("5"));  // no such category
    addGoods(QStringLiteral("K20001"), QStringLiteral("K2"), {}, QStringLiteral("7"));   // category rule empty
    addGoods(QStringLiteral("X1"), QVariant(), {}, QStringLiteral("3"));                 // no category

    // The three rows changed are K10001, K10002 and K20001. K20001 counts because an empty
    // category rule still overwrites the goods' rule, as the check for K20001 below shows.
    EXPECT_EQ(PushCategoryPointsRules(database()), 3);
    EXPECT_EQ(goodsText(QStringLiteral("K10001"), QStringLiteral("JFGZ")), QStringLiteral("10"));
    EXPECT_EQ(goodsText(QStringLiteral("K10002"), QStringLiteral("JFGZ")), QStringLiteral("10"));
    EXPECT_EQ(goodsText(QStringLiteral("K10003"), QStringLiteral("JFGZ")), QStringLiteral("5"));
    EXPECT_EQ(goodsText(QStringLiteral("K20001"), QStringLiteral("JFGZ")), QString());
    EXPECT_EQ(goodsText(QStringLiteral("X1"), QStringLiteral("JFGZ")), QStringLiteral("3"));
}

TEST_F(GoodsRulesTest, CategoryGoodsIncludeSubCategoriesAndKeepLikeWildcards)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("K1"));
    addGoods(QStringLiteral("A2"), QStringLiteral("K12"));
    addGoods(QStringLiteral("A3"), QStringLiteral("K2"));
    addGoods(QStringLiteral("A4"), QStringLiteral("K%"));
    addGoods(QStringLiteral("A5"), QVariant());
    // The filter supplies a WHERE fragment and its parameters, which are bound here rather than
    // pasted into the SQL.
    auto codes = [this](const QString& category) {
        const GoodsOfCategory f = GoodsOfCategoryFilter(category);
        QStringList list;
        Statement st = database().prepare(QStringLiteral("SELECT BM FROM bm_sp WHERE ") + f.where +
                                          QStringLiteral(" ORDER BY BM"));
        st.bindAll(f.params);
        while (st.step())
            list << st.value(0).toString();
        return list.join(QLatin1Char(','));
    };
    // K1 also takes K12, because a category covers the codes that start with it. K% is not taken,
    // because its % sits in the stored code, not in the pattern.
    EXPECT_EQ(codes(QStringLiteral("K1")), QStringLiteral("A1,A2"));
    EXPECT_EQ(codes(QStringLiteral("k12")), QStringLiteral("A2"));
    // "_1" matches any one character before 1, so it finds K1 and K12. "%2" below finds K12 and
    // K2.
    EXPECT_EQ(codes(QStringLiteral("_1")), QStringLiteral("A1,A2"));  // "_" and "%" keep their meaning
    EXPECT_EQ(codes(QStringLiteral("%2")), QStringLiteral("A2,A3"));
    // The root code selects every row, even A5, which has no category.
    EXPECT_EQ(codes(CategoryRootCode()), QStringLiteral("A1,A2,A3,A4,A5"));

    addCategory(QStringLiteral("K2"), QStringLiteral("西装"));
    addCategory(QStringLiteral("K1"), QStringLiteral("礼服"), QStringLiteral("10"));
    // The rows were inserted K2 first, yet the nodes come back ordered by code, each labelled
    // code.name.
    const std::vector<CategoryNode> nodes = ReadCategoryNodes(database());
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].label(), QStringLiteral("K1.礼服"));
    EXPECT_EQ(nodes[1].label(), QStringLiteral("K2.西装"));
    EXPECT_EQ(CategoryPointsRule(database(), QStringLiteral("K1")), QStringLiteral("10"));
    EXPECT_EQ(CategoryPointsRule(database(), CategoryRootCode()), QString());
}

TEST_F(GoodsRulesTest, PinyinRegenerationStoresEveryRow)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("K1"), QStringLiteral("婚纱礼服"));
    addGoods(QStringLiteral("A2"), QStringLiteral("K1"), QStringLiteral("西装 XL"));
    RecordSet goods;
    goods.openTable(database(), QStringLiteral("bm_sp"), {}, {}, QStringLiteral("BM"));
    QList<int> steps;
    RegenerateGoodsPinyin(database(), goods, [&steps](int n) { steps << n; });
    // The callback runs once per row with a count starting at 1, and after the run nothing is left
    // pending in the record set.
    EXPECT_EQ(steps, (QList<int>{1, 2}));
    EXPECT_FALSE(goods.hasPendingUpdates());
    EXPECT_EQ(goodsText(QStringLiteral("A1"), QStringLiteral("JP")), QStringLiteral("HSLF"));
    // The Latin part and the space survive, and only the Chinese characters become initials.
    EXPECT_EQ(goodsText(QStringLiteral("A2"), QStringLiteral("JP")), QStringLiteral("XZ XL"));

    // A name of 60 letters keeps 60 initials, more than JP holds: the run stops before any row changes.
    addGoods(QStringLiteral("A3"), QStringLiteral("K1"), QString(60, QLatin1Char('w')));
    // A1's name changes to 婚纱, so a run that wrote rows one at a time would leave HS there. The
    // check for A1 below shows it still holds HSLF.
    database().exec(QStringLiteral("UPDATE bm_sp SET MC = '婚纱' WHERE BM = 'A1'"));
    // The record set must be requeried to see A3 and A1's new name before the run.
    goods.requery(database());
    try {
        RegenerateGoodsPinyin(database(), goods);
        ADD_FAILURE() << "initials over 50 characters were stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("商品“A3”的“简拼”（JP）最多只能输入50个字符！"));
    }
    EXPECT_FALSE(goods.hasPendingUpdates());
    EXPECT_EQ(goodsText(QStringLiteral("A1"), QStringLiteral("JP")), QStringLiteral("HSLF"));
    EXPECT_TRUE(goodsText(QStringLiteral("A3"), QStringLiteral("JP")).isEmpty());
}

TEST_F(GoodsRulesTest, PasteCopiesEverythingButTheCode)
{
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB, TP, LSJ, QCKC, TDZ) "
                                   "VALUES ('S1', '婚纱''A', 'K1', '/p/a.jpg', 12.5, 3, 1)"));
    addGoods(QStringLiteral("T1"), QStringLiteral("K2"), QStringLiteral("旧"));
    RecordSet goods;
    goods.openTable(database(), QStringLiteral("bm_sp"), QStringLiteral("BM = ?"), {QStringLiteral("T1")});
    // The source is looked up with lower-case s1 against S1, and a missing code gives an empty
    // result, as the last line checks.
    const auto source = ReadGoodsRow(database(), QStringLiteral("s1"));
    ASSERT_TRUE(source);
    PasteGoodsRow(goods, 0, *source);
    goods.applyUpdates(database());
    EXPECT_EQ(goodsText(QStringLiteral("T1"), QStringLiteral("MC")), QStringLiteral("婚纱'A"));
    EXPECT_EQ(goodsText(QStringLiteral("T1"), QStringLiteral("LB")), QStringLiteral("K1"));
    EXPECT_EQ(goodsText(QStringLiteral("T1"), QStringLiteral("TP")), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(goodsText(QStringLiteral("T1"), QStringLiteral("LSJ")), QStringLiteral("12.5"));
    // Still exactly two rows, so the paste overwrote T1 in place and left its code alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_sp WHERE BM IN ('S1', 'T1')")).toInt(), 2);
    EXPECT_FALSE(ReadGoodsRow(database(), QStringLiteral("gone")));
}

TEST_F(GoodsRulesTest, QuickAddNumbersInsideTheExactCategoryAndStoresWhatWasTyped)
{
    addGoods(QStringLiteral("K30017"), QStringLiteral("K3"));
    addGoods(QStringLiteral("K30016"), QStringLiteral("K3"));
    // K39999 is higher, but it sits in K31, so it does not raise K3's next code above K30018.
    addGoods(QStringLiteral("K39999"), QStringLiteral("K31"));  // a sub-category does not count
    EXPECT_EQ(ProposeQuickAddCode(database(), QStringLiteral("K3")), QStringLiteral("K30018"));
    EXPECT_EQ(ProposeQuickAddCode(database(), QStringLiteral("K4")), QString());

    struct Price {
        const char* typed;
        double stored;
    };
    // Text that is not a number, or that overflows, like 1e999, is stored as 0, and spaces around
    // a number are ignored. Values round to two places with halves away from zero: 12.345 becomes
    // 12.35, and -1.005 becomes -1.01 even though its nearest double lies slightly nearer zero.
    const Price prices[] = {{"abc", 0}, {"1e999", 0}, {"-", 0}, {"", 0}, {"12.345", 12.35}, {"-3", -3}, {"-1.005", -1.01}, {" 8 ", 8}};
    int n = 0;
    for (const Price& p : prices) {
        NewGoods g;
        // The quote in Q'1, Q'2 and so on shows the code is bound, not spliced into SQL.
        g.BM = QStringLiteral("Q'%1").arg(++n);
        g.MC = QStringLiteral("婚纱礼服");
        g.JJ = QString::fromUtf8(p.typed);
        g.LSJ = QString::fromUtf8(p.typed);
        g.LB = QStringLiteral("K3");
        g.JFGZ = QStringLiteral("10");
        AddGoods(database(), g);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT JJ FROM bm_sp WHERE BM = ?"), {g.BM}).toDouble(), p.stored) << p.typed;
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT LSJ FROM bm_sp WHERE BM = ?"), {g.BM}).toDouble(), p.stored);
    }
    // The first row gets initials HSLF from its name, 11 in TDZ||TJF, and the typed points rule
    // and category.
    EXPECT_EQ(goodsText(QStringLiteral("Q'1"), QStringLiteral("JP || '/' || TDZ || TJF || '/' || JFGZ || '/' || LB")),
              QStringLiteral("HSLF/11/10/K3"));
    EXPECT_TRUE(GoodsCodeExists(database(), QStringLiteral("q'1")));
    NewGoods duplicate;
    duplicate.BM = QStringLiteral("q'1");
    // The duplicate check ignores case, so q'1 collides with Q'1 and AddGoods throws.
    EXPECT_THROW(AddGoods(database(), duplicate), DbError);
}

}  // namespace
}  // namespace zq
