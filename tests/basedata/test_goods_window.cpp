#include "windows/category_tree_widget.h"
#include "windows/picture_label.h"
#include "windows/tbm_splb.h"
#include "windows/tbm_tp.h"
#include "windows/tformsp.h"

#include "report/report_output.h"
#include "settings_catalog.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QCheckBox>
#include <QPushButton>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace zq {
namespace {

class GoodsWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO bm_splb (BM, MC, JFGZ) VALUES ('K1', '礼服', '10'), ('K2', '西装', '20'), "
             "('K3', '头纱', ''), ('K5', '旧编码', ''), ('K6', '字母', ''), ('K7', '同名', '')");
        exec("INSERT INTO bm_sp (BM, MC, LB, QCKC) VALUES ('K10001', '婚纱礼服', 'K1', 2), ('K10099', '晚礼服', 'K1', 3), "
             "('K39999', '长头纱', 'K3', 0), ('1507', '旧货', 'K5', 1), ('A15', '字母货', 'K6', 0), ('K7', '同名货', 'K7', 0)");
    }
    void TearDown() override
    {
        window.reset();
        DbTest::TearDown();
    }
    void exec(const char* sql, const QVariantList& params = {}) { database().exec(QString::fromUtf8(sql), params); }
    int count(const char* sql, const QVariantList& params = {}) { return scalar(QString::fromUtf8(sql), params).toInt(); }
    TFormSP& open()
    {
        window = std::make_unique<TFormSP>();
        window->show();
        return *window;
    }
    void chooseCategory(const QString& code)
    {
        QTreeWidgetItem* node = FindCategoryNode(window->TV_LB, code);
        ASSERT_NE(node, nullptr) << code.toStdString();
        window->TV_LB->setCurrentItem(node);
    }
    RecordSet& rows() { return *window->recordSet(); }
    QString value(int row, const char* field) { return rows().value(row, QString::fromLatin1(field)).toString(); }
    void escape() { QTest::keyClick(window->grid()->view(), Qt::Key_Escape); }

    test::FakeDialogs dialogs;
    std::unique_ptr<TFormSP> window;
};

TEST_F(GoodsWindowTest, TreeListsCategoriesAndEachNodeLoadsAndCountsItsGoods)
{
    open();
    QTreeWidgetItem* root = window->TV_LB->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("商品类别"));
    EXPECT_EQ(root->childCount(), 6);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("K1.礼服"));
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("6"));
    chooseCategory(QStringLiteral("K1"));
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("2"));
    EXPECT_EQ(value(1, "BM"), QStringLiteral("K10099"));
    // The column order and titles of the grid.
    DataGrid* grid = window->grid();
    EXPECT_EQ(grid->fieldOf(0), QStringLiteral("BM"));
    EXPECT_EQ(grid->fieldOf(3), QStringLiteral("YJ"));
    EXPECT_EQ(grid->header()->groupOf(grid->columnOf(QStringLiteral("ZJ"))), QStringLiteral("出租"));
}

TEST_F(GoodsWindowTest, NewGoodsTakesTheNextCodeOfTheListShown)
{
    struct Case {
        const char* category;
        const char* filter;
        const char* proposal;
    };
    const Case cases[] = {
        {"K1", "", "K10100"},       // after K10099
        {"K1", "K10001", "K10002"},  // the filter hides K10099
        {"K3", "", "K30000"},       // K39999: the width never grows
        {"K5", "", "1508"},         // a last code outside the category: counted without the prefix
        {"K6", "", ""},             // a tail that is no number: the operator types one
        {"K7", "", "K7"},           // the category's own code: proposed again, refused when stored
        {"K2", "", "K20001"},       // an empty category
    };
    open();
    auto* filter = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(filter, nullptr);
    for (const Case& c : cases) {
        chooseCategory(QString::fromLatin1(c.category));
        filter->setText(QString::fromLatin1(c.filter));
        test::click(*window, QStringLiteral("nbInsert"));
        const int row = rows().currentRow();
        ASSERT_EQ(row, rows().rowCount() - 1);
        EXPECT_EQ(value(row, "BM"), QString::fromLatin1(c.proposal)) << c.category << " / " << c.filter;
        EXPECT_EQ(value(row, "LB"), QString::fromLatin1(c.category));
        EXPECT_EQ(value(row, "TDZ") + value(row, "TJF"), QStringLiteral("11"));
        EXPECT_TRUE(window->dirty());
        escape();  // dropped again, so the next node can be chosen
        filter->clear();
        window->setDirty(false);
    }
    chooseCategory(QStringLiteral("K1"));
    test::click(*window, QStringLiteral("nbInsert"));
    EXPECT_EQ(value(rows().currentRow(), "JFGZ"), QStringLiteral("10"));
    // The count is that of the node, not of the rows added since.
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("2"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
}

TEST_F(GoodsWindowTest, InsertAtTheRootWarnsAndStoresNothing)
{
    open();
    test::click(*window, QStringLiteral("nbInsert"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择类别！"));
    const int row = rows().currentRow();
    EXPECT_EQ(value(row, "BM") + value(row, "LB"), QString());
    EXPECT_FALSE(window->dirty());
    chooseCategory(QStringLiteral("K2"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp"), 6);
    EXPECT_EQ(window->selectedCategory(), QStringLiteral("K2"));
}

TEST_F(GoodsWindowTest, TypedCodeThatExistsIsRefusedAndAStoredRowKeepsItsValues)
{
    open();
    chooseCategory(QStringLiteral("K1"));
    EXPECT_FALSE(rows().setText(0, QStringLiteral("BM"), QStringLiteral("k10099")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您输入的编码已存在，请更改编码!"));
    EXPECT_EQ(value(0, "BM"), QStringLiteral("K10001"));
    EXPECT_FALSE(rows().setText(0, QStringLiteral("BM"), QString()));  // an empty text changes nothing
    EXPECT_EQ(value(0, "BM"), QStringLiteral("K10001"));
    EXPECT_TRUE(rows().setText(0, QStringLiteral("BM"), QStringLiteral("K10050")));
    rows().setCurrentRow(1);
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp WHERE BM = 'K10050' AND MC = '婚纱礼服'"), 1);
}

TEST_F(GoodsWindowTest, DeleteGuardNamesTheFirstDocumentAndUnusedGoodsGoAtOnce)
{
    exec("INSERT INTO xsd_mx (ID, SPBM) VALUES ('x', 'K10001')");
    exec("INSERT INTO rkd_mx (ID, SPBM) VALUES ('r', 'K10001')");
    exec("INSERT INTO czghd_mx (ID, SPBM) VALUES ('c', 'K10099')");
    open();
    chooseCategory(QStringLiteral("K1"));
    rows().setCurrentRow(0);
    test::click(*window, QStringLiteral("nbDelete"));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前商品在入库单使用过，无法删除！"));
    rows().setCurrentRow(1);
    test::click(*window, QStringLiteral("nbDelete"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前商品在出租、归还单使用过，无法删除！"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp WHERE LB = 'K1'"), 2);

    chooseCategory(QStringLiteral("K3"));
    test::click(*window, QStringLiteral("nbDelete"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp WHERE BM = 'K39999'"), 0);
}

TEST_F(GoodsWindowTest, ClearingNeedsRight13AndAYes)
{
    exec("INSERT INTO bm_yg (BM, MC, QXQT) VALUES ('001', '小王', 'QX-10,')");
    dm().login.CurrentUserCode = QStringLiteral("001");
    dm().login.CurrentUserName = QStringLiteral("小王");
    open();
    test::click(*window, QStringLiteral("Button1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您没有权操作，请联系管理员！"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp"), 6);

    // The right is read afresh at the click.
    exec("UPDATE bm_yg SET QXQT = 'QX-10,13,' WHERE BM = '001'");
    dialogs.answer(Answer::No);
    test::click(*window, QStringLiteral("Button1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您确定要清空全部商品资料吗？"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp"), 6);
    dialogs.answer(Answer::Yes);
    test::click(*window, QStringLiteral("Button1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("清空成功！"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp"), 0);
    EXPECT_EQ(rows().rowCount(), 0);
}

TEST_F(GoodsWindowTest, OpeningStockResetAsksFirst)
{
    open();
    dialogs.answer(Answer::No);
    test::click(*window, QStringLiteral("Button2"));
    EXPECT_EQ(count("SELECT sum(QCKC) FROM bm_sp"), 6);
    dialogs.answer(Answer::Yes);
    test::click(*window, QStringLiteral("Button2"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("归零成功！"));
    EXPECT_EQ(count("SELECT sum(QCKC) FROM bm_sp"), 0);
    EXPECT_EQ(value(0, "QCKC").toDouble(), 0.0);
}

TEST_F(GoodsWindowTest, PasteCopiesTheRememberedGoodsButNotItsCode)
{
    exec("UPDATE bm_sp SET LSJ = 299, TP = '/pic/a.jpg', TXM = '690' WHERE BM = 'K10001'");
    open();
    EXPECT_FALSE(window->ZHZT->isEnabled());
    rows().setCurrentRow(rows().find(QStringLiteral("BM"), QStringLiteral("K10001")));
    test::click(*window, QStringLiteral("ZHFZ"));
    const int target = rows().find(QStringLiteral("BM"), QStringLiteral("K39999"));
    rows().setCurrentRow(target);
    test::click(*window, QStringLiteral("ZHZT"));
    EXPECT_EQ(value(target, "BM"), QStringLiteral("K39999"));
    EXPECT_EQ(value(target, "MC"), QStringLiteral("婚纱礼服"));
    rows().setCurrentRow(0);  // leaving stores it
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || '/' || LB || '/' || LSJ || '/' || TP || '/' || TXM FROM bm_sp WHERE BM = 'K39999'"))
                  .toString(),
              QStringLiteral("婚纱礼服/K1/299.0//pic/a.jpg/690"));

    // The remembered goods has gone meanwhile: nothing changes.
    exec("DELETE FROM bm_sp WHERE BM = 'K10001'");
    rows().setCurrentRow(rows().find(QStringLiteral("BM"), QStringLiteral("A15")));
    test::click(*window, QStringLiteral("ZHZT"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("复制的商品已不存在！"));
    EXPECT_EQ(value(rows().currentRow(), "MC"), QStringLiteral("字母货"));
}

TEST_F(GoodsWindowTest, PinyinIsRegeneratedForEveryRowAfterAYes)
{
    open();
    dialogs.answer(Answer::No);
    test::click(*window, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您确定要重新生成简拼吗？"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp WHERE JP IS NOT NULL"), 0);
    dialogs.answer(Answer::Yes);
    test::click(*window, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT JP FROM bm_sp WHERE BM = 'K10001'")).toString(), QStringLiteral("HSLF"));
    EXPECT_EQ(count("SELECT count(*) FROM bm_sp WHERE JP IS NULL OR JP = ''"), 0);
    EXPECT_EQ(rows().currentRow(), 0);
    EXPECT_FALSE(window->dirty());

    // An empty list asks nothing.
    chooseCategory(QStringLiteral("K2"));
    dialogs.clear();
    test::click(*window, QStringLiteral("SpeedButton2"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(GoodsWindowTest, PicturePanelFollowsTheSettingAndTheClickedRow)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString file = home->file(QStringLiteral("a.png"));
    ASSERT_TRUE(image.save(file, "PNG"));
    exec("UPDATE bm_sp SET TP = ? WHERE BM = 'K10001'", {file});
    open();
    EXPECT_FALSE(window->CheckBox3->isChecked());
    EXPECT_FALSE(window->Image1->isVisible());
    window->CheckBox3->click();
    EXPECT_TRUE(window->Image1->isVisible());
    EXPECT_EQ(ReadSetting(settings::xsd_YLTP), QStringLiteral("T"));

    DataGrid* grid = window->grid();
    const int withPicture = rows().find(QStringLiteral("BM"), QStringLiteral("K10001"));
    auto clickRow = [grid](int row) {
        const QRect cell = grid->view()->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(withPicture);
    EXPECT_FALSE(window->Image1->picture().isNull());
    clickRow(rows().find(QStringLiteral("BM"), QStringLiteral("A15")));
    EXPECT_TRUE(window->Image1->picture().isNull());

    // The pop-up opens the picture window; storing there reloads this list on the same row.
    rows().setCurrentRow(withPicture);
    test::click(*window, QStringLiteral("N1"));
    TBM_TP* pictures = PictureWindow();
    EXPECT_TRUE(pictures->isVisible());
    EXPECT_EQ(PictureWindow()->callerKind(), QStringLiteral("SP"));
    exec("UPDATE bm_sp SET MC = '改名' WHERE BM = 'K10001'");
    pictures->close();
    EXPECT_EQ(value(withPicture, "MC"), QStringLiteral("改名"));
    EXPECT_EQ(rows().currentRow(), withPicture);

    window.reset();
    EXPECT_EQ(TFormSP().CheckBox3->isChecked(), true);
}

TEST_F(GoodsWindowTest, PrintShowsTheListAsAPortraitA4Table)
{
    report::RecordingReportOutput output;
    open();
    chooseCategory(QStringLiteral("K1"));
    test::click(*window, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_EQ(output.entries[0].caption, QStringLiteral("商品资料"));
    // A4; a list wider than the page turns it sideways.
    const QSizeF page = output.entries[0].doc.pageSize;
    EXPECT_EQ(QSizeF(std::min(page.width(), page.height()), std::max(page.width(), page.height())), QSizeF(210, 297));
    const QStringList texts = output.entries[0].doc.pages[0].texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("K10099")));
    EXPECT_FALSE(texts.contains(QStringLiteral("K39999")));
}

TEST_F(GoodsWindowTest, CategoryWindowPushesEachStoredRuleToItsGoods)
{
    exec("UPDATE bm_sp SET JFGZ = '5'");
    exec("INSERT INTO bm_sp (BM, LB, JFGZ) VALUES ('Z1', 'ZZ', '5')");  // no such category
    TBM_SPLB categories;
    categories.show();
    test::click(categories, QStringLiteral("Button1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT JFGZ FROM bm_sp WHERE BM = 'K10001'")).toString(), QStringLiteral("10"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT JFGZ FROM bm_sp WHERE BM = 'K39999'")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT JFGZ FROM bm_sp WHERE BM = 'Z1'")).toString(), QStringLiteral("5"));
    EXPECT_EQ(categories.size(), QSize(540, 345));
}

}  // namespace
}  // namespace zq
