// The member round of a person new to the shop, through the main window's menu:
// a member added and counted, a level added. Run on a virtual X display too
// (ctest), where the picture of the main window goes to ZELQUA_TEST_SHOT.
#include "window_registry.h"
#include "windows/basedata_windows.h"
#include "windows/tbm_kh.h"
#include "windows/tbm_khjb.h"
#include "windows/tform1.h"

#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QComboBox>
#include <QTest>

namespace zq {
namespace {

class MemberNewUserTest : public test::MainWindowTest {
protected:
    MemberNewUserTest() : MainWindowTest(RegisterBasedataWindows) {}
};

TEST_F(MemberNewUserTest, AddsAMemberSeesItCountedAndAddsALevel)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    // 基础资料 > 会员资料: the walk-in customer is counted but not listed.
    test::click(*main, QStringLiteral("JC_KH"));
    auto* members = live<TBM_KH>("JC_KH");
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->recordSet()->rowCount(), 0);
    EXPECT_EQ(members->ComboBox1->currentText(), QStringLiteral("1"));
    test::click(*members, QStringLiteral("nbInsert"));
    test::typeIntoCell(*members->grid(), 0, QStringLiteral("BM"), QStringLiteral("0001"));
    test::typeIntoCell(*members->grid(), 0, QStringLiteral("MC"), QStringLiteral("李小姐"));
    test::typeIntoCell(*members->grid(), 0, QStringLiteral("DH"), QStringLiteral("13900000001"));
    test::click(*members, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(members->ComboBox1->currentText(), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || '/' || DH || '/' || JG FROM bm_kh WHERE BM = '0001'")).toString(),
              QStringLiteral("李小姐/13900000001/原价"));

    // 基础资料 > 会员级别: a level open upward.
    test::click(*main, QStringLiteral("JC_KHJB"));
    auto* levels = live<TBM_KHJB>("JC_KHJB");
    ASSERT_NE(levels, nullptr);
    test::click(*levels, QStringLiteral("nbInsert"));
    test::typeIntoCell(*levels->grid(), 0, QStringLiteral("BM"), QStringLiteral("01"));
    test::typeIntoCell(*levels->grid(), 0, QStringLiteral("MC"), QStringLiteral("金卡"));
    test::typeIntoCell(*levels->grid(), 0, QStringLiteral("ZK"), QStringLiteral("0.9"));
    test::typeIntoCell(*levels->grid(), 0, QStringLiteral("QJF"), QStringLiteral("1000"));
    test::click(*levels, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || '/' || ZK || '/' || QJF || '/' || ZJF FROM bm_khjb WHERE BM = '01'")).toString(),
              QStringLiteral("金卡/0.9/1000.0/0.0"));

    test::SaveTestShot(*main);
}

}  // namespace
}  // namespace zq
