// The purchase return as a clerk drives it: lines from the stock rows by code and
// by scan, the received box, approval and cancel.
#include "windows/tthd.h"

#include "test_purchase_support.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "picker_sinks.h"
#include "windows/pickers.h"
#include "windows/txspxxs.h"

#include <QLineEdit>
#include <QTest>

namespace zq::test {

namespace {

// Fixture for the purchase return window. It seeds three goods, four stock rows and the supplier
// G1. The code AB contains A, and B's only stock row holds zero, so the look-up tests below can
// tell a code match from a substring match and a row with quantity from an empty one.
class PurchaseReturnTest : public PurchaseWindowTest {
protected:
    void SetUp() override
    {
        PurchaseWindowTest::SetUp();
        // A has two stock rows, 红/M with 5 at cost 50 and 白/S with 1 at cost 45. B has one row at
        // zero quantity. AB has one row with 2 at cost 10.
        database().exec(QStringLiteral(
            "INSERT INTO bm_sp (BM, MC, TXM, XH, DW, SCCJ, JX, JJ, JP) VALUES "
            "('A', '婚纱', '690001', 'X1', '件', '春款', 'j', 60, 'HS'), "
            "('B', '礼服', '690002', '', '件', '', '', 30, 'LF'), "
            "('AB', '头纱', '690003', '', '条', '', '', 10, 'TS')"));
        database().exec(QStringLiteral(
            "INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL, KCJE, CBJJ) VALUES "
            "('A', '红', 'M', '2027-03-01', 5, 250, 50), "
            "('A', '白', 'S', '2027-04-01', 1, 45, 45), "
            "('B', '通用', '均码', '2027-05-01', 0, 0, 28), "
            "('AB', '通用', '均码', '2027-06-01', 2, 20, 10)"));
        // G1 starts with LJJE 500 and ZHQK 300; the approval test checks both figures after
        // approval and after cancel.
        database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, LJJE, ZHQK) VALUES ('G1', '布料行', 500, 300)"));
    }
    // Opens a fresh window and clicks SpeedButton2, then clears the recorded dialogs. Later checks
    // on dialogs->texts() then see only what the test's own steps produced.
    std::unique_ptr<Tthd> open()
    {
        auto w = std::make_unique<Tthd>();
        click(*w, QStringLiteral("SpeedButton2"));
        dialogs->clear();
        return w;
    }
    // Renders one line row as "SPBM SPMC SCPH/SCPH1 YXQZ SL x DJ = JE", with amounts at two
    // decimals. One string comparison then checks the whole row at once.
    QString line(Tthd& w, int row)
    {
        RecordSet& l = w.lines();
        return QStringLiteral("%1 %2 %3/%4 %5 %6 x %7 = %8")
            .arg(l.value(row, QStringLiteral("SPBM")).toString(), l.value(row, QStringLiteral("SPMC")).toString(),
                 l.value(row, QStringLiteral("SCPH")).toString(), l.value(row, QStringLiteral("SCPH1")).toString(),
                 l.value(row, QStringLiteral("YXQZ")).toString(),
                 Decimal::fromVariant(l.value(row, QStringLiteral("SL"))).toString(2),
                 Decimal::fromVariant(l.value(row, QStringLiteral("DJ"))).toString(2),
                 Decimal::fromVariant(l.value(row, QStringLiteral("JE"))).toString(2));
    }
};

}  // namespace

TEST_F(PurchaseReturnTest, ACodeTakesPriceAndExpiryOfItsFirstStockRow)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购退货单"));
    click(*w, QStringLiteral("nbInsert"));
    // The lower-case "a" still finds A. The code stays as typed, but the name, barcode, price 50
    // and expiry 2027-03-01 come from A's data and its first stock row.
    type(*w, 0, QStringLiteral("SPBM"), QStringLiteral("a"));
    EXPECT_EQ(line(*w, 0), QStringLiteral("a 婚纱 通用/均码 2027-03-01 1.00 x 50.00 = 50.00"));
    EXPECT_EQ(w->lines().value(0, QStringLiteral("TXM")).toString(), QStringLiteral("690001"));
    // Changing the quantity recomputes the amount: 2 × 50.00 = 100.00.
    type(*w, 0, QStringLiteral("SL"), QStringLiteral("2"));
    EXPECT_EQ(line(*w, 0), QStringLiteral("a 婚纱 通用/均码 2027-03-01 2.00 x 50.00 = 100.00"));
    dialogs->clear();
    // A non-numeric price raises a Chinese message and leaves the line at its previous figures.
    type(*w, 0, QStringLiteral("DJ"), QStringLiteral("x"));
    EXPECT_TRUE(hasChinese(dialogs->lastText()));
    EXPECT_EQ(line(*w, 0), QStringLiteral("a 婚纱 通用/均码 2027-03-01 2.00 x 50.00 = 100.00"));

    // Goods without any stock row cannot be entered.
    for (const QString& code : {QStringLiteral("C"), QStringLiteral("A'\"%"), QString(200, QChar(u'码'))}) {
        dialogs->clear();
        click(*w, QStringLiteral("nbInsert"));
        type(*w, 1, QStringLiteral("SPBM"), code);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存！")});
        EXPECT_EQ(w->lines().rowCount(), 1);
    }
}

TEST_F(PurchaseReturnTest, ScanMatchingOneStockRowTakesThatRow)
{
    auto w = open();
    // Scanning a barcode that matches exactly one stock row adds that row as a line, at that row's
    // cost 10, and empties the box.
    scan(*w, QStringLiteral("690003"));  // the barcode of one stock row with quantity
    EXPECT_EQ(line(*w, 0), QStringLiteral("AB 头纱 通用/均码 2027-06-01 1.00 x 10.00 = 10.00"));
    EXPECT_TRUE(w->scanBox()->text().isEmpty());
    // A bare number scanned after a line sets that line's quantity: 3 × 10.00 = 30.00.
    scan(*w, QStringLiteral("3"));
    EXPECT_EQ(line(*w, 0), QStringLiteral("AB 头纱 通用/均码 2027-06-01 3.00 x 10.00 = 30.00"));
    // The stock row of B is at 0: nothing to return; "白" matches the second row of A only by its colour, not at all.
    for (const QString& bad : {QStringLiteral("690002"), QStringLiteral("白"), QStringLiteral("%"),
                               QStringLiteral("\"' OR 1=1")}) {
        dialogs->clear();
        scan(*w, bad);
        // The barcode of B matches only a zero-quantity row, and "白" is only a colour. "%" and the
        // quote text must match nothing, so all four give the same message.
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的商品不存在！")}) << bad.toStdString();
    }
    // "LF" would find B's row, which holds nothing.
    EXPECT_EQ(w->lines().rowCount(), 1);
    // YS is the total of the single remaining line, 30.00.
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("30.00"));
}

TEST_F(PurchaseReturnTest, SeveralMatchesOpenTheStockMatchListOnTheCodeItself)
{
    auto w = open();
    // "A" is part of the codes A and AB: three stock rows; the list takes the code A only.
    scan(*w, QStringLiteral("A"));
    // Two rows, not three: the list keeps only A's own stock rows and leaves out AB even though
    // its code contains "A".
    Txspxxs* list = StockMatchList();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->recordSet()->rowCount(), 2);
    const int white = list->recordSet()->find(QStringLiteral("SCPH"), QStringLiteral("白"));
    // The 白 row is picked, and the plus key puts it on the document. The line then takes that
    // row's colour, size, expiry and cost 45, with no dialog shown.
    list->grid()->setCurrentCell(white, QStringLiteral("SPBM"));
    QTest::keyClick(list->grid()->view(), Qt::Key_Plus);
    EXPECT_EQ(line(*w, 0), QStringLiteral("A 婚纱 白/S 2027-04-01 1.00 x 45.00 = 45.00"));
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // Initials of one stock row only: no list.
    scan(*w, QStringLiteral("TS"));
    EXPECT_EQ(line(*w, 1), QStringLiteral("AB 头纱 通用/均码 2027-06-01 1.00 x 10.00 = 10.00"));
    list->close();
}

TEST_F(PurchaseReturnTest, AChosenStockRowWhoseCodeIsGoneTouchesNoOtherLine)
{
    auto w = open();
    scan(*w, QStringLiteral("690003"));
    click(*w, QStringLiteral("nbInsert"));
    // The scan filled row 0 and the insert left an empty row 1 current; the picker choice lands on
    // that row.
    ASSERT_EQ(w->lines().currentRow(), 1);
    // The stock picker's row of C, whose stock another installation cleared meanwhile.
    const QVariantMap chosen{{QStringLiteral("SPBM"), QStringLiteral("C")},
                             {QStringLiteral("SCPH"), QStringLiteral("蓝")},
                             {QStringLiteral("SCPH1"), QStringLiteral("XL")},
                             {QStringLiteral("YXQZ"), QStringLiteral("2030-01-01")},
                             {QStringLiteral("CBJJ"), 99}};
    WritePickerChoice(PickerKind::Stock, QStringLiteral("tthd"), chosen);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存！")});
    ASSERT_EQ(w->lines().rowCount(), 1);
    EXPECT_EQ(line(*w, 0), QStringLiteral("AB 头纱 通用/均码 2027-06-01 1.00 x 10.00 = 10.00"));
    EXPECT_EQ(text(*w, "YS"), QStringLiteral("10.00"));
}

TEST_F(PurchaseReturnTest, ApprovalTakesStockOutAndOffTheSupplierAndTheCancelPutsItBack)
{
    auto w = open();
    child<QLineEdit>(*w, "KHBM")->setText(QStringLiteral("G1"));
    child<QLineEdit>(*w, "KHMC")->setText(QStringLiteral("布料行"));
    click(*w, QStringLiteral("nbInsert"));
    type(*w, 0, QStringLiteral("SPBM"), QStringLiteral("A"));
    type(*w, 0, QStringLiteral("SCPH"), QStringLiteral("红"));
    type(*w, 0, QStringLiteral("SCPH1"), QStringLiteral("m"));
    type(*w, 0, QStringLiteral("SL"), QStringLiteral("2"));
    // Posting the line fixes its amount: 2 × 50 = 100.
    w->postLine();
    child<QLineEdit>(*w, "SS")->setText(QStringLiteral("40"));
    // WF, the amount still owed, is recomputed only when the line is posted again: 100 − 40 = 60.
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("100.00"));  // the box was never entered: nothing recomputed yet
    w->postLine();
    EXPECT_EQ(text(*w, "WF"), QStringLiteral("60.00"));
    click(*w, QStringLiteral("BitBtn_sh"));
    EXPECT_TRUE(dialogs->saw(QStringLiteral("审核通过成功！")));
    // The return takes 2 out of the 红 row at its cost 50. KCSL goes 5 → 3, KCJE goes 250 → 150,
    // and CBJJ stays 50.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL || '/' || KCJE || '/' || CBJJ FROM kc_kcdtb WHERE SPBM='A' AND SCPH='红'"))
                  .toString(),
              QStringLiteral("3.0/150.0/50.0"));
    // The supplier's LJJE drops by the total, 500 − 100 = 400. ZHQK drops by the amount still
    // owed, 300 − 60 = 240.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LJJE || '/' || ZHQK FROM bm_ghs WHERE BM='G1'")).toString(), QStringLiteral("400.0/240.0"));
    // Once approved, the header and scan controls are disabled.
    for (const char* name : {"SS", "KHBM", "khxz", "TXMXZ", "BitBtn1"})
        EXPECT_FALSE(child<QWidget>(*w, name)->isEnabled()) << name;
    // F12 in the scan box must not undo the approval.
    QTest::keyClick(w->scanBox(), Qt::Key_F12);  // no F12 here
    EXPECT_TRUE(w->state().approved);

    dialogs->clear();
    click(*w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("取消审核成功！"));
    // The cancel puts back exactly what the approval moved, for both the stock row and the
    // supplier.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL || '/' || KCJE || '/' || CBJJ FROM kc_kcdtb WHERE SPBM='A' AND SCPH='红'"))
                  .toString(),
              QStringLiteral("5.0/250.0/50.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LJJE || '/' || ZHQK FROM bm_ghs WHERE BM='G1'")).toString(), QStringLiteral("500.0/300.0"));
}

TEST_F(PurchaseReturnTest, AReturnBelowZeroWarnsAfterTheCommit)
{
    auto w = open();
    child<QLineEdit>(*w, "KHBM")->setText(QStringLiteral("G1"));
    child<QLineEdit>(*w, "KHMC")->setText(QStringLiteral("布料行"));
    scan(*w, QStringLiteral("690003"));
    // AB holds 2, and the scanned 5 becomes the line's quantity, so the return exceeds the stock.
    scan(*w, QStringLiteral("5"));
    click(*w, QStringLiteral("BitBtn_sh"));
    // The shortage warning comes before the success message, and the approval still goes through:
    // stock is written as 2 − 5 = −3.
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("当前行数量不足，销售库存为负！"), QStringLiteral("审核通过成功！")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='AB'")).toDouble(), -3.0);
}

}  // namespace zq::test
