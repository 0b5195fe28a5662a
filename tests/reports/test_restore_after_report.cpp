// A report read on the worker, then 账套恢复 from the main menu: the restore goes
// through, and the report shows the restored shop when it sums again.
#include "all_windows.h"
#include "backup.h"
#include "windows/tbblr.h"
#include "windows/tform1.h"

#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QDateEdit>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace zq {
namespace {

class RestoreAfterReportTest : public test::MainWindowTest {
protected:
    RestoreAfterReportTest() : MainWindowTest(RegisterAllWindows) {}

    void sale(const char* number, int amount)
    {
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH, KHBM, KHMC, ZJE, SS, ZL, QK, ZML) "
                                       "VALUES (?, '2026-01-10', 'T', '999', '王五', ?, ?, 0, 0, 0)"),
                        {QString::fromLatin1(number), amount, amount});
    }
    // A backup holding the sale of 100, taken before a sale of 900: its path.
    QString backupOfOneSaleThenAnother()
    {
        QDir().mkpath(home->file(QStringLiteral("backup")));
        const QString backup = home->file(QStringLiteral("backup/20260110.bak"));
        sale("XS2026011001", 100);
        BackupDatabaseTo(database(), backup);
        sale("XS2026011002", 900);
        return backup;
    }
    Tbblr* sumProfit()
    {
        auto* profit = qobject_cast<Tbblr*>(test::OpenFromMenu(*main, QStringLiteral("BB_LR")));
        if (!profit)
            return nullptr;
        profit->DateTimePicker1->setDate(QDate(2026, 1, 1));
        profit->DateTimePicker2->setDate(QDate(2026, 1, 31));
        test::clickAndWait(*profit, QStringLiteral("SpeedButton1"));
        return profit;
    }
};

TEST_F(RestoreAfterReportTest, ARestoreAfterAReportGoesThroughAndTheReportSeesTheRestoredShop)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    const QString backup = backupOfOneSaleThenAnother();

    Tbblr* profit = sumProfit();
    ASSERT_NE(profit, nullptr);
    EXPECT_EQ(profit->box(QStringLiteral("Edit5"))->text(), QStringLiteral("1000.00"));
    test::click(*profit, QStringLiteral("SpeedButton2"));  // 退出
    QApplication::processEvents();

    dialogs.answerFile(backup);
    test::click(*main, QStringLiteral("XT_ZTHF"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM xsd_zb")).toInt(), 1);

    profit = sumProfit();
    ASSERT_NE(profit, nullptr);
    EXPECT_EQ(profit->box(QStringLiteral("Edit5"))->text(), QStringLiteral("100.00"));
}

// The windows open at a restore would show the replaced shop: they are closed first,
// each through its own close. A voucher with unsaved typing asks; kept open, it stops
// the restore (nothing is replaced); let go, every window closes and the restore runs.
TEST_F(RestoreAfterReportTest, ARestoreClosesTheOpenWindowsFirstAndAKeptOneStopsIt)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    const QString backup = backupOfOneSaleThenAnother();

    QPointer<Tbblr> profit = sumProfit();
    ASSERT_TRUE(profit);
    QPointer<QWidget> voucher = test::OpenFromMenu(*main, QStringLiteral("YW_ZCD"));
    ASSERT_TRUE(voucher);
    test::showAndActivate(*main);
    test::click(*voucher, QStringLiteral("SpeedButton1"));  // 新增
    QLineEdit* item = test::child<QLineEdit>(*voucher, "ZCD_XM");
    item->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("房租"));
    QApplication::sendEvent(item, &typed);
    QTest::keyClick(item, Qt::Key_Tab);
    ASSERT_EQ(item->text(), QStringLiteral("房租"));

    dialogs.answerFile(backup);
    dialogs.answer(Answer::No);  // 当前还没有保存，是否关闭当前窗口？ — stay
    test::click(*main, QStringLiteral("XT_ZTHF"));
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.saw(QStringLiteral("当前还没有保存，是否关闭当前窗口？")));
    EXPECT_FALSE(dialogs.saw(QStringLiteral("成功恢复数据！")));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM xsd_zb")).toInt(), 2);
    ASSERT_TRUE(voucher);
    EXPECT_TRUE(voucher->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("房租"));

    dialogs.clear();
    dialogs.answerFile(backup);
    dialogs.answer(Answer::Yes);
    test::click(*main, QStringLiteral("XT_ZTHF"));
    QApplication::processEvents();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM xsd_zb")).toInt(), 1);
    EXPECT_FALSE(voucher && voucher->isVisible());
    EXPECT_FALSE(profit && profit->isVisible());
    int open = 0;
    for (QMdiSubWindow* frame : main->workArea()->subWindowList())
        open += frame->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 0);
}

}  // namespace
}  // namespace zq
