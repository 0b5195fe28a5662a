// Reads that fail are told as what they are: a supplier that could not be looked up
// is not "not there", and a balance or points that could not be read are no figure
// (an empty box would pass for "none" without a word). The table read is broken for
// the moment of the read: it stands for a file that cannot be read just then.
#include "windows/tbm_kh.h"
#include "windows/tczd.h"
#include "windows/tjfxg.h"
#include "windows/tczghd.h"
#include "windows/tdxjfd.h"
#include "windows/trkd.h"
#include "windows/txsd.h"
#include "windows/tskd.h"

#include "support/broken_table.h"
#include "support/dialogs_test.h"
#include "support/grid_typing.h"
#include "support/widget_find.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace zq::test {

namespace {

class FailedReadsTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZJF, DXJF, SYJF, ZHYE) VALUES "
                                       "('0001', '张三', 500, 200, 300, 880)"));
    }
    QLineEdit* box(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    void expectToldAs(const QString& headline)
    {
        ASSERT_EQ(dialogs->shown().size(), 1) << dialogs->lastText().toStdString();
        EXPECT_TRUE(dialogs->lastText().startsWith(headline)) << dialogs->lastText().toStdString();
        EXPECT_GT(dialogs->lastText().size(), headline.size()) << "the reason is said";
    }
};

}  // namespace

TEST_F(FailedReadsTest, ASupplierThatCouldNotBeLookedUpIsNotCalledMissing)
{
    Trkd w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));  // 新增
    QLineEdit* code = box(w, "KHBM");
    code->setFocus();
    code->selectAll();
    dialogs->clear();
    {
        BrokenTable broken(database(), QStringLiteral("bm_ghs"));
        QTest::keyClicks(code, QStringLiteral("001"));
        QTest::keyClick(code, Qt::Key_Tab);
    }
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_NE(dialogs->lastText(), QStringLiteral("您所输入的编码不存在！"));
    EXPECT_EQ(code->text(), QStringLiteral("001"));
}

// A line's goods or gift that could not be read: the reason, not "no such code"; the
// line goes as it would for an unknown code.
TEST_F(FailedReadsTest, ALineWhoseGoodsCouldNotBeReadIsNotCalledMissing)
{
    database().exec(QStringLiteral("INSERT INTO bm_jfsp (BM, MC, DW, JF, KCSL) VALUES ('G1', '相框', '个', 200, 10)"));
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, DW, LSJ, YJ, ZJ) VALUES ('B1', '头纱', 'ts', '件', 100, 50, 20)"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ, JCSL) VALUES "
                                   "('B1', '白', '均码', 1, 40, 40, 0)"));
    {
        SCOPED_TRACE("兑换积分单");
        TDXJFD w;
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton2"));  // 新增
        click(w, QStringLiteral("nbInsert"));
        dialogs->clear();
        {
            BrokenTable broken(database(), QStringLiteral("bm_jfsp"));
            typeIntoCell(*w.grid(), 0, QStringLiteral("SPBM"), QStringLiteral("G1"));
            w.grid()->commitEdit();
        }
        ASSERT_EQ(dialogs->shown().size(), 1);
        EXPECT_NE(dialogs->lastText(), QStringLiteral("您输入的编码不存！"));
        EXPECT_FALSE(dialogs->lastText().isEmpty());
        EXPECT_EQ(w.lines().rowCount(), 0);
    }
    {
        SCOPED_TRACE("租借单");
        Tczghd w;
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton2"));  // 新增
        dialogs->clear();
        {
            BrokenTable broken(database(), QStringLiteral("kc_kcdtb"));
            click(w, QStringLiteral("nbInsert"));
            typeIntoCell(*w.grid(), 0, QStringLiteral("SPBM"), QStringLiteral("B1"));
            w.grid()->commitEdit();
        }
        ASSERT_FALSE(dialogs->shown().isEmpty());
        for (const QString& said : dialogs->texts())
            EXPECT_NE(said, QStringLiteral("您输入的编码不存在！"));
        EXPECT_EQ(w.lines().rowCount(), 0);
    }
}

// The sale's prices hang on the store's discount and the customer's price column: when
// they cannot be read the cashier is told, not left with a walk-in price.
TEST_F(FailedReadsTest, PriceRulesThatCouldNotBeReadAreSaidSo)
{
    {
        SCOPED_TRACE("本店折扣");
        dialogs->clear();
        BrokenTable broken(database(), QStringLiteral("bm_gsxx"));
        Txsd w;
        showAndActivate(w);
        EXPECT_TRUE(dialogs->texts().join(QLatin1Char('|')).contains(QStringLiteral("读取本店折扣失败！\n")))
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    {
        SCOPED_TRACE("客户适用价格");
        Txsd w;
        showAndActivate(w);
        dialogs->clear();
        {
            BrokenTable broken(database(), QStringLiteral("bm_kh"));
            click(w, QStringLiteral("SpeedButton2"));  // 新增: the default customer's price column
        }
        EXPECT_TRUE(dialogs->texts().join(QLatin1Char('|')).contains(QStringLiteral("读取客户适用价格失败！\n")))
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(FailedReadsTest, BalanceAndPointsThatCouldNotBeReadAreSaidSo)
{
    database().exec(QStringLiteral("INSERT INTO czd_zb (ID, KHBM, KH, RQ, JE, ZJE) VALUES "
                                   "('2026011500000001', '0001', '张三', '2026-01-15', 100, 100)"));
    database().exec(QStringLiteral("INSERT INTO skd_zb (ID, KHBM, KHMC, RQ) VALUES "
                                   "('2026011500000001', '0001', '张三', '2026-01-15')"));
    {
        SCOPED_TRACE("充值单");
        TCZD w;
        showAndActivate(w);
        dialogs->clear();
        {
            BrokenTable broken(database(), QStringLiteral("bm_kh"));
            w.openNumber(QStringLiteral("2026011500000001"));
        }
        expectToldAs(QStringLiteral("读取客户余额和积分失败！\n"));
        EXPECT_EQ(box(w, "TYE")->text(), QString());
        EXPECT_EQ(box(w, "TSYJF")->text(), QString());
    }
    {
        SCOPED_TRACE("收款单");
        SettlementWindow w(true);
        showAndActivate(w);
        dialogs->clear();
        {
            BrokenTable broken(database(), QStringLiteral("bm_kh"));
            w.openNumber(QStringLiteral("2026011500000001"));
        }
        expectToldAs(QStringLiteral("读取预存款失败！\n"));
        EXPECT_EQ(box(w, "TYE")->text(), QString());
    }
    {
        SCOPED_TRACE("积分调整");
        dialogs->clear();
        TJFXG w;
        w.setMemberCode(QStringLiteral("0001"));
        {
            BrokenTable broken(database(), QStringLiteral("bm_kh"));
            showAndActivate(w);
            // The start timer draws the number and reads the member.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !box(w, "Edit_ID")->text().isEmpty(); }));
        }
        expectToldAs(QStringLiteral("读取会员积分失败！\n"));
        EXPECT_EQ(box(w, "SYJF")->text(), QString());
    }
}

}  // namespace zq::test
