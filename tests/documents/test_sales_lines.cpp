// The sales line arithmetic: the fill's even-cent price, the recomputations half up,
// points and their refusals, totals with the walk-in customer, double points, the
// customer's factor and price column, and the reservation warning.
#include "reservation_check.h"
#include "sales_lines.h"

#include "support/test_env.h"

namespace zq::test {

namespace {

Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

SalesLine goodsLine(bool discountable, bool earnsPoints, const char* rule = "")
{
    SalesLine l;
    l.TDZ = discountable;
    l.TJF = earnsPoints;
    l.JFGZ = QString::fromLatin1(rule);
    return l;
}

}  // namespace

TEST(SalesLineFill, PricesTheLineToTheEvenCentByTheFactor)
{
    struct Case {
        const char* list;
        const char* cost;
        bool discountable;
        const char* factor;
        const char* price;
        const char* margin;
    };
    const Case cases[] = {
        {"0.25", "0", true, "0.5", "0.12", "0.12"},    // the tie goes to the even cent
        {"0.75", "0", true, "0.5", "0.38", "0.38"},
        {"0.25", "0", false, "0.5", "0.25", "0.25"},   // not discountable: factor 1
        {"100", "120", true, "0.8", "80", "-40"},      // sold below cost
        {"95", "60.1234", true, "1", "95", "34.8766"}, // the average cost as it stands
    };
    for (const Case& c : cases) {
        SalesLine l = goodsLine(c.discountable, true);
        FillSalesLinePrices(l, D(c.list), D(c.cost), D(c.factor), Decimal(1));
        EXPECT_EQ(l.SL, Decimal(1)) << c.list;
        EXPECT_EQ(l.ZK, c.discountable ? D(c.factor) : Decimal(1)) << c.list;
        EXPECT_EQ(l.DJ, D(c.price)) << c.list;
        EXPECT_EQ(l.JE, D(c.price)) << c.list;
        EXPECT_EQ(l.ML, D(c.margin)) << c.list;
        EXPECT_EQ(l.TJFJE, D(c.price)) << c.list;
    }
}

TEST(SalesLineFill, PointsByTheGoodsRuleOrTheStoreAndRefusedForAZeroDivisor)
{
    SalesLine own = goodsLine(false, true, "10");
    FillSalesLinePrices(own, Decimal(95), Decimal(0), Decimal(1), Decimal(1));
    EXPECT_EQ(own.MXJF, D("9.5"));
    SalesLine store = goodsLine(false, true, "按店");
    FillSalesLinePrices(store, Decimal(95), Decimal(0), Decimal(1), Decimal(5));
    EXPECT_EQ(store.MXJF, Decimal(19));
    // A line that earns nothing keeps its points amount (0) and has no points.
    SalesLine none = goodsLine(false, false);
    FillSalesLinePrices(none, Decimal(95), Decimal(0), Decimal(1), Decimal(1));
    EXPECT_EQ(none.MXJF, Decimal(0));

    for (const auto& [rule, perPoint] : {std::pair{"0", "1"}, std::pair{"", "0"}, std::pair{"x", "0"}}) {
        SalesLine l = goodsLine(false, true, rule);
        EXPECT_THROW(FillSalesLinePrices(l, Decimal(10), Decimal(0), Decimal(1), D(perPoint)), SalesLineIncomplete)
            << rule;
    }
}

TEST(SalesLineRecompute, EachChangeHalfUp)
{
    // Not discountable, filled at factor 1; F11 to 0.5 on 0.25 gives 0.13 (half up).
    SalesLine l = goodsLine(false, true);
    FillSalesLinePrices(l, D("0.25"), Decimal(0), D("0.5"), Decimal(1));
    l.ZK = D("0.5");
    RecomputeSalesLine(l, SalesLineChange::Discount, Decimal(1));
    EXPECT_EQ(l.DJ, D("0.13"));
    EXPECT_EQ(l.JE, D("0.13"));

    SalesLine m = goodsLine(true, true);
    FillSalesLinePrices(m, D("0.30"), Decimal(0), Decimal(1), Decimal(1));
    m.ZK = D("0.95");
    RecomputeSalesLine(m, SalesLineChange::Discount, Decimal(1));
    EXPECT_EQ(m.DJ, D("0.29"));  // 0.285 half up

    // Quantity: amount, margin and points follow.
    SalesLine q = goodsLine(true, true, "10");
    FillSalesLinePrices(q, Decimal(95), D("60.005"), Decimal(1), Decimal(1));
    q.SL = 3;
    RecomputeSalesLine(q, SalesLineChange::QuantityOrPrice, Decimal(1));
    EXPECT_EQ(q.JE, Decimal(285));
    EXPECT_EQ(q.ML, D("104.99"));  // 3 x 34.995 = 104.985 half up
    EXPECT_EQ(q.MXJF, D("28.5"));

    // F12: the amount sets margin and points, the unit price stays.
    q.JE = Decimal(250);
    RecomputeSalesLine(q, SalesLineChange::Amount, Decimal(1));
    EXPECT_EQ(q.DJ, Decimal(95));
    EXPECT_EQ(q.ML, D("69.99"));  // 250 - 180.015
    EXPECT_EQ(q.MXJF, Decimal(25));

    // The cost: the margin only; a negative margin keeps its whole cents.
    q.JJ = Decimal(100);
    RecomputeSalesLine(q, SalesLineChange::Cost, Decimal(1));
    EXPECT_EQ(q.ML, Decimal(-50));
    EXPECT_EQ(q.MXJF, Decimal(25));

    // The list price alone recomputes nothing; the next discount takes it.
    q.ZQDJ = Decimal(200);
    RecomputeSalesLine(q, SalesLineChange::ListPrice, Decimal(1));
    EXPECT_EQ(q.DJ, Decimal(95));
    q.ZK = D("0.5");
    RecomputeSalesLine(q, SalesLineChange::Discount, Decimal(1));
    EXPECT_EQ(q.DJ, Decimal(100));
    EXPECT_EQ(q.JE, Decimal(300));
}

TEST(SalesTotals, SumsPointsAndOpenAmount)
{
    SalesLine a = goodsLine(false, true, "10");
    FillSalesLinePrices(a, Decimal(95), Decimal(50), Decimal(1), Decimal(1));
    const QList<SalesLine> two{a, a};
    SalesTotals t = ComputeSalesTotals(two, QStringLiteral("K001"), Decimal(0));
    EXPECT_EQ(t.ZJE, Decimal(190));
    EXPECT_EQ(t.ZSL, Decimal(2));
    EXPECT_EQ(t.ZML, Decimal(90));
    EXPECT_EQ(t.JF, QStringLiteral("19"));
    EXPECT_EQ(t.QK, Decimal(190));
    EXPECT_EQ(t.ZL, Decimal(0));
    // The walk-in customer earns nothing; cash above the total is change.
    t = ComputeSalesTotals(two, QStringLiteral("999"), Decimal(200));
    EXPECT_EQ(t.JF, QStringLiteral("0"));
    EXPECT_EQ(t.QK, Decimal(0));
    EXPECT_EQ(t.ZL, Decimal(10));
    // Points are cut to the whole number.
    SalesLine b = goodsLine(false, true, "10");
    FillSalesLinePrices(b, D("99.99"), Decimal(0), Decimal(1), Decimal(1));
    EXPECT_EQ(ComputeSalesTotals({b}, QStringLiteral("K001"), Decimal(0)).JF, QStringLiteral("9"));
}

TEST(SalesTotals, DoublePointsTwiceQuadruplesAndHalvesBack)
{
    QString jf = QStringLiteral("19");
    jf = *DoublePointsText(jf);
    jf = *DoublePointsText(jf);
    EXPECT_EQ(jf, QStringLiteral("76"));
    EXPECT_EQ(*HalvePointsText(QStringLiteral("19")), QStringLiteral("9.5"));
    EXPECT_FALSE(DoublePointsText(QStringLiteral("abc")).has_value());
}

TEST(SalesCustomer, FactorAndPriceColumn)
{
    EXPECT_EQ(CustomerDiscountFactor(QVariant(), QVariant()), Decimal(1));
    EXPECT_EQ(CustomerDiscountFactor(0.9, 0.8), D("0.8"));
    EXPECT_EQ(CustomerDiscountFactor(0.9, 0.95), D("0.9"));  // never above the store's
    EXPECT_EQ(CustomerDiscountFactor(0.9, QString()), D("0.9"));
    EXPECT_EQ(PriceColumnOfLevel(QStringLiteral("售价二")), QStringLiteral("2"));
    EXPECT_EQ(PriceColumnOfLevel(QStringLiteral("原价")), QStringLiteral("0"));
    EXPECT_FALSE(PriceColumnOfLevel(QStringLiteral("批发价")).has_value());
    EXPECT_EQ(PriceColumnField(QStringLiteral("0")), QStringLiteral("LSJ"));
    EXPECT_EQ(PriceColumnField(QStringLiteral("5")), QStringLiteral("SJ5"));
    EXPECT_TRUE(PriceColumnField(QStringLiteral("6")).isEmpty());
}

class SalesLookupTest : public DbTest {};

TEST_F(SalesLookupTest, QuickEntryCountsStockRowsAndTheListWantsTheCodeExactly)
{
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM, JP) VALUES ('X13A', '裙', '111', 'QZ'), "
                                   "('X13B', '裙', '222', 'QZ'), ('P%', '百分', '333', 'BF')"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('X13A', '红', 'M', 1), "
                                   "('X13B', '红', 'M', 2), ('X13B', '白', 'S', 0), ('P%', '红', 'M', 1)"));
    EXPECT_EQ(CountSalesStockMatches(database(), QStringLiteral("13")), 2);  // the zero row is left out
    const BoundStatement q = SalesStockMatchListQuery(QStringLiteral("13"));
    Statement s = database().prepare(q.sql);
    s.bindAll(q.params);
    EXPECT_FALSE(s.step());  // only a code substring: the list shows neither
    // "%" typed is a percent sign, not a wildcard.
    EXPECT_EQ(CountSalesStockMatches(database(), QStringLiteral("%")), 1);
    EXPECT_EQ(FirstSalesStockMatch(database(), QStringLiteral("P%"))->value(QStringLiteral("SPBM")).toString(),
              QStringLiteral("P%"));
    EXPECT_EQ(CountSalesStockMatches(database(), QStringLiteral("'\"")), 0);
}

TEST_F(SalesLookupTest, ReservationWarningOverApprovedUnrentedReservations)
{
    // Nothing reserved and nothing in stock still warns, with 0 and 0.
    EXPECT_EQ(ReservationWarning(database(), QStringLiteral("A"), QStringLiteral("红"), QStringLiteral("M")),
              QStringLiteral("本商品已预约出0件，库存量为0件，请慎重选择！"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('A', '红', 'M', 2)"));
    EXPECT_FALSE(ReservationWarning(database(), QStringLiteral("A"), QStringLiteral("红"), QStringLiteral("M")));
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, YYSH, SH) VALUES ('R1', 'T', 'F'), ('R2', 'T', NULL), "
                                   "('R3', 'F', 'F'), ('R4', 'T', 'T')"));
    database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SCPH, SCPH1, SL) VALUES ('R1', 'A', '红', 'M', 1), "
                                   "('R2', 'A', '红', 'M', 1.5), ('R3', 'A', '红', 'M', 5), ('R4', 'A', '红', 'M', 5), "
                                   "('R1', 'A', '白', 'M', 9)"));
    EXPECT_EQ(ReservationWarning(database(), QStringLiteral("A"), QStringLiteral("红"), QStringLiteral("M")),
              QStringLiteral("本商品已预约出2.5件，库存量为2件，请慎重选择！"));
}

TEST_F(SalesLookupTest, CustomersByAnyPartOrExactly)
{
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, KH, JP, DH) VALUES ('K13', '张三', 'C1', 'ZS', '1380'), "
                                   "('K2', '李四', 'C2', 'LS', '13900'), ('K3', '王五', 'C3', 'WW', '777')"));
    EXPECT_EQ(FindCustomers(database(), QStringLiteral("13"), false).size(), 2);
    EXPECT_EQ(FindCustomers(database(), QStringLiteral("13"), true).size(), 0);
    EXPECT_EQ(FindCustomers(database(), QStringLiteral("K13"), true).size(), 1);
    EXPECT_EQ(FindCustomers(database(), QStringLiteral("99"), false).size(), 1);  // the walk-in customer
    EXPECT_EQ(FindCustomers(database(), QStringLiteral("_"), false).size(), 0);
    EXPECT_EQ(FindCustomers(database(), QString(100, QLatin1Char('\'')), false).size(), 0);
}

}  // namespace zq::test
