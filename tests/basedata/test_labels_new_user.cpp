// The label round of a person new to the shop, through the main window's menu:
// the label list filled from the stock and printed, one label with bars per copy.
// Run on a virtual X display too (ctest), where the pictures go to ZELQUA_TEST_SHOT.
#include "windows/basedata_windows.h"
#include "windows/tbb_txm.h"
#include "windows/tform1.h"

#include "support/fake_dialogs.h"
#include "support/main_window_harness.h"
#include "support/preview_picture.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QAction>
#include <QTest>

namespace zq {
namespace {

class LabelsNewUserTest : public test::MainWindowTest {
protected:
    LabelsNewUserTest() : MainWindowTest(RegisterBasedataWindows) {}
};

TEST_F(LabelsNewUserTest, FillsTheListFromStockAndPrintsLabelsWithBars)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('K1', '婚纱')"));
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB, LSJ, TXM) VALUES "
                                   "('K10001', '婚纱礼服', 'K1', 1999, '6901234567892')"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES "
                                   "('K10001', '白', 'M', 1), ('K10001', '白', 'L', 1)"));
    home->write(QStringLiteral("PrintFormat/条形码打印格式.frf"),
                test::readAll(test::SourcePath(QStringLiteral("resources/program/PrintFormat/条形码打印格式.frf"))));

    ASSERT_TRUE(main->menuItem(QStringLiteral("YW_TMDY"))->isEnabled());
    test::click(*main, QStringLiteral("YW_TMDY"));
    auto* labels = live<TBB_TXM>("YW_TMDY");
    ASSERT_NE(labels, nullptr);
    test::click(*labels, QStringLiteral("btGenerate"));
    ASSERT_EQ(labels->list().rowCount(), 1);
    EXPECT_EQ(labels->list().value(0, QStringLiteral("SL")).toInt(), 2);

    test::PreviewPicture output;
    test::click(*labels, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("打印完成！"));
    ASSERT_EQ(output.entries.size(), 1);
    const report::ReportDocument& doc = output.entries[0].doc;
    ASSERT_EQ(doc.pageCount(), 2);
    for (const report::ReportPage& page : doc.pages) {
        EXPECT_TRUE(page.texts().contains(QStringLiteral("婚纱礼服")));
        const bool bars = std::any_of(page.items.begin(), page.items.end(), [](const report::DrawnItem& item) {
            return item.kind == report::DrawnItem::Kind::Image && !item.smooth && !item.image.isNull();
        });
        EXPECT_TRUE(bars);
    }
    test::SaveTestShot(*main);
}

}  // namespace
}  // namespace zq
