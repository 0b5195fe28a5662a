// Points adjustment: the figures kept consistent as the boxes are left, the log row
// and the member stored together, and the number each opening uses up.
#include "windows/tjfxg.h"

#include "document_form.h"
#include "document_numbering.h"
#include "points_adjustment.h"
#include "support/dialogs_test.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tbm_kh.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace zq::test {

namespace {

// The three figures of a member as stored in bm_kh, as doubles so they can be compared with
// EXPECT_DOUBLE_EQ.
struct Figures {
    double ZJF;
    double DXJF;
    double SYJF;
};

// Every test starts from member 0001 at 500, 200 and 300, figures where SYJF is ZJF minus DXJF,
// the rule each adjustment is held to.
class PointsAdjustmentTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // JB and ZK are seeded so a test can show that an adjustment leaves them as they were.
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, JB, ZK, ZJF, DXJF, SYJF) "
                                       "VALUES ('0001', '张三', '金卡', 0.9, 500, 200, 300)"));
    }
    void TearDown() override
    {
        // Clears the opener that the member-list test installs, so the next test does not start
        // with it.
        SetPointsAdjustmentOpener({});
        DialogsTest::TearDown();
    }
    // A missing member shows up as a failed EXPECT on step, not as a throw.
    Figures member(const QString& code = QStringLiteral("0001"))
    {
        Statement s = database().prepare(QStringLiteral("SELECT ZJF, DXJF, SYJF FROM bm_kh WHERE BM=?"));
        s.bindAll({code});
        EXPECT_TRUE(s.step());
        return {s.value(0).toDouble(), s.value(1).toDouble(), s.value(2).toDouble()};
    }
    int logRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM jf_xg")).toInt(); }

    // The ASSERT in the wait only leaves this helper, so a timeout counts as a failure while the
    // calling test goes on.
    static void showActive(QWidget& w)
    {
        showAndActivate(w);
        // The start timer draws the number and loads the member.
        ASSERT_TRUE(QTest::qWaitFor([&w] { return !child<QLineEdit>(w, "Edit_ID")->text().isEmpty(); }));
    }
    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    // The box takes the focus before its text is set, so moving the focus to next is a focus-out
    // of that box. The tests count on that step, not on setText, to run the window's handling of a
    // box being left.
    static void typeAndLeave(QWidget& w, const char* name, const QString& text, const char* next)
    {
        edit(w, name)->setFocus();
        edit(w, name)->setText(text);
        child<QWidget>(w, next)->setFocus(Qt::TabFocusReason);
    }
};

}  // namespace

TEST_F(PointsAdjustmentTest, StoringRefusesBrokenFiguresAndAMemberGoneAndKeepsLogAndMemberTogether)
{
    // 800 minus 200 is 600, not 500, so the first store throws and writes no log row.
    PointsAdjustment a{QStringLiteral("2026011500000001"), QDate(2026, 1, 15), QStringLiteral("0001"),
                       QStringLiteral("张三"), {Decimal(800), Decimal(200), Decimal(500)}};
    EXPECT_THROW(StorePointsAdjustment(database(), a), DbError);
    EXPECT_EQ(logRows(), 0);
    a.after.SYJF = Decimal(600);
    // With SYJF 600 the figures agree, but member 0009 does not exist, so the member update fails.
    a.memberCode = QStringLiteral("0009");
    EXPECT_THROW(StorePointsAdjustment(database(), a), DbError);
    EXPECT_EQ(logRows(), 0);  // the log row went back with the member's update
    a.memberCode = QStringLiteral("0001");
    // Nothing takes the remaining points below zero, an adjustment neither.
    a.after = {Decimal(200), Decimal(201), Decimal(-1)};
    // 200 minus 201 is -1, so the figures agree and only the negative SYJF is refused.
    EXPECT_THROW(StorePointsAdjustment(database(), a), DbError);
    EXPECT_EQ(logRows(), 0);
    a.after = {Decimal(800), Decimal(200), Decimal(600)};
    StorePointsAdjustment(database(), a);
    const Figures f = member();
    EXPECT_DOUBLE_EQ(f.ZJF, 800);
    EXPECT_DOUBLE_EQ(f.DXJF, 200);
    EXPECT_DOUBLE_EQ(f.SYJF, 600);
    // 0.3 minus 0.1 is not exactly 0.2 in binary doubles; with Decimal these figures must count as
    // consistent.
    EXPECT_TRUE(PointsFiguresConsistent({Decimal::fromString(QStringLiteral("0.3")), Decimal::fromString(QStringLiteral("0.1")),
                                         Decimal::fromString(QStringLiteral("0.2"))}));
}

TEST_F(PointsAdjustmentTest, ANewUserAdjustsAMembersPointsFromTheMemberList)
{
    // With OpenPointsAdjustment as the opener, the list's BitBtn2 opens the adjustment window for
    // the member in the current row.
    SetPointsAdjustmentOpener(OpenPointsAdjustment);
    auto* list = new TBM_KH;
    QPointer<TBM_KH> guard(list);
    list->show();
    list->recordSet()->setCurrentRow(list->recordSet()->find(QStringLiteral("BM"), QStringLiteral("0001")));
    click(*list, QStringLiteral("BitBtn2"));
    // The window is found as a child of the list, yet it must still be a top-level window kept on
    // top.
    QPointer<TJFXG> w = list->findChild<TJFXG*>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("积分修改"));
    EXPECT_EQ(w->size(), QSize(515, 250));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isWindow());
    showActive(*w);
    EXPECT_EQ(edit(*w, "Edit_ID")->text(), QStringLiteral("2026011500000001"));
    EXPECT_FALSE(edit(*w, "Edit_ID")->isVisible());
    // The before and after boxes open with the same stored figures, and only the after boxes can
    // be edited.
    const QList<std::pair<const char*, const char*>> shown = {
        {"KHBM", "0001"}, {"KHMC", "张三"}, {"ZJF", "500"},   {"DXJF", "200"},
        {"SYJF", "300"},  {"X_ZJF", "500"}, {"X_DXJF", "200"}, {"X_SYJF", "300"}};
    for (const auto& [name, text] : shown)
        EXPECT_EQ(edit(*w, name)->text(), QString::fromUtf8(text)) << name;
    for (const char* name : {"KHBM", "KHMC", "ZJF", "DXJF", "SYJF"})
        EXPECT_FALSE(edit(*w, name)->isEnabled()) << name;
    EXPECT_TRUE(edit(*w, "X_ZJF")->hasFocus());

    // 800 is typed and X_ZJF is left, so X_SYJF becomes 800 minus the unchanged 200, which is 600.
    typeAndLeave(*w, "X_ZJF", QStringLiteral("800"), "X_DXJF");
    EXPECT_EQ(edit(*w, "X_SYJF")->text(), QStringLiteral("600"));
    click(*w, QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("修改成功！")});
    const Figures f = member();
    EXPECT_DOUBLE_EQ(f.ZJF, 800);
    EXPECT_DOUBLE_EQ(f.DXJF, 200);
    EXPECT_DOUBLE_EQ(f.SYJF, 600);
    // Level and discount are not worked out again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT JB FROM bm_kh WHERE BM='0001'")).toString(), QStringLiteral("金卡"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZK FROM bm_kh WHERE BM='0001'")).toDouble(), 0.9);
    // The log row: before and after, today, the member.
    Statement s = database().prepare(
        QStringLiteral("SELECT ID, RQ, KHBM, KHMC, ZJF, DXJF, SYJF, X_ZJF, X_DXJF, X_SYJF FROM jf_xg"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0).toString(), QStringLiteral("2026011500000001"));
    EXPECT_EQ(s.value(1).toString(), QStringLiteral("2026-01-15"));
    EXPECT_EQ(s.value(2).toString(), QStringLiteral("0001"));
    EXPECT_EQ(s.value(3).toString(), QStringLiteral("张三"));
    const double logged[] = {500, 200, 300, 800, 200, 600};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(s.value(4 + i).toDouble(), logged[i]) << i;
    EXPECT_FALSE(s.step());
    // The window went, and the list shows the member as stored.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    const int row = list->recordSet()->find(QStringLiteral("BM"), QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(list->recordSet()->value(row, QStringLiteral("ZJF")).toDouble(), 800);

    // Each opening uses up its number, stored or not.
    click(*list, QStringLiteral("BitBtn2"));
    // The second opening takes number …0002. BitBtn3 closes without storing, so the log keeps one
    // row while the numbering moves on to …0003.
    w = list->findChild<TJFXG*>();
    ASSERT_TRUE(w);
    showActive(*w);
    EXPECT_EQ(edit(*w, "Edit_ID")->text(), QStringLiteral("2026011500000002"));
    click(*w, QStringLiteral("BitBtn3"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(logRows(), 1);
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::PointsAdjustment), QStringLiteral("2026011500000003"));
    list->setDirty(false);
    delete list;
}

TEST_F(PointsAdjustmentTest, LeavingTheBoxesKeepsTheFiguresConsistentBeforeTheConfirmation)
{
    // The last box is typed but not left, so the confirmation itself must apply the rule to it.
    // When clear is set, BitBtn1 is clicked first.
    struct Case {
        const char* what;
        QList<std::pair<const char*, const char*>> typed;  // box, text; each box is left for the next
        bool clear;                                        // "清空积分" first
        const char* lastBox;                               // typed into last, the confirmation leaves it
        const char* lastText;
        Figures stored;
    };
    // From 500, 200, 300: SYJF 100 gives DXJF 500 − 100 = 400, and clearing gives zeros. 800 and
    // 200 give SYJF 600; SYJF 500 confirmed at once then gives DXJF 800 − 500 = 300. 900 with DXJF
    // emptied keeps DXJF at 200 and gives SYJF 700.
    const Case cases[] = {
        {"remaining typed: redeemed follows", {}, false, "X_SYJF", "100", {500, 400, 100}},
        {"cleared", {}, true, nullptr, nullptr, {0, 0, 0}},
        {"remaining after total and redeemed, confirmed at once", {{"X_ZJF", "800"}, {"X_DXJF", "200"}}, false,
         "X_SYJF", "500", {800, 300, 500}},
        {"empty redeemed takes the current one", {{"X_ZJF", "900"}, {"X_DXJF", ""}}, false, nullptr, nullptr,
         {900, 200, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the seeded figures again, because the case before stored its own.
        database().exec(QStringLiteral("UPDATE bm_kh SET ZJF=500, DXJF=200, SYJF=300 WHERE BM='0001'"));
        dialogs->clear();
        TJFXG w;
        w.setMemberCode(QStringLiteral("0001"));
        showActive(w);
        if (c.clear)
            click(w, QStringLiteral("BitBtn1"));
        for (const auto& [box, text] : c.typed)
            typeAndLeave(w, box, QString::fromUtf8(text), "RQ");
        if (c.lastBox) {
            edit(w, c.lastBox)->setFocus();
            edit(w, c.lastBox)->setText(QString::fromUtf8(c.lastText));
        }
        click(w, QStringLiteral("BitBtn2"));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("修改成功！")});
        const Figures f = member();
        EXPECT_DOUBLE_EQ(f.ZJF, c.stored.ZJF);
        EXPECT_DOUBLE_EQ(f.DXJF, c.stored.DXJF);
        EXPECT_DOUBLE_EQ(f.SYJF, c.stored.SYJF);
    }
}

// Another till changes the member's points while the window shows them: the log's
// "before" is what was stored when the adjustment went in, not the window's boxes.
TEST_F(PointsAdjustmentTest, TheLogsBeforeFiguresAreTheMembersAsStoredAtTheAdjustment)
{
    TJFXG w;
    w.setMemberCode(QStringLiteral("0001"));
    showActive(w);
    EXPECT_EQ(edit(w, "ZJF")->text(), QStringLiteral("500"));
    // The stored figures change after the window loaded them, while its boxes still show 500, 200,
    // 300.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZJF=700, DXJF=250, SYJF=450 WHERE BM='0001'"));
    // X_SYJF becomes 600 from the window's DXJF of 200, not from the stored 250.
    typeAndLeave(w, "X_ZJF", QStringLiteral("800"), "X_DXJF");
    click(w, QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("修改成功！")});
    Statement s = database().prepare(QStringLiteral("SELECT ZJF, DXJF, SYJF, X_ZJF, X_DXJF, X_SYJF FROM jf_xg"));
    ASSERT_TRUE(s.step());
    // Before is 700, 250, 450, as stored when the adjustment went in; after is the window's 800,
    // 200, 600.
    const double logged[] = {700, 250, 450, 800, 200, 600};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(s.value(i).toDouble(), logged[i]) << i;
}

TEST_F(PointsAdjustmentTest, BrokenFiguresAndTextThatIsNoNumberAreRefusedAndNothingStored)
{
    TJFXG w;
    w.setMemberCode(QStringLiteral("0001"));
    showActive(w);
    // Figures that still break the rule when "确 定" runs.
    child<QWidget>(w, "RQ")->setFocus();
    edit(w, "X_SYJF")->setText(QStringLiteral("299"));
    // 500 minus 200 is 300, not 299, so the confirmation refuses, writes no log row and keeps the
    // window open.
    click(w, QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("总积分减去兑现积分应该等于剩余积分！")});
    EXPECT_EQ(logRows(), 0);
    EXPECT_DOUBLE_EQ(member().SYJF, 300);
    EXPECT_TRUE(w.isVisible());

    // Empty text, letters and a comma decimal are no number: leaving X_ZJF refuses them with one
    // message and puts the focus back.
    for (const char* bad : {"", "abc", "1,5"}) {
        SCOPED_TRACE(bad);
        dialogs->clear();
        // X_SYJF is reset to 300 first, so its unchanged text shows that no rule ran on the bad
        // value.
        edit(w, "X_SYJF")->setText(QStringLiteral("300"));
        typeAndLeave(w, "X_ZJF", QString::fromUtf8(bad), "RQ");
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入数字！")});
        EXPECT_TRUE(edit(w, "X_ZJF")->hasFocus());
        EXPECT_EQ(edit(w, "X_SYJF")->text(), QStringLiteral("300"));  // nothing computed
        dialogs->clear();
        // The confirmation finds the bad X_ZJF as well and refuses with the same message.
        click(w, QStringLiteral("BitBtn2"));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入数字！")});
        EXPECT_EQ(logRows(), 0);
    }
    EXPECT_DOUBLE_EQ(member().ZJF, 500);
}

TEST_F(PointsAdjustmentTest, EnterMovesOnAndCtrlNumpad0OpensTheStockView)
{
    int opened = 0;
    // DocumentHooks is one shared instance, so the hook is put back at the end for the tests that
    // follow.
    const auto saved = DocumentHooks::instance().openStockView;
    DocumentHooks::instance().openStockView = [&opened](QWidget*) { ++opened; };
    TJFXG w;
    w.setMemberCode(QStringLiteral("0001"));
    showActive(w);
    ASSERT_TRUE(edit(w, "X_ZJF")->hasFocus());
    edit(w, "X_ZJF")->setText(QStringLiteral("700"));
    // Return moves the focus on and, by leaving X_ZJF, sets X_SYJF to 700 minus 200.
    QTest::keyClick(edit(w, "X_ZJF"), Qt::Key_Return);
    EXPECT_TRUE(edit(w, "X_DXJF")->hasFocus());
    EXPECT_EQ(edit(w, "X_SYJF")->text(), QStringLiteral("500"));  // leaving ran the rule
    // Ctrl with keypad 0 calls the hook once and types nothing into X_DXJF, which keeps 200.
    QTest::keyClick(edit(w, "X_DXJF"), Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(edit(w, "X_DXJF")->text(), QStringLiteral("200"));
    DocumentHooks::instance().openStockView = saved;
}

}  // namespace zq::test
