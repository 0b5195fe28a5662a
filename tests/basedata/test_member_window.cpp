// The member and member-level windows driven as the shop uses them.
#include "customer_account.h"
#include "window_registry.h"
#include "windows/basedata_windows.h"
#include "windows/tbm_kh.h"
#include "windows/tbm_khjb.h"

#include "master_window_test.h"
#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace zq {
namespace {

using test::kSaveFailed;
// The question shown before the list is read again or a window closes while edits are unsaved.
const QString kSaveQuestion = QStringLiteral("当前还没有保存，是否现在保存？");

// Runs the member and level windows on a test database and reads their record sets and the stored
// rows.
class MemberWindowTest : public test::MasterWindowsTest {
protected:
    // The windows close before the database fixture is torn down. The opener is reset so that a
    // lambda holding a test's locals is not called after that test ends.
    void TearDown() override
    {
        closeWindows();
        SetPointsAdjustmentOpener({});
        DbTest::TearDown();
    }
    void exec(const QString& sql, const QVariantList& params = {}) { database().exec(sql, params); }
    QString member(const QString& code, const QString& columns)
    {
        return scalar(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM bm_kh WHERE BM = ?"), {code}).toString();
    }
    // Reads the value in the record set, not the text shown in the grid.
    static QString value(MasterDataForm* w, int row, const char* field)
    {
        return w->recordSet()->value(row, QString::fromLatin1(field)).toString();
    }
};

// The rows go in out of code order and come out sorted by code. The walk-in customer is counted in
// the statistics but is not listed.
TEST_F(MemberWindowTest, ListsEveryMemberButTheWalkInCustomerInTheGivenColumns)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, JB) VALUES ('0002', '李四', '金卡'), ('0001', '张三', '金卡'), ('0003', '王五', NULL)"));
    TBM_KH* w = open<TBM_KH>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("会员资料"));
    EXPECT_EQ(shownCodes(w), (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    DataGrid* grid = w->grid();
    // The columns must be in exactly this order; the trace names the first position that differs.
    const QStringList order = {"BM", "MC", "HYLX", "KH", "LJ", "XB", "DH", "QTDH", "QQ", "SR", "SRBAK",
                               "HQ", "DW", "DZ", "JB", "RQ", "YXQZ", "ZJLX", "ZJ", "JSR", "JP", "JG",
                               "ZK", "ZJF", "DXJF", "SYJF", "JSRJF", "LJXF", "ZHYE", "ZHQK", "BZ", "ZJRQ", "TSJ"};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(grid->fieldOf(i), order[i]) << i;
    // SRBAK sits under the birthday group header, which says only one of the two may be filled.
    EXPECT_EQ(grid->header()->groupOf(grid->columnOf(QStringLiteral("SRBAK"))), QStringLiteral("生日（只能输入任意一个）"));
    EXPECT_EQ(grid->pickList(QStringLiteral("HYLX")), (QStringList{QStringLiteral("储值卡"), QStringLiteral("限时卡")}));
    EXPECT_EQ(grid->pickList(QStringLiteral("JG")).size(), 6);
    // The balance and points columns are not editable in the grid.
    for (const char* field : {"ZJF", "DXJF", "SYJF", "LJXF", "ZHYE", "ZHQK"})
        EXPECT_EQ(grid->model()->flags(grid->model()->index(0, grid->columnOf(QString::fromLatin1(field)))) &
                      Qt::ItemIsEditable,
                  Qt::NoItemFlags)
            << field;
    // The statistics: every customer counted, the walk-in customer too; one entry per level.
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("4"));
    // 0003 and the walk-in customer have no level, hence "有2个" with no name; 张三 and 李四 make
    // "有2个金卡".
    QStringList items;
    for (int i = 0; i < w->ComboBox1->count(); ++i)
        items << w->ComboBox1->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("有2个"), QStringLiteral("有2个金卡")}));
    // The days box starts at "0".
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("0"));
}

// With the filter "00", A1 is hidden. The proposal follows 0099, the last code shown, and keeps
// its width: 0100. Inserting alone already marks the window as unsaved.
TEST_F(MemberWindowTest, ANewMemberTakesTheNextCodeThePlainPriceAndRaisesTheFlag)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('0001', '张三'), ('0099', '李四'), ('A1', '字母')"));
    TBM_KH* w = open<TBM_KH>();
    auto* filter = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    filter->setText(QStringLiteral("00"));  // A1 is hidden: the last code shown is 0099
    test::click(*w, QStringLiteral("nbInsert"));
    const int row = w->recordSet()->currentRow();
    EXPECT_EQ(value(w, row, "BM"), QStringLiteral("0100"));
    EXPECT_EQ(value(w, row, "JG"), QStringLiteral("原价"));
    EXPECT_EQ(value(w, row, "ZK"), QStringLiteral("1"));
    EXPECT_TRUE(w->dirty());
    test::typeIntoCell(*w->grid(), row, QStringLiteral("MC"), QStringLiteral("新会员"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(member(QStringLiteral("0100"), QStringLiteral("MC || '|' || JG || '|' || ZK")), QStringLiteral("新会员|原价|1.0"));
    EXPECT_FALSE(w->dirty());
    // The three rows, the walk-in customer and the new member make 5.
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("5"));  // refreshed by the save

    // A last code that is no number: the operator types one.
    filter->setText(QStringLiteral("A"));
    test::click(*w, QStringLiteral("nbInsert"));
    EXPECT_EQ(value(w, w->recordSet()->currentRow(), "BM"), QString());
    EXPECT_EQ(value(w, w->recordSet()->currentRow(), "JG"), QStringLiteral("原价"));
}

// 997 and 998 lead to the proposal 999, which the walk-in customer holds. The save fails, the flag
// stays and the walk-in customer keeps the name 普通客户.
TEST_F(MemberWindowTest, TheProposal999IsTheWalkInCustomersCodeAndTheSaveFails)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM) VALUES ('997'), ('998')"));
    TBM_KH* w = open<TBM_KH>();
    test::click(*w, QStringLiteral("nbInsert"));
    EXPECT_EQ(value(w, 2, "BM"), QStringLiteral("999"));
    test::typeIntoCell(*w->grid(), 2, QStringLiteral("MC"), QStringLiteral("新会员"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), kSaveFailed);
    EXPECT_TRUE(w->dirty());
    EXPECT_EQ(member(QStringLiteral("999"), QStringLiteral("MC")), QStringLiteral("普通客户"));
}

// Setting a code that is already used is refused with a message. An empty code is refused too and
// leaves the row's price column as it was.
TEST_F(MemberWindowTest, ChangingACodeResetsThePriceColumnAndFactorAndAUsedCodeIsRefused)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM, JG, ZK) VALUES ('0001', '售价三', 0.8), ('0002', '售价一', 0.9)"));
    TBM_KH* w = open<TBM_KH>();
    RecordSet* rs = w->recordSet();
    EXPECT_FALSE(rs->setText(0, QStringLiteral("BM"), QStringLiteral("0002")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您输入的编码已存在，请更改编码!"));
    EXPECT_FALSE(rs->setText(0, QStringLiteral("BM"), QString()));  // an empty text changes nothing
    EXPECT_EQ(value(w, 0, "JG"), QStringLiteral("售价三"));

    // Esc after a typed code gives the row back as it was, price column and factor included.
    test::typeIntoCell(*w->grid(), 1, QStringLiteral("BM"), QStringLiteral("0003"));
    w->grid()->commitEdit();
    EXPECT_EQ(value(w, 1, "JG"), QStringLiteral("原价"));
    QTest::keyClick(w->grid()->view(), Qt::Key_Escape);
    EXPECT_EQ(value(w, 1, "BM") + value(w, 1, "JG") + value(w, 1, "ZK"), QStringLiteral("0002售价一0.9"));
    EXPECT_FALSE(w->recordSet()->isModifiedRow(1));

    // A code with a quote is saved, and its row gets the reset 原价 and 1.0. Row 0002 keeps its
    // price column.
    test::typeIntoCell(*w->grid(), 0, QStringLiteral("BM"), QStringLiteral("O'1"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(member(QStringLiteral("O'1"), QStringLiteral("JG || '|' || ZK")), QStringLiteral("原价|1.0"));
    EXPECT_EQ(member(QStringLiteral("0002"), QStringLiteral("JG")), QStringLiteral("售价一"));
}

// The phone is edited while a sale is posted to the same member. The save writes the edited field
// only, so the posted LJXF 110, ZHYE 20, ZHQK 20 and points 15 survive instead of the 10/50/5 the
// window had read.
TEST_F(MemberWindowTest, SavingAnEditedPhonePutsNoOldBalancesBack)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM, DH, LJXF, ZHYE, ZJF, SYJF) VALUES ('0001', '111', 10, 50, 5, 5)"));
    TBM_KH* w = open<TBM_KH>();
    test::typeIntoCell(*w->grid(), 0, QStringLiteral("DH"), QStringLiteral("13800000000"));
    // A sale approved meanwhile at the counter.
    PostCustomerAccount(database(), QStringLiteral("0001"), true, Decimal(100), Decimal(20), Decimal(30), Decimal(10));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(member(QStringLiteral("0001"), QStringLiteral("DH || '|' || LJXF || '|' || ZHQK || '|' || ZHYE || '|' || ZJF || '|' || SYJF")),
              QStringLiteral("13800000000|110.0|20.0|20.0|15.0|15.0"));
}

// 0001 is today, 0002 six days back and 0003 seven days back, the same window as the rules test.
// Reading the list with nothing edited asks no question.
TEST_F(MemberWindowTest, RecentMembersByDaysAndTheQuestionWhenEditsAreUnsaved)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, RQ) VALUES ('0001', '今天', '2026-01-15'), ('0002', '六天前', '2026-01-09'), "
                        "('0003', '七天前', '2026-01-08')"));
    TBM_KH* w = open<TBM_KH>();
    const std::pair<const char*, const char*> cases[] = {
        {"7", "0001,0002"}, {"0", ""}, {"", "0001,0002,0003"}, {"abc", "0001,0002,0003"}, {"99999999", "0001,0002,0003"},
    };
    for (const auto& [days, listed] : cases) {
        w->Edit2->setText(QString::fromLatin1(days));
        test::click(*w, QStringLiteral("BitBtn1"));
        EXPECT_EQ(shownCodes(w).join(','), QString::fromLatin1(listed)) << days;
    }
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();

    // A new member after the recent list: numbered after its last code.
    w->Edit2->setText(QStringLiteral("7"));
    test::click(*w, QStringLiteral("BitBtn1"));
    test::click(*w, QStringLiteral("nbInsert"));
    EXPECT_EQ(value(w, 2, "BM"), QStringLiteral("0003"));
    test::typeIntoCell(*w->grid(), 2, QStringLiteral("MC"), QStringLiteral("新"));

    // Cancel: nothing happens.
    dialogs.answer(Answer::Cancel);
    test::click(*w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), kSaveQuestion);
    EXPECT_EQ(w->recordSet()->rowCount(), 3);
    EXPECT_TRUE(w->dirty());
    // Yes: the save fails on the duplicate 0003, so the list stays as it is.
    dialogs.answer(Answer::Yes);
    test::click(*w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), kSaveFailed);
    EXPECT_EQ(w->recordSet()->rowCount(), 3);
    EXPECT_TRUE(w->dirty());
    // Yes after mending the code: stored, then the list is read again.
    test::typeIntoCell(*w->grid(), 2, QStringLiteral("BM"), QStringLiteral("0004"));
    dialogs.answer(Answer::Yes);
    test::click(*w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(member(QStringLiteral("0004"), QStringLiteral("MC")), QStringLiteral("新"));
    EXPECT_FALSE(w->dirty());
    // No: the edit goes and the flag with it.
    test::typeIntoCell(*w->grid(), 0, QStringLiteral("MC"), QStringLiteral("改名"));
    dialogs.answer(Answer::No);
    test::click(*w, QStringLiteral("BitBtn1"));
    EXPECT_FALSE(w->dirty());
    EXPECT_EQ(value(w, 0, "MC"), QStringLiteral("今天"));
    EXPECT_EQ(member(QStringLiteral("0001"), QStringLiteral("MC")), QStringLiteral("今天"));
}

// A name still in its cell counts as unsaved when 查询 reads the list again: the question
// comes, Cancel keeps the typing, Yes stores it first.
TEST_F(MemberWindowTest, SearchCommitsTheNameStillInItsCellBeforeAsking)
{
    // The name is typed into the cell but not committed. Searching still counts it as unsaved:
    // Cancel keeps it in the row, and Yes stores it.
    exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, RQ) VALUES ('0001', '张三', '2026-01-15')"));
    TBM_KH* w = open<TBM_KH>();
    w->Edit2->setText(QString());
    test::typeIntoCell(*w->grid(), 0, QStringLiteral("MC"), QStringLiteral("张三丰"));
    dialogs.answer(Answer::Cancel);
    test::click(*w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.texts(), QStringList{kSaveQuestion});
    EXPECT_EQ(value(w, 0, "MC"), QStringLiteral("张三丰"));
    EXPECT_TRUE(w->dirty());
    dialogs.answer(Answer::Yes);
    test::click(*w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(member(QStringLiteral("0001"), QStringLiteral("MC")), QStringLiteral("张三丰"));
    EXPECT_EQ(value(w, 0, "MC"), QStringLiteral("张三丰"));
    EXPECT_FALSE(w->dirty());
}

// No leaves JP as it was. Yes rebuilds JP from the name for every row, overwriting even the stored
// 'x', but only in the list until the save writes it.
TEST_F(MemberWindowTest, PinyinIsRegeneratedInTheListAndStoredByTheNextSave)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, JP) VALUES ('0001', '张三', ''), ('0002', '李四', 'x')"));
    TBM_KH* w = open<TBM_KH>();
    dialogs.answer(Answer::No);
    test::click(*w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(value(w, 0, "JP"), QString());
    dialogs.answer(Answer::Yes);
    test::click(*w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您确定要重新生成简拼吗？"));
    EXPECT_EQ(value(w, 0, "JP") + value(w, 1, "JP"), QStringLiteral("ZSLS"));
    EXPECT_TRUE(w->dirty());
    EXPECT_EQ(member(QStringLiteral("0002"), QStringLiteral("JP")), QStringLiteral("x"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(member(QStringLiteral("0002"), QStringLiteral("JP")), QStringLiteral("LS"));
}

// The right comes from the QXQT text of the logged-in user's code: 001 holds QX-10 and 002 holds
// QX-15.
TEST_F(MemberWindowTest, PointsEditNeedsRight15ReadByCode)
{
    exec(QStringLiteral("INSERT INTO bm_kh (BM) VALUES ('0001'), ('0002')"));
    exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, QXQT) VALUES ('001', 'sa', 'QX-10,'), ('002', '有权', 'QX-15,')"));
    // Without the window that adjusts points, the button cannot be pressed.
    TBM_KH* closed = open<TBM_KH>();
    EXPECT_FALSE(closed->BitBtn2->isEnabled());

    QStringList opened;
    SetPointsAdjustmentOpener([&opened](QWidget*, const QString& member) { opened << member; });
    TBM_KH* w = open<TBM_KH>();
    // The selected row is the one handed to the opener: 0002.
    w->recordSet()->setCurrentRow(1);
    // An operator named like another with the right does not get it.
    dm().login.CurrentUserCode = QStringLiteral("001");
    dm().login.CurrentUserName = QStringLiteral("有权");
    test::click(*w, QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您没有权操作，请联系管理员！"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));
    EXPECT_TRUE(opened.isEmpty());
    dm().login.CurrentUserCode = QStringLiteral("002");
    test::click(*w, QStringLiteral("BitBtn2"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("0002")});
}

// The replacement table has only BM and MC, so reading the statistics fails. The failure is told
// in a message, and the window still opens and lists the member.
TEST_F(MemberWindowTest, StatisticsThatCannotBeReadAreToldAndTheWindowOpens)
{
    exec(QStringLiteral("ALTER TABLE bm_kh RENAME TO bm_kh_old"));
    exec(QStringLiteral("CREATE TABLE bm_kh (BM TEXT, MC TEXT)"));
    exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('0001', '张三')"));
    TBM_KH* w = open<TBM_KH>();
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("会员统计读取失败！"))) << dialogs.lastText().toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(shownCodes(w), QStringList{QStringLiteral("0001")});
}

// Opening the level window must give a 500 by 300 size, and ZJF must sit under the 积分区间 group.
TEST_F(MemberWindowTest, LevelWindowAsksBeforeLosingAnEditOrATypedNewLevel)
{
    exec(QStringLiteral("INSERT INTO bm_khjb (BM, MC, ZK, QJF, ZJF) VALUES ('01', '银卡', 0.9, 0, 100)"));
    TBM_KHJB* w = open<TBM_KHJB>();
    EXPECT_EQ(w->size(), QSize(500, 300));
    EXPECT_EQ(w->grid()->header()->groupOf(w->grid()->columnOf(QStringLiteral("ZJF"))), QStringLiteral("积分区间"));

    // An appended level nobody typed into: closing asks nothing.
    test::click(*w, QStringLiteral("nbInsert"));
    EXPECT_FALSE(w->dirty());
    test::typeIntoCell(*w->grid(), 1, QStringLiteral("BM"), QStringLiteral("02"));
    test::typeIntoCell(*w->grid(), 1, QStringLiteral("MC"), QStringLiteral("金卡"));
    EXPECT_TRUE(w->dirty());
    EXPECT_EQ(value(w, 1, "ZK"), QStringLiteral("1"));  // a code change sets the factor

    // Cancel keeps the window open. Yes saves the new level and then lets the window close.
    dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(dialogs.lastText(), kSaveQuestion);
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || '|' || ZK FROM bm_khjb WHERE BM = '02'")).toString(), QStringLiteral("金卡|1.0"));

    // An edit answered No is dropped.
    TBM_KHJB* again = open<TBM_KHJB>();
    test::typeIntoCell(*again->grid(), 0, QStringLiteral("ZK"), QStringLiteral("0.5"));
    dialogs.answer(Answer::No);
    EXPECT_TRUE(again->close());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZK FROM bm_khjb WHERE BM = '01'")).toDouble(), 0.9);
}

// Both menu keys are registered. Members fill the area and levels open at the top left.
TEST_F(MemberWindowTest, MenuItemsOpenBothWindows)
{
    RegisterBasedataWindows();
    WindowRegistry& registry = WindowRegistry::instance();
    ASSERT_TRUE(registry.has(QStringLiteral("JC_KH")));
    ASSERT_TRUE(registry.has(QStringLiteral("JC_KHJB")));
    EXPECT_EQ(registry.placement(QStringLiteral("JC_KH")), Placement::Fill);
    EXPECT_EQ(registry.placement(QStringLiteral("JC_KHJB")), Placement::TopLeft);
}

}  // namespace
}  // namespace zq
