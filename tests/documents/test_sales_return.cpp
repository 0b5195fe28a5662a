// The sales return: lines from the goods alone, the refund box, the quick entry over
// goods, and the approval that puts goods back and takes the sale off the account.
#include "windows/txtd.h"

#include "picker_sinks.h"
#include "report/report_output.h"
#include "rights.h"
#include "sales_approval.h"
#include "settings_catalog.h"
#include "shell/program_dir.h"
#include "stock_posting.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace zq::test {

namespace {

// Parses the figure from its text, so values such as "0.25" reach Decimal as written and never
// pass through a double literal.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Each test starts from DbTest's database plus three goods rows and one customer K1, with a
// FakeDialogs that the tests query for the texts the window showed.
class SalesReturnTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The fake is made after the base set-up and dropped before the base tear-down, so it
        // exists for the whole of every test body.
        dialogs = std::make_unique<FakeDialogs>();
        // The rights list is assigned before ReloadSqlQx is called, so the reload runs with this
        // login's rights.
        dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
        ReloadSqlQx();
        // A01 and C01 have TDZ 1 and B01 has TDZ 0; the tests treat B01 (code 6902) as not
        // discountable. B01 and C01 share the 0.1/0.25 prices, so only TDZ separates their
        // results.
        database().exec(QStringLiteral(
            "INSERT INTO bm_sp (BM, MC, TXM, JP, TDZ, TJF, JJ, LSJ) VALUES "
            "('A01', '婚纱A', '6901', 'HSA', 1, 1, 40, 100), ('B01', '礼服B', '6902', 'LFB', 0, 1, 0.1, 0.25), "
            "('C01', '折扣C', '6903', 'ZKC', 1, 1, 0.1, 0.25)"));
        // K1 starts at LJXF 500, ZHQK 100, ZHYE 50 and ZJF 40, so account() reads "500/100/50/40"
        // until an approval changes it.
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZK, LJXF, ZHQK, ZHYE, ZJF, SYJF) "
                                       "VALUES ('K1', '张三', 0.5, 500, 100, 50, 40, 40)"));
    }
    void TearDown() override
    {
        dialogs.reset();
        DbTest::TearDown();
    }
    // Runs ApproveSalesReturn on the sales-return tables with an empty callback. With yes set to
    // false it undoes an earlier approval, as the first test shows when the account returns to its
    // starting figures.
    void approve(const QString& id, bool yes)
    {
        ApprovalContext c{database(), SalesReturnKind().tables, id, yes, {}};
        RunApproval(database(), ApproveSalesReturn, c, [] {});
    }
    // A stored return as the window leaves it: `qk` open, the rest of the total refunded.
    void storedReturn(const char* sl, const char* zje, const char* qk, const char* jf)
    {
        // SF is stored as ZJE minus QK; for zje 100 and qk 70 it is 30. SH 'F' stores the return
        // as not yet approved.
        database().exec(QStringLiteral("INSERT INTO xtd_zb (ID, RQ, KHBM, KHMC, ZJE, SF, QK, JF, SH) "
                                       "VALUES ('T1', '2026-01-15', 'K1', '张三', ?, ?, ?, ?, 'F')"),
                        {D(zje).toDouble(), (D(zje) - D(qk)).toDouble(), D(qk).toDouble(), D(jf).toDouble()});
        // The single A01 line carries JJ 40 and YXQZ 2028-01-15, and its JE equals the document
        // total. The approval copies these into the stock row.
        database().exec(QStringLiteral("INSERT INTO xtd_mx (ID, SPBM, SCPH, SCPH1, SL, JJ, JE, YXQZ) "
                                       "VALUES ('T1', 'A01', '通用', '均码', ?, 40, ?, '2028-01-15')"),
                        {D(sl).toDouble(), D(zje).toDouble()});
    }
    // Reads the four K1 columns in the order LJXF/ZHQK/ZHYE/ZJF and joins them with '/', so one
    // string comparison checks the whole account.
    QString account()
    {
        QStringList v;
        for (const char* f : {"LJXF", "ZHQK", "ZHYE", "ZJF"})
            v << Decimal::fromVariant(scalar(QStringLiteral("SELECT %1 FROM bm_kh WHERE BM='K1'").arg(QLatin1String(f))))
                     .toPlainString();
        return v.join(QLatin1Char('/'));
    }
    // Every test works on the window after SpeedButton2 has been clicked once.
    std::unique_ptr<Txtd> open()
    {
        auto w = std::make_unique<Txtd>();
        click(*w, QStringLiteral("SpeedButton2"));
        return w;
    }
    // The text goes into the scan box first, and then BitBtn1 is clicked to act on it.
    void scan(Txtd& w, const QString& text)
    {
        w.scanBox()->setText(text);
        click(w, QStringLiteral("BitBtn1"));
    }
    Decimal value(Txtd& w, int line, const char* field)
    {
        return Decimal::fromVariant(w.lines().value(line, QString::fromLatin1(field)));
    }
    std::unique_ptr<FakeDialogs> dialogs;
};

}  // namespace

// Worked through: 1 unit at JJ 40 gives KCSL 0+1=1 and KCJE 40. LJXF falls 500-100=400, ZHQK falls
// 100-70=30 and ZJF falls 40-10=30.
TEST_F(SalesReturnTest, GoodsNeverInStockComeBackWithTheLinesExpiry)
{
    storedReturn("1", "100", "70", "10");
    approve(QStringLiteral("T1"), true);
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A01'"))), Decimal(1));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCJE FROM kc_kcdtb WHERE SPBM='A01'"))), Decimal(40));
    EXPECT_EQ(scalar(QStringLiteral("SELECT YXQZ FROM kc_kcdtb WHERE SPBM='A01'")).toString(), QStringLiteral("2028-01-15"));
    // Spending, arrears and points go down; the stored value does not move.
    EXPECT_EQ(account(), QStringLiteral("400/30/50/30"));
    // Undoing the approval restores all four account figures and sets the stock count back to 0.
    approve(QStringLiteral("T1"), false);
    EXPECT_EQ(account(), QStringLiteral("500/100/50/40"));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A01'"))), Decimal(0));
}

// The row already stands at -3. Returning 1 unit only brings it to -2, which is still below zero,
// so the approval is refused while xsd_NOFKC is 'T'.
TEST_F(SalesReturnTest, ARowStillBelowZeroIsRefusedWhenNegativeStockIsOff)
{
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('A01', '通用', '均码', -3)"));
    storedReturn("1", "100", "0", "0");
    WriteSetting(settings::xsd_NOFKC, QStringLiteral("T"));
    try {
        approve(QStringLiteral("T1"), true);
        ADD_FAILURE() << "not refused";
    } catch (const StockRefused& e) {
        EXPECT_EQ(e.message(), StockNegativeRefusal);
    }
    // The refusal leaves the account untouched: none of the four figures moved.
    EXPECT_EQ(account(), QStringLiteral("500/100/50/40"));
    WriteSetting(settings::xsd_NOFKC, QStringLiteral("F"));
    // With the setting at 'F' the same approval goes through: -3+1 gives -2.
    approve(QStringLiteral("T1"), true);
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A01'"))), Decimal(-2));
}

TEST_F(SalesReturnTest, TheRefundBoxLeavesTheRestOpenUntilTheNextLine)
{
    auto w = open();
    scan(*w, QStringLiteral("HSA"));
    w->postLine();
    // The A01 line prices at its LSJ of 100. ML is 100 minus JJ 40, which gives 60.
    EXPECT_EQ(w->YS->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w->lines().value(0, QStringLiteral("YXQZ")).toString(), QStringLiteral("2028-01-15"));
    EXPECT_EQ(value(*w, 0, "JJ"), Decimal(40));
    EXPECT_EQ(value(*w, 0, "ML"), Decimal(60));
    // Entering the box arms it; 30 of 100 leaves 70 open.
    w->SS->clear();
    // The box was emptied first, so the focus-in event is what fills it with the whole 100.00.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(w->SS, &in);
    EXPECT_EQ(w->SS->text(), QStringLiteral("100.00"));
    w->SS->setText(QStringLiteral("30"));
    EXPECT_EQ(w->WF->text(), QStringLiteral("70.00"));
    w->SS->setText(QStringLiteral("130"));
    // 130 is more than the 100 owed, and WF stops at 0.00 rather than going negative.
    EXPECT_EQ(w->WF->text(), QStringLiteral("0.00"));
    // Sets the box back to 30, so the refusal below has 30 as the old value to restore.
    w->SS->setText(QStringLiteral("30"));
    // Text that is no amount: a word when the box is left, the old value back.
    w->SS->setText(QStringLiteral("abc"));
    // The amount is checked on editingFinished, not on each text change, so "abc" stays in the box
    // until this signal.
    emit w->SS->editingFinished();
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("“abc”不是有效的实付金额！"));
    EXPECT_EQ(w->SS->text(), QStringLiteral("30"));
    click(*w, QStringLiteral("SpeedButton1"));
    // The save stores QK as the 70 left open.
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT QK FROM xtd_zb"))), Decimal(70));
    // A new line pays the whole amount back again.
    scan(*w, QStringLiteral("LFB"));
    w->postLine();
    // The new line brings the total to 100 + 0.25 = 100.25. The box pays all of it back again, so
    // WF shows 0.00.
    EXPECT_EQ(w->SS->text(), QStringLiteral("100.25"));
    EXPECT_EQ(w->WF->text(), QStringLiteral("0.00"));
}

TEST_F(SalesReturnTest, QuickEntryOverGoodsWithTheCustomersFactor)
{
    auto w = open();
    w->findChild<QLineEdit*>(QStringLiteral("KHBM"))->setText(QStringLiteral("K1"));
    w->LookupCustomer(true);
    // K1's ZK of 0.5 becomes the window's factor after the exact look-up.
    EXPECT_EQ(w->discountFactor(), D("0.5"));
    scan(*w, QStringLiteral("6902"));  // not discountable
    EXPECT_EQ(value(*w, 0, "ZK"), Decimal(1));
    EXPECT_EQ(value(*w, 0, "DJ"), D("0.25"));
    EXPECT_EQ(w->scanBox()->text(), QStringLiteral("6902"));  // the box keeps its text
    // 0.25 × 0.5 = 0.125. Rounding the tie to even gives 0.12, where rounding half up would give
    // 0.13.
    scan(*w, QStringLiteral("ZKC"));  // discountable 0.25 at 0.5: the tie to the even cent
    ASSERT_EQ(w->lines().rowCount(), 2);
    EXPECT_EQ(value(*w, 1, "DJ"), D("0.12"));
    dialogs->clear();
    // "%" matches no goods code, so exactly one message appears and no line is added.
    scan(*w, QStringLiteral("%"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存！")});
    EXPECT_EQ(w->lines().rowCount(), 2);
    // Goods not in the goods table cannot be put on a line.
    click(*w, QStringLiteral("nbInsert"));
    dialogs->clear();
    const PickerSink* sink = PickerSinks::instance().find(QStringLiteral("txtd"));
    ASSERT_NE(sink, nullptr);
    // The code reaches the line through the picker sink registered as "txtd", the same path a
    // picker choice takes.
    sink->setLineField(QStringLiteral("spbm"), QStringLiteral("NONE"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存！")});
    // The row count stays at 2 even after nbInsert.
    EXPECT_EQ(w->lines().rowCount(), 2);
}

TEST_F(SalesReturnTest, UnapprovedReturnsPrintAndApprovedOnesLockTheirLines)
{
    PrepareProgramDir();
    report::RecordingReportOutput output;
    // xsd_dyqx is 'T' here, yet the unapproved return still prints once, with one entry recorded
    // and no refusal message.
    WriteSetting(settings::xsd_dyqx, QStringLiteral("T"));
    // Enough points for the return to take back what the sale gave.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZJF=100, SYJF=100 WHERE BM='K1'"));
    auto w = open();
    w->findChild<QLineEdit*>(QStringLiteral("KHBM"))->setText(QStringLiteral("K1"));
    w->LookupCustomer(true);
    scan(*w, QStringLiteral("HSA"));
    dialogs->clear();
    click(*w, QStringLiteral("SpeedButton6"));
    EXPECT_FALSE(dialogs->saw(QStringLiteral("本单据未审核，不能打印！")));
    EXPECT_EQ(output.entries.size(), 1);
    click(*w, QStringLiteral("BitBtn_sh"));
    EXPECT_TRUE(dialogs->saw(QStringLiteral("审核通过成功！")));
    EXPECT_TRUE(w->state().approved);
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("nbInsert"))->isEnabled());
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("nbDelete"))->isEnabled());
    EXPECT_TRUE(w->SS->isReadOnly());
    // The line is 100 at factor 0.5, so 50 comes off LJXF: 500 - 50 = 450.
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT LJXF FROM bm_kh WHERE BM='K1'"))), Decimal(450));
}

TEST_F(SalesReturnTest, ADressSoldEarlierComesBackWithPartOfTheMoneyInCash)
{
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ) "
                                   "VALUES ('A01', '通用', '均码', 2, 80, 40)"));
    database().exec(QStringLiteral("UPDATE bm_kh SET ZJF=100, SYJF=100 WHERE BM='K1'"));
    auto w = open();
    w->findChild<QLineEdit*>(QStringLiteral("KHBM"))->setText(QStringLiteral("K1"));
    w->LookupCustomer(true);
    // Price column 0 is chosen after the look-up, so the line is priced at LSJ 100 and then
    // multiplied by the factor.
    w->ComboBox1->setCurrentText(QStringLiteral("0"));
    scan(*w, QStringLiteral("HSA"));
    w->postLine();
    EXPECT_EQ(w->YS->text(), QStringLiteral("50.00"));  // 100 at her factor 0.5
    EXPECT_EQ(w->JF->text(), QStringLiteral("50"));
    // 20.00 paid out now, 30.00 left open.
    w->SS->clear();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(w->SS, &in);
    w->SS->setText(QStringLiteral("20"));
    EXPECT_EQ(w->WF->text(), QStringLiteral("30.00"));
    dialogs->clear();
    click(*w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT SF FROM xtd_zb WHERE ID=?"), {w->number()})), Decimal(20));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT QK FROM xtd_zb WHERE ID=?"), {w->number()})), Decimal(30));
    // The approved return shows its money in one form: "20.00" beside "30.00", never "20".
    EXPECT_EQ(w->SS->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w->WF->text(), QStringLiteral("30.00"));
    // The dress is back in stock at its purchase price; spending, arrears and points go down.
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A01'"))), Decimal(3));
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT KCJE FROM kc_kcdtb WHERE SPBM='A01'"))), Decimal(120));
    EXPECT_EQ(account(), QStringLiteral("450/70/50/50"));
}

}  // namespace zq::test
