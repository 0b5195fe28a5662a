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
#include <QLineEdit>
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
    QDir().mkpath(home->file(QStringLiteral("backup")));
    const QString backup = home->file(QStringLiteral("backup/20260110.bak"));
    sale("XS2026011001", 100);
    BackupDatabaseTo(database(), backup);
    sale("XS2026011002", 900);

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

}  // namespace
}  // namespace zq
