// The six stages of a rental document: the worked example with and without a
// reservation, stored value refunded by the stage's own method, the return
// settlement to the cent, washing on, off and changed in between, stock below
// zero, and every approve-then-cancel leaving the rows as they were.
#include "rental_approval.h"

#include "customer_account.h"
#include "settings_catalog.h"
#include "stock_posting.h"
#include "washing.h"
#include "support/test_env.h"

namespace zq::test {

namespace {

Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

class RentalApprovalTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZHQK, LJXF, ZJF) VALUES ('K1', '张', 1000, 0, 0, 0)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ, JCSL, YXQZ) "
                                       "VALUES ('A', '白', 'M', 2, 300, 150, 0, '2030-01-01')"));
        database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, KHBM, KHMC, ZJRQ, GHRQ, YSYJ, YSZJ, YS, YYSH, SH, QX) "
                                       "VALUES ('R1', '2026-01-10', 'K1', '张', '2026-01-15', '2026-01-16', 300, 200, 500, "
                                       "'F', 'F', 'F')"));
        database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SCPH, SCPH1, SL, TS, YJ, ZJ, ZZJ, CBJJ) "
                                       "VALUES ('R1', 'A', '白', 'M', 1, 1, 300, 200, 200, 150)"));
    }
    RentalStageResult run(RentalStage stage, const char* amount = "0", const char* method = "现金", bool washing = false)
    {
        Transaction tx(database());
        RentalStageInput in{QStringLiteral("R1"), D(amount), QString::fromUtf8(method), QDate(2026, 1, 15), washing};
        const RentalStageResult r = RunRentalStage(database(), stage, in);
        tx.commit();
        return r;
    }
    QString text(const QString& sql) { return scalar(sql).toString(); }
    QString doc() { return text(QStringLiteral("SELECT YYSK||'/'||SS||'/'||QXSK||'/'||SSJE||'/'||QK||'/'||QK_YY||'/'||QK_XS FROM czghd_zb WHERE ID='R1'")); }
    QString flags() { return text(QStringLiteral("SELECT YYSH||SH||QX FROM czghd_zb WHERE ID='R1'")); }
    QString account() { return text(QStringLiteral("SELECT LJXF||'/'||ZHQK||'/'||ZHYE||'/'||ZJF FROM bm_kh WHERE BM='K1'")); }
    QString stock() { return text(QStringLiteral("SELECT KCSL||'/'||KCJE||'/'||CBJJ||'/'||JCSL||'/'||YXQZ FROM kc_kcdtb")); }
    QString zt() { return text(QStringLiteral("SELECT IFNULL(ZT,'') FROM czghd_mx WHERE ID='R1'")); }
    // Every row a stage touches, as text.
    QString all() { return doc() + " " + flags() + " " + account() + " " + stock() + " [" + zt() + "]"; }
};

}  // namespace

TEST_F(RentalApprovalTest, WorkedExampleWithReservation)
{
    const QString start = all();
    run(RentalStage::Reserve, "100");
    EXPECT_EQ(doc(), QStringLiteral("100.0/0.0/0.0/100.0/400.0/400.0/0.0"));
    EXPECT_EQ(account(), QStringLiteral("100.0/400.0/1000.0/0.0"));
    EXPECT_EQ(text("SELECT YYSK_FS||YYSK_RQ FROM czghd_zb"), QStringLiteral("现金2026-01-15"));
    const QString reserved = all();

    const RentalStageResult rented = run(RentalStage::Rent, "400");
    EXPECT_EQ(doc(), QStringLiteral("100.0/400.0/0.0/500.0/0.0/400.0/0.0"));
    EXPECT_EQ(rented.label11, QStringLiteral("-300"));
    EXPECT_EQ(account(), QStringLiteral("500.0/0.0/1000.0/200.0"));
    EXPECT_EQ(stock(), QStringLiteral("1.0/150.0/150.0/1.0/2030-01-01"));  // expiry kept
    EXPECT_EQ(text("SELECT ZJRQ FROM bm_kh WHERE BM='K1'"), QStringLiteral("2026-01-10"));
    const QString rentedRows = all();

    run(RentalStage::Return, "-300");
    EXPECT_EQ(doc(), QStringLiteral("100.0/400.0/-300.0/200.0/0.0/400.0/0.0"));
    EXPECT_EQ(account(), QStringLiteral("200.0/0.0/1000.0/200.0"));
    EXPECT_EQ(stock(), QStringLiteral("2.0/300.0/150.0/0.0/2030-01-01"));
    EXPECT_EQ(flags(), QStringLiteral("TTT"));

    // Each cancel restores the rows of the stage before.
    const RentalStageResult back = run(RentalStage::CancelReturn);
    EXPECT_EQ(back.amountText, QStringLiteral("-300"));
    EXPECT_EQ(all(), rentedRows);
    EXPECT_EQ(run(RentalStage::CancelRent).amountText, QStringLiteral("400"));
    EXPECT_EQ(all(), reserved);
    EXPECT_EQ(run(RentalStage::CancelReserve).amountText, QStringLiteral("100"));
    // Everything as before the reservation, but the unpaid amount, which the cancel
    // works out as the total due less the money taken.
    EXPECT_EQ(doc(), QStringLiteral("0.0/0.0/0.0/0.0/500.0/0.0/0.0"));
    EXPECT_EQ(all().replace(QStringLiteral("0.0/500.0/0.0/0.0"), QStringLiteral("0.0/0.0/0.0/0.0")), start);
}

TEST_F(RentalApprovalTest, WithoutReservationTheReturnTakesTheArrearsBack)
{
    run(RentalStage::Rent, "300");
    EXPECT_EQ(doc(), QStringLiteral("0.0/300.0/0.0/300.0/200.0/0.0/200.0"));
    EXPECT_EQ(account(), QStringLiteral("300.0/200.0/1000.0/200.0"));
    // One cent either way is refused, and nothing changes.
    for (const char* off : {"-100.01", "-99.99"}) {
        const QString before = all();
        EXPECT_THROW(run(RentalStage::Return, off), DbError);
        EXPECT_EQ(all(), before);
    }
    run(RentalStage::Return, "-100");
    EXPECT_EQ(account(), QStringLiteral("200.0/0.0/1000.0/200.0"));
    run(RentalStage::CancelReturn);
    EXPECT_EQ(account(), QStringLiteral("300.0/200.0/1000.0/200.0"));
}

TEST_F(RentalApprovalTest, StoredValueIsRefundedByTheStagesOwnMethod)
{
    run(RentalStage::Reserve, "100", "充值金额");
    run(RentalStage::Rent, "400", "充值金额");
    run(RentalStage::Return, "-300", "充值金额");
    EXPECT_EQ(text("SELECT ZHYE FROM bm_kh WHERE BM='K1'"), QStringLiteral("800"));  // -100, -400, +300
    // The cancels after a reload, whatever the method box shows ("现金").
    run(RentalStage::CancelReturn, "0", "现金");
    EXPECT_EQ(text("SELECT ZHYE FROM bm_kh WHERE BM='K1'"), QStringLiteral("500"));
    run(RentalStage::CancelRent, "0", "现金");
    run(RentalStage::CancelReserve, "0", "现金");
    EXPECT_EQ(account(), QStringLiteral("0.0/0.0/1000.0/0.0"));
}

// Paid by stored value: the stage reads the balance inside its transaction, so what
// another till spent meanwhile counts; a short balance refuses the stage whole.
TEST_F(RentalApprovalTest, AStageByStoredValueBeyondTheBalanceIsRefusedWhole)
{
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=399.99 WHERE BM='K1'"));
    const QString before = all();
    EXPECT_THROW(run(RentalStage::Rent, "400", "充值金额"), AccountShort);
    EXPECT_EQ(all(), before);
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=400 WHERE BM='K1'"));
    run(RentalStage::Rent, "400", "充值金额");
    EXPECT_EQ(text("SELECT ZHYE FROM bm_kh WHERE BM='K1'"), QStringLiteral("0"));
    EXPECT_EQ(flags(), QStringLiteral("FTF"));
}

TEST_F(RentalApprovalTest, StagesTheStoredFlagsDoNotAllowAreRefused)
{
    struct Case {
        const char* flags;
        RentalStage stage;
    } cases[] = {
        {"TFF", RentalStage::Reserve},   {"FFF", RentalStage::CancelReserve}, {"FTF", RentalStage::Rent},
        {"FTF", RentalStage::CancelReserve}, {"FFF", RentalStage::Return},   {"FTT", RentalStage::Return},
        {"FTT", RentalStage::CancelRent}, {"FTF", RentalStage::CancelReturn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const QString f = QString::fromLatin1(c.flags);
        database().exec(QStringLiteral("UPDATE czghd_zb SET YYSH=?, SH=?, QX=?"), {f.mid(0, 1), f.mid(1, 1), f.mid(2, 1)});
        const QString before = all();
        EXPECT_THROW(run(c.stage, "100"), DbError);
        EXPECT_EQ(all(), before);
    }
}

TEST_F(RentalApprovalTest, BelowZeroUnderNoNegativeStockRollsEverythingBack)
{
    WriteSetting(settings::xsd_NOFKC, QStringLiteral("T"));
    database().exec(QStringLiteral("UPDATE czghd_mx SET SL=3"));
    const QString before = all();
    try {
        run(RentalStage::Rent, "400");
        ADD_FAILURE() << "rented below zero";
    } catch (const StockRefused& e) {
        EXPECT_EQ(e.message(), StockNegativeRefusal);
    }
    EXPECT_EQ(all(), before);
}

TEST_F(RentalApprovalTest, WashingOnOffAndChangedInBetweenNeverCountsGoodsTwice)
{
    run(RentalStage::Rent, "500");
    // Washing on: the goods stay lent out and wait.
    run(RentalStage::Return, "-300", "现金", true);
    EXPECT_EQ(stock(), QStringLiteral("1.0/150.0/150.0/1.0/2030-01-01"));
    EXPECT_EQ(zt(), QStringLiteral("待清洗"));
    // Washed back in stock meanwhile, then the return is cancelled with washing off:
    // the washed goods go out again, once.
    database().exec(QStringLiteral("UPDATE kc_kcdtb SET KCSL=2, KCJE=300, JCSL=0"));
    database().exec(QStringLiteral("UPDATE czghd_mx SET ZT='已清洗并入库'"));
    run(RentalStage::CancelReturn, "0", "现金", false);
    EXPECT_EQ(stock(), QStringLiteral("1.0/150.0/150.0/1.0/2030-01-01"));
    EXPECT_EQ(zt(), QString());
    // Washing off: back in stock at once; its cancel with washing on takes them out again.
    run(RentalStage::Return, "-300", "现金", false);
    EXPECT_EQ(stock(), QStringLiteral("2.0/300.0/150.0/0.0/2030-01-01"));
    run(RentalStage::CancelReturn, "0", "现金", true);
    EXPECT_EQ(stock(), QStringLiteral("1.0/150.0/150.0/1.0/2030-01-01"));
    EXPECT_EQ(zt(), QStringLiteral("待清洗"));
    // Waiting goods are not moved by a cancel.
    run(RentalStage::Return, "-300", "现金", true);
    run(RentalStage::CancelReturn, "0", "现金", true);
    EXPECT_EQ(stock(), QStringLiteral("1.0/150.0/150.0/1.0/2030-01-01"));
}

TEST_F(RentalApprovalTest, WashingActsOnlyOnLinesOfAReturnThatStands)
{
    run(RentalStage::Rent, "500");
    run(RentalStage::Return, "-300", "现金", true);
    const qint64 line = scalar(QStringLiteral("SELECT rowid FROM czghd_mx WHERE ID='R1'")).toLongLong();
    // Another window cancels the return while the washing list still shows the line:
    // the goods are lent out again, so neither press may touch them.
    run(RentalStage::CancelReturn, "0", "现金", true);
    const QString cancelled = all();
    EXPECT_FALSE(WashRentalLine(database(), line));
    EXPECT_FALSE(DamageRentalLine(database(), line));
    EXPECT_EQ(all(), cancelled);

    // Returned again: damaged first, washed back later, once.
    run(RentalStage::Return, "-300", "现金", true);
    EXPECT_TRUE(DamageRentalLine(database(), line));
    EXPECT_EQ(zt(), QStringLiteral("损坏"));
    EXPECT_EQ(stock(), QStringLiteral("1.0/150.0/150.0/1.0/2030-01-01"));
    EXPECT_TRUE(WashRentalLine(database(), line));
    EXPECT_EQ(zt(), QStringLiteral("已清洗并入库"));
    EXPECT_EQ(stock(), QStringLiteral("2.0/300.0/150.0/0.0/2030-01-01"));  // expiry kept
    const QString washed = all();
    EXPECT_FALSE(WashRentalLine(database(), line));
    EXPECT_FALSE(DamageRentalLine(database(), line));
    EXPECT_EQ(all(), washed);
}

TEST(RentalAmount, EmptyIsZeroAndMalformedTextIsRefused)
{
    EXPECT_EQ(ParseRentalAmount(QString()), Decimal());
    EXPECT_EQ(ParseRentalAmount(QStringLiteral("-300")), Decimal(-300));
    EXPECT_EQ(ParseRentalAmount(QStringLiteral("12.5")), D("12.5"));
    EXPECT_EQ(ParseRentalAmount(QStringLiteral("-0.01")), D("-0.01"));
    for (const char* bad : {"-", "1-2", "1.2.3", ".", "1e3", "12.345", "0.001"})
        EXPECT_FALSE(ParseRentalAmount(QString::fromLatin1(bad))) << bad;
}

}  // namespace zq::test
