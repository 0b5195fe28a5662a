// The sales approval: stock out at the line's cost, the customer's account and last
// purchase date, refusals that leave nothing, and what follows the commit.
#include "sales_approval.h"

#include "customer_account.h"
#include "devices/fake_devices.h"
#include "fresh_database.h"
#include "settings_catalog.h"
#include "stock_posting.h"
#include "support/fake_dialogs.h"
#include "support/silent_print_service.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "rights.h"
#include "windows/txsd.h"

#include <QLineEdit>
#include <QToolButton>

namespace zq::test {

namespace {

Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

class SalesApprovalTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LSJ, TJF) VALUES ('A01', '婚纱A', 100, 1)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ) "
                                       "VALUES ('A01', '白', 'M', 1, 60, 60)"));
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZHQK, ZJF, ZJRQ) "
                                       "VALUES ('K1', '张三', 100, 5, 0, '2025-01-01')"));
    }
    // A stored sale of `sl` pieces of A01 at 100, cost 50 each.
    void sale(const char* sl, const char* qk = "0", const char* cz = "0", const char* jf = "0")
    {
        const Decimal q = D(sl);
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHBM, KHMC, ZJE, QK, SS_CZ, JF, SH) "
                                       "VALUES ('S1', '2026-01-15', 'K1', '张三', ?, ?, ?, ?, 'F')"),
                        {(q * 100).toDouble(), D(qk).toDouble(), D(cz).toDouble(), D(jf).toDouble()});
        database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SCPH, SCPH1, SL, DJ, JE, JJ) "
                                       "VALUES ('S1', 'a01', '白', 'm', ?, 100, ?, 50)"),
                        {q.toDouble(), (q * 100).toDouble()});
    }
    void run(bool approve, const std::function<void()>& saveAgain = [] {})
    {
        ApprovalContext c{database(), {QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), QStringLiteral("XSD")},
                          QStringLiteral("S1"), approve, {}};
        RunApproval(database(), ApproveSale, c, saveAgain);
    }
    // A second connection to the shop, as another till has.
    std::unique_ptr<Database> otherTill()
    {
        Database::Options o;
        o.path = database().path();
        o.key = DefaultDatabaseKey();
        return Database::open(o);
    }
    // A new sale in the window to member K1 with one A01 scanned, as at the counter.
    void startSaleOfA01(Txsd& w)
    {
        click(w, QStringLiteral("SpeedButton2"));
        w.findChild<QLineEdit*>(QStringLiteral("KHBM"))->setText(QStringLiteral("K1"));
        w.LookupCustomer(true);
        w.scanBox()->setText(QStringLiteral("A01"));
        click(w, QStringLiteral("BitBtn1"));
    }
    // "KCSL/KCJE/CBJJ"
    QString stock()
    {
        return QStringLiteral("%1/%2/%3")
            .arg(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb"))).toPlainString(),
                 Decimal::fromVariant(scalar(QStringLiteral("SELECT KCJE FROM kc_kcdtb"))).toPlainString(),
                 Decimal::fromVariant(scalar(QStringLiteral("SELECT CBJJ FROM kc_kcdtb"))).toPlainString());
    }
    // "LJXF/ZHQK/ZHYE/ZJF"
    QString account()
    {
        QStringList v;
        for (const char* f : {"LJXF", "ZHQK", "ZHYE", "ZJF"})
            v << Decimal::fromVariant(scalar(QStringLiteral("SELECT %1 FROM bm_kh WHERE BM='K1'").arg(QLatin1String(f))))
                     .toPlainString();
        return v.join(QLatin1Char('/'));
    }
    QString flag() { return scalar(QStringLiteral("SELECT SH FROM xsd_zb WHERE ID='S1'")).toString(); }
};

}  // namespace

TEST_F(SalesApprovalTest, TheLastPieceSellsButOneMoreIsRefusedWhenNegativeStockIsOff)
{
    WriteSetting(settings::xsd_NOFKC, QStringLiteral("T"));
    sale("2");
    EXPECT_THROW(run(true), StockRefused);
    EXPECT_EQ(stock(), QStringLiteral("1/60/60"));
    EXPECT_EQ(account(), QStringLiteral("0/5/100/0"));
    EXPECT_EQ(flag(), QStringLiteral("F"));
    database().exec(QStringLiteral("UPDATE xsd_mx SET SL=1"));
    database().exec(QStringLiteral("UPDATE xsd_zb SET ZJE=100"));
    run(true);
    // The line's cost 50 leaves, not the row's average 60; the quantity 0 keeps CBJJ.
    EXPECT_EQ(stock(), QStringLiteral("0/10/60"));
    EXPECT_EQ(flag(), QStringLiteral("T"));
}

TEST_F(SalesApprovalTest, CreditStoredValueAndPointsPostAndTheCancelTakesThemBack)
{
    sale("1", "30", "20", "12.5");
    run(true);
    EXPECT_EQ(account(), QStringLiteral("100/35/80/12"));
    EXPECT_EQ(stock(), QStringLiteral("0/10/60"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZJRQ FROM bm_kh WHERE BM='K1'")).toString(), QStringLiteral("2026-01-15"));
    // The cancel sets the date again rather than bringing back the older one.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZJRQ='2026-02-01' WHERE BM='K1'"));
    run(false);
    EXPECT_EQ(account(), QStringLiteral("0/5/100/0"));
    EXPECT_EQ(stock(), QStringLiteral("1/60/60"));
    EXPECT_EQ(flag(), QStringLiteral("F"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZJRQ FROM bm_kh WHERE BM='K1'")).toString(), QStringLiteral("2026-01-15"));
}

// The checkout took 100.00 of stored value against the 100.00 shown; another till
// spends a cent of it before the approval. The approval reads the balance itself and
// refuses, leaving stock, account and flag as they were; with the cent back it passes.
// Points: a cancel may not take back points redeemed meanwhile.
TEST_F(SalesApprovalTest, StoredValueOrPointsSpentByAnotherTillMeanwhileRefuseTheWholeStep)
{
    sale("1", "0", "100", "12");
    auto other = otherTill();
    other->exec(QStringLiteral("UPDATE bm_kh SET ZHYE=99.99 WHERE BM='K1'"));
    const QString before = account() + stock() + flag();
    try {
        run(true);
        ADD_FAILURE() << "the stored value went below zero";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("当前客户充值金额余额不足已支付！"));
    }
    EXPECT_EQ(account() + stock() + flag(), before);

    other->exec(QStringLiteral("UPDATE bm_kh SET ZHYE=100 WHERE BM='K1'"));
    run(true);
    EXPECT_EQ(account(), QStringLiteral("100/5/0/12"));
    // A redemption elsewhere spends 5 of the 12 points: the cancel cannot take 12 back.
    other->exec(QStringLiteral("UPDATE bm_kh SET DXJF=5, SYJF=7 WHERE BM='K1'"));
    EXPECT_THROW(run(false), AccountShort);
    EXPECT_EQ(flag(), QStringLiteral("T"));
    EXPECT_EQ(stock(), QStringLiteral("0/10/60"));
}

// An approval run on another till's connection posts the customer's account on that
// connection, inside the approval's own transaction, as it does the stock and the flag.
TEST_F(SalesApprovalTest, TheAccountIsPostedOnTheApprovalsOwnConnection)
{
    sale("1", "30", "20", "12.5");
    auto other = otherTill();
    ApprovalContext c{*other, {QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), QStringLiteral("XSD")},
                      QStringLiteral("S1"), true, {}};
    RunApproval(*other, ApproveSale, c, [] {});
    EXPECT_EQ(account(), QStringLiteral("100/35/80/12"));
    EXPECT_EQ(stock(), QStringLiteral("0/10/60"));
    EXPECT_EQ(flag(), QStringLiteral("T"));
}

TEST_F(SalesApprovalTest, AFailingNestedSaveOrAGoneCustomerLeavesNothing)
{
    sale("1", "30");
    EXPECT_THROW(run(true, [] { throw DbError(QStringLiteral("保存失败！")); }), DbError);
    EXPECT_EQ(stock(), QStringLiteral("1/60/60"));
    EXPECT_EQ(account(), QStringLiteral("0/5/100/0"));
    EXPECT_EQ(flag(), QStringLiteral("F"));
    database().exec(QStringLiteral("DELETE FROM bm_kh WHERE BM='K1'"));
    EXPECT_THROW(run(true), DbError);
    EXPECT_EQ(stock(), QStringLiteral("1/60/60"));
    EXPECT_EQ(flag(), QStringLiteral("F"));
}

TEST_F(SalesApprovalTest, TheWindowApprovesThenDrawerAndNewDocumentAlsoAfterACancel)
{
    FakeDialogs dialogs;
    FakeRawPrinter printer;
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    WriteSetting(settings::xsd_tcqx, QStringLiteral("T"));
    WriteSetting(settings::xsd_tcqx1, QStringLiteral("LPT1"));
    WriteSetting(settings::xsd_tcqx3, QStringLiteral("01"));
    WriteSetting(settings::xsd_zdkd, QStringLiteral("T"));
    Txsd w;
    startSaleOfA01(w);
    ASSERT_EQ(w.lines().rowCount(), 1);
    const QString sold = w.number();
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_TRUE(dialogs.saw(QStringLiteral("审核通过成功！")));
    EXPECT_EQ(printer.jobs.size(), 1u);  // the drawer
    EXPECT_NE(w.number(), sold);         // a new document
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("xsd_zb"), sold), QStringLiteral("T"));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT LJXF FROM bm_kh WHERE BM='K1'"))), Decimal(100));

    w.openNumber(sold);
    EXPECT_TRUE(w.state().approved);
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    EXPECT_TRUE(w.JF->isReadOnly());
    printer.failWith = QStringLiteral("钱箱端口无法打开");
    dialogs.clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("取消审核成功！"), QStringLiteral("钱箱端口无法打开")}));
    EXPECT_NE(w.number(), sold);
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("xsd_zb"), sold), QStringLiteral("F"));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT LJXF FROM bm_kh WHERE BM='K1'"))), Decimal(0));
}

TEST_F(SalesApprovalTest, AReceiptPrinterBehindAHungPrintServiceLeavesTheApprovalDone)
{
    SilentPrintService service;
    ASSERT_TRUE(service.ok());
    FakeDialogs dialogs;
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    WriteSetting(settings::xsd_skdy, QStringLiteral("T"));  // the receipt after the approval
    WriteSetting(settings::xsd_gdxp, QStringLiteral("T"));  // as text to the receipt printer
    WriteSetting(settings::dev_ReceiptQueue, QStringLiteral("RAWREC"));
    Txsd w;
    startSaleOfA01(w);
    ASSERT_EQ(w.lines().rowCount(), 1);
    const QString sold = w.number();
    click(w, QStringLiteral("BitBtn_sh"));
    // Told that the service does not answer, never that the queue is missing.
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("审核通过成功！"), PrintServiceSilentMessage()}));
    EXPECT_TRUE(w.state().approved);
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("xsd_zb"), sold), QStringLiteral("T"));
    EXPECT_EQ(stock(), QStringLiteral("0/0/60"));
}

TEST_F(SalesApprovalTest, TheWindowReportsARefusedApprovalAndShowsTheSaleAsStored)
{
    FakeDialogs dialogs;
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    WriteSetting(settings::xsd_NOFKC, QStringLiteral("T"));
    Txsd w;
    startSaleOfA01(w);
    w.scanBox()->setText(QStringLiteral("2"));  // two pieces of the one in stock
    click(w, QStringLiteral("BitBtn1"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    dialogs.clear();
    click(w, QStringLiteral("BitBtn_sh"));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    const ShownDialog& shown = dialogs.shown().last();
    EXPECT_EQ(shown.caption, QStringLiteral("提示："));
    EXPECT_EQ(shown.icon, MsgIcon::Warning);
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("审核通过失败！"))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(StockNegativeRefusal)) << shown.text.toStdString();
    // Nothing moved; the window shows the sale as its own save stored it.
    EXPECT_FALSE(w.state().approved);
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("xsd_zb"), w.number()), QStringLiteral("F"));
    EXPECT_EQ(stock(), QStringLiteral("1/60/60"));
    EXPECT_EQ(account(), QStringLiteral("0/5/100/0"));
    EXPECT_EQ(Decimal::fromVariant(w.lines().value(0, QStringLiteral("SL"))), Decimal(2));
    EXPECT_TRUE(w.BitBtn2->isEnabled());
}

}  // namespace zq::test

namespace zq::test {

// A sales return leaves open what its refund does not pay back; the approval reckons
// that from the stored total and refund, whatever figure a window left in QK, stores
// it, and the cancel takes back exactly that.
TEST_F(SalesApprovalTest, TheSalesReturnsOpenAmountComesFromItsStoredTotalAndRefund)
{
    struct Case {
        const char* total;
        const char* refund;
        const char* staleOpen;  // what a window left in QK
        const char* open;       // what the approval stores and posts
    };
    const Case cases[] = {
        {"100", "30", "0", "70"},      // part refunded: 70 stays open
        {"100", "100", "40", "0"},     // all refunded: nothing open
        {"100", "120", "5", "0"},      // more than the total: never below 0
        {"99.99", "0.01", "0", "99.98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total + std::string("/") + c.refund);
        database().exec(QStringLiteral("DELETE FROM xtd_zb"));
        database().exec(QStringLiteral("UPDATE bm_kh SET ZHQK=200, LJXF=500 WHERE BM='K1'"));
        database().exec(QStringLiteral("INSERT INTO xtd_zb (ID, RQ, KHBM, KHMC, ZJE, SF, QK, SH) "
                                       "VALUES ('T1', '2026-01-15', 'K1', '张三', ?, ?, ?, 'F')"),
                        {D(c.total).toDouble(), D(c.refund).toDouble(), D(c.staleOpen).toDouble()});
        const auto runReturn = [this](bool approve) {
            ApprovalContext ctx{database(), {QStringLiteral("xtd_zb"), QStringLiteral("xtd_mx"), QStringLiteral("XTD")},
                                QStringLiteral("T1"), approve, {}};
            RunApproval(database(), ApproveSalesReturn, ctx, [] {});
        };
        runReturn(true);
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT QK FROM xtd_zb WHERE ID='T1'"))), D(c.open));
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='K1'"))),
                  D("200") - D(c.open));
        runReturn(false);
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='K1'"))), D("200"));
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT LJXF FROM bm_kh WHERE BM='K1'"))), D("500"));
    }
}

}  // namespace zq::test
