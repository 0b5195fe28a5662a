// The goods window as a clerk leaves it: rows typed and left are stored at once, so
// 退出 asks about nothing; only a row still being typed brings the close question.
// And its money columns show two places like every other money figure.
#include "windows/category_tree_widget.h"
#include "windows/tbm_kh.h"
#include "windows/tformsp.h"

#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QTreeWidget>

namespace zq {
namespace {

class GoodsStoredRowsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC, JFGZ) VALUES ('K1', '礼服', '10')"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB, YJ, ZJ, JJ, LSJ) VALUES "
                                       "('K10001', '婚纱礼服', 'K1', 2000, 800, 3000, 3999.5), "
                                       "('K10002', '晚礼服', 'K1', 0, 0, 0, 0)"));
    }
    void TearDown() override
    {
        if (window)
            window->setDirty(false);
        window.reset();
        DbTest::TearDown();
    }
    TFormSP& open()
    {
        window = std::make_unique<TFormSP>();
        window->show();
        window->TV_LB->setCurrentItem(FindCategoryNode(window->TV_LB, QStringLiteral("K1")));
        return *window;
    }
    QString shown(int row, const char* field)
    {
        DataGrid& grid = *window->grid();
        return grid.model()->index(row, grid.columnOf(QString::fromLatin1(field))).data(Qt::DisplayRole).toString();
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }

    test::FakeDialogs dialogs;
    std::unique_ptr<TFormSP> window;
};

TEST_F(GoodsStoredRowsTest, ExitAsksOnlyWhileARowIsStillBeingTyped)
{
    enum class Then { Exit, PinyinThenExit };
    struct Case {
        const char* what;
        bool newRow;  // a new goods typed, else the name of K10001 changed
        Then then;
    };
    const Case cases[] = {
        {"a new goods typed and left", true, Then::Exit},
        {"a stored goods changed and left", false, Then::Exit},
        {"a new goods typed and left, then 简拼", true, Then::PinyinThenExit},
        {"a stored goods changed and left, then 简拼", false, Then::PinyinThenExit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database().exec(QStringLiteral("DELETE FROM bm_sp WHERE BM NOT IN ('K10001', 'K10002')"));
        database().exec(QStringLiteral("UPDATE bm_sp SET MC = '婚纱礼服' WHERE BM = 'K10001'"));
        dialogs.clear();
        open();
        int row = 0;
        if (c.newRow) {
            test::click(*window, QStringLiteral("nbInsert"));
            row = window->recordSet()->currentRow();
        }
        test::typeIntoCell(*window->grid(), row, QStringLiteral("MC"), QStringLiteral("新款婚纱"));
        // Left for another row: the window stores the row there and then.
        test::click(*window, c.newRow ? QStringLiteral("nbFirst") : QStringLiteral("nbLast"));
        const QString stored = c.newRow ? QStringLiteral("K10003") : QStringLiteral("K10001");
        EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_sp WHERE BM = ?"), {stored}).toString(),
                  QStringLiteral("新款婚纱"));
        if (c.then == Then::PinyinThenExit) {
            dialogs.answer(Answer::Yes);
            test::click(*window, QStringLiteral("SpeedButton2"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT JP FROM bm_sp WHERE BM = ?"), {stored}).toString(),
                      QStringLiteral("XKHS"));
        }
        dialogs.clear();
        // Nothing is unsaved: an unscripted close question would fail here.
        test::click(*window, QStringLiteral("SpeedButton5"));
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
        window.reset();
    }
}

TEST_F(GoodsStoredRowsTest, ARowStillInTypingIsAskedAboutAndYesStoresIt)
{
    open();
    test::click(*window, QStringLiteral("nbFirst"));
    test::typeIntoCell(*window->grid(), 0, QStringLiteral("MC"), QStringLiteral("新款婚纱"));
    dialogs.answer(Answer::Yes);
    test::click(*window, QStringLiteral("SpeedButton5"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前还没有保存，是否现在保存？"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bm_sp WHERE MC = '新款婚纱'")), 1);
}

TEST_F(GoodsStoredRowsTest, DepositAndRentShowTwoPlacesBesideThePrices)
{
    open();
    ASSERT_EQ(window->recordSet()->rowCount(), 2);
    EXPECT_EQ(shown(0, "YJ"), QStringLiteral("2000.00"));
    EXPECT_EQ(shown(0, "ZJ"), QStringLiteral("800.00"));
    EXPECT_EQ(shown(0, "JJ"), QStringLiteral("3000.00"));
    EXPECT_EQ(shown(0, "LSJ"), QStringLiteral("3999.50"));
    EXPECT_EQ(shown(1, "YJ"), QStringLiteral("0.00"));
    EXPECT_EQ(shown(1, "ZJ"), QStringLiteral("0.00"));
}

// The members list shows the account figures the same way (points stay whole numbers).
TEST_F(GoodsStoredRowsTest, MembersAccountFiguresShowTwoPlaces)
{
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, LJXF, ZHYE, ZHQK, ZJF) VALUES "
                                   "('0001', '张三', 1520, 0, 2300.5, 152)"));
    TBM_KH members;
    members.show();
    DataGrid& grid = *members.grid();
    ASSERT_EQ(members.recordSet()->rowCount(), 1);
    const auto shownAt = [&grid](const char* field) {
        return grid.model()->index(0, grid.columnOf(QString::fromLatin1(field))).data(Qt::DisplayRole).toString().toStdString();
    };
    EXPECT_EQ(shownAt("LJXF"), "1520.00");
    EXPECT_EQ(shownAt("ZHYE"), "0.00");
    EXPECT_EQ(shownAt("ZHQK"), "2300.50");
    EXPECT_EQ(shownAt("ZJF"), "152");
}

}  // namespace
}  // namespace zq
