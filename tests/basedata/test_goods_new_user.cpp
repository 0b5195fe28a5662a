// The goods round of a person new to the shop, through the main window's menu:
// a category, goods in it, its picture, the printed list. Run on a virtual X
// display too (ctest), where the picture of the main window goes to the file
// named by ZELQUA_TEST_SHOT.
#include "window_registry.h"
#include "windows/basedata_windows.h"
#include "windows/category_tree_widget.h"
#include "windows/picture_label.h"
#include "windows/tbm_splb.h"
#include "windows/tbm_tp.h"
#include "windows/tform1.h"
#include "windows/tformsp.h"

#include "report/report_output.h"
#include "report/report_preview.h"
#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/main_window_harness.h"
#include "support/preview_picture.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace zq {
namespace {

using test::PreviewPicture;

class GoodsNewUserTest : public test::MainWindowTest {
protected:
    GoodsNewUserTest() : MainWindowTest(RegisterBasedataWindows) {}
    void TearDown() override
    {
        if (TBM_TP* pictures = PictureWindow(); pictures->isVisible())
            pictures->hide();
        MainWindowTest::TearDown();
    }
};

TEST_F(GoodsNewUserTest, MakesACategoryAddsGoodsSeesItsPictureAndPrintsTheList)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    // 基础资料 > 商品类别: one category with its points rule.
    test::click(*main, QStringLiteral("JC_SPLB"));
    auto* categories = live<TBM_SPLB>("JC_SPLB");
    ASSERT_NE(categories, nullptr);
    test::click(*categories, QStringLiteral("nbInsert"));
    test::typeIntoCell(*categories->grid(), 0, QStringLiteral("BM"), QStringLiteral("K1"));
    test::typeIntoCell(*categories->grid(), 0, QStringLiteral("MC"), QStringLiteral("婚纱"));
    test::typeIntoCell(*categories->grid(), 0, QStringLiteral("JFGZ"), QStringLiteral("10"));
    test::click(*categories, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    test::click(*categories, QStringLiteral("SpeedButton5"));

    // 基础资料 > 商品资料: the new category in the tree, goods numbered inside it.
    test::click(*main, QStringLiteral("JC_SP"));
    auto* goods = live<TFormSP>("JC_SP");
    ASSERT_NE(goods, nullptr);
    QTreeWidgetItem* node = FindCategoryNode(goods->TV_LB, QStringLiteral("K1"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("K1.婚纱"));
    goods->TV_LB->setCurrentItem(node);
    test::click(*goods, QStringLiteral("nbInsert"));
    EXPECT_EQ(goods->recordSet()->value(0, QStringLiteral("BM")).toString(), QStringLiteral("K10001"));
    test::typeIntoCell(*goods->grid(), 0, QStringLiteral("MC"), QStringLiteral("婚纱礼服"));
    test::typeIntoCell(*goods->grid(), 0, QStringLiteral("LSJ"), QStringLiteral("1999"));
    test::click(*goods, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || '/' || LSJ || '/' || LB || '/' || JFGZ FROM bm_sp WHERE BM = 'K10001'"))
                  .toString(),
              QStringLiteral("婚纱礼服/1999.0/K1/10"));

    // Its picture, chosen in the picture window, then shown in the panel.
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor(230, 200, 210));
    const QString file = home->file(QStringLiteral("图片/婚纱.png"));
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(image.save(file, "PNG"));
    goods->CheckBox3->click();
    goods->recordSet()->setCurrentRow(0);
    test::click(*goods, QStringLiteral("N1"));
    TBM_TP* pictures = PictureWindow();
    ASSERT_TRUE(pictures->isVisible());
    dialogs.answerFile(file);
    test::click(*pictures, QStringLiteral("BitBtn1"));
    test::click(*pictures, QStringLiteral("BitBtn3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TP FROM bm_sp WHERE BM = 'K10001'")).toString(), file);
    DataGrid* grid = goods->grid();
    grid->view()->scrollTo(grid->model()->index(0, 0));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      grid->view()->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_FALSE(goods->Image1->picture().isNull());

    // 打印: the list in the preview.
    PreviewPicture output;
    test::click(*goods, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_TRUE(output.entries[0].doc.pages[0].texts().contains(QStringLiteral("婚纱礼服")));

    test::SaveTestShot(*main);
}

}  // namespace
}  // namespace zq
