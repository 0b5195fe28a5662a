// A new shop with the reminders and the SMS window, end to end: the program is
// started in an empty program folder with the real login, members are entered
// through the administrator's console, the next start shows today's birthdays,
// and two ticked members get a message through the (loopback) gateway.
#include "all_windows.h"
#include "data_module.h"
#include "db/recordset.h"
#include "lunar_calendar.h"
#include "net/http_client.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "shell_hooks.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/fake_gateway.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/tdl.h"
#include "windows/tdx_qf.h"
#include "windows/tform1.h"
#include "windows/tsql_yj.h"
#include "windows/tsrtx.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace zq::test {

// Each test starts from an empty temporary program folder, a clock fixed at 2026-01-15 09:00 and a
// real curl client that the tests later point at the loopback fake gateway; TearDown undoes the
// globals that the set-up or a start installs.
class ReminderScenarioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TempProgramDir>();
        // The fixed morning is today for both starts, so member 0001's solar birthday 1995-01-15
        // and the lunar date built from 2026-01-15 both fall on it.
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        // The clock is handed over as a raw pointer, so TearDown clears the instance before the
        // unique_ptr frees it.
        Clock::setInstance(clock.get());
        dm().reset();
        // The login dialog's failure count is set back so a start does not inherit failed logins
        // from an earlier test.
        Tdl::ResetLoginFailureCount();
        QDir().mkpath(home->file(QStringLiteral("backup")));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // A failed save stops the set-up before any start.
        ASSERT_TRUE(picture.save(home->file(QStringLiteral("image.jpg"))));
        // A request the gateway never answers fails after 2000 ms.
        http.setTimeoutMs(2000);
        HttpClient::setInstance(&http);
        registerEverything();
    }
    void TearDown() override
    {
        // The main window is destroyed before the registry, the start-up dialogs and the hooks it
        // set are cleared.
        main.reset();
        WindowRegistry::instance().clear();
        ClearStartupDialogs();
        ReminderHooks::runBirthdayGreetings() = nullptr;
        ShellHooks::instance().askBackupOnClose = nullptr;
        ShellHooks::instance().weekdayCopy = nullptr;
        Tform1::setLoginRunner(nullptr);
        HttpClient::setInstance(nullptr);
        dm().reset();
        Clock::setInstance(nullptr);
        clock.reset();
        home.reset();
    }
    static void registerEverything()
    {
        // Clearing both the registry and the start-up dialogs before registering again means a
        // start never finds windows left over from the previous one.
        WindowRegistry::instance().clear();
        ClearStartupDialogs();
        RegisterAllWindows();
    }
    // As the program starts: the login through its dialog, the main window shown
    // (with the birthday reminder when [dl] srtx says so), the start-up dialogs made first.
    void start()
    {
        // FormCreate must return true below, so this runner has to end in a successful login: it
        // types the user and password, presses BitBtn4 and hands back the dialog's result.
        Tform1::setLoginRunner([](Tdl& dialog) {
            dialog.Edit1->setText(QStringLiteral("sa"));
            dialog.Edit2->setText(QStringLiteral("806"));
            click(dialog, QStringLiteral("BitBtn4"));
            return dialog.result();
        });
        main = std::make_unique<Tform1>();
        ASSERT_TRUE(main->FormCreate());
        CreateStartupDialogs(main.get());
        main->show();
        QApplication::processEvents();
    }
    void stop()
    {
        // Closing asks about a backup; the No answer is queued before CloseQuery so it is waiting
        // when the question comes.
        dialogs.answer(Answer::No);  // no backup
        EXPECT_TRUE(main->CloseQuery());
        main.reset();
        // Registering again and resetting the data module after the window is gone makes the next
        // start() build everything anew, as a restart of the program would.
        registerEverything();
        dm().reset();
    }
    void console(const QString& statement)
    {
        // The console is the TSQL_YJ start-up dialog; BitBtn3 runs the statement in Memo1, and the
        // success message confirms it was applied.
        auto* sql = qobject_cast<TSQL_YJ*>(StartupDialog(QStringLiteral("TSQL_YJ")));
        ASSERT_NE(sql, nullptr);
        sql->show();
        sql->Memo1->setPlainText(statement);
        ASSERT_TRUE(click(*sql, QStringLiteral("BitBtn3")));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("操作成功！"));
        // Hidden again so each call shows it afresh.
        sql->hide();
    }

    std::unique_ptr<TempProgramDir> home;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<Tform1> main;
    FakeDialogs dialogs;
    FakeGateway gateway;
    // The real HTTP client: the SMS window's requests travel over loopback to gateway.
    CurlHttpClient http;
};

TEST_F(ReminderScenarioTest, NextStartShowsTodaysBirthdaysThenTwoMembersGetAMessage)
{
    start();
    auto* reminder = qobject_cast<TSRTX*>(StartupDialog(QStringLiteral("TSRTX")));
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isVisible()) << "shown after the login";
    // At the first start no member exists, so the count box shows 0.
    EXPECT_EQ(reminder->Edit2->text(), QStringLiteral("0"));
    console(QStringLiteral("insert into bm_kh (BM, MC, DH, SR) values ('0001', '林小姐', '13800000001', '1995-01-15')"));
    // 0002 has only the lunar field, made from today's lunar month and day; 0003's 06-01 matches
    // neither calendar and must not be listed.
    console(QStringLiteral("insert into bm_kh (BM, MC, DH, SRBAK) values ('0002', '陈先生', '13900000002', '1990-")
            + LunarMonthDay(QDate(2026, 1, 15)) + QStringLiteral("')"));
    console(QStringLiteral("insert into bm_kh (BM, MC, DH, SR) values ('0003', '王女士', '13700000003', '1988-06-01')"));
    // New members only show at the next start, so the program is closed and started again.
    stop();

    // The next morning's start lists today's solar and lunar birthdays.
    dialogs.clear();
    start();
    reminder = qobject_cast<TSRTX*>(StartupDialog(QStringLiteral("TSRTX")));
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isVisible());
    // Exactly the two members whose birthday is today: 0001 by solar date and 0002 by lunar date.
    ASSERT_EQ(reminder->ADOQuery1->rowCount(), 2);
    EXPECT_EQ(reminder->ADOQuery1->value(0, QStringLiteral("MC")).toString(), QStringLiteral("林小姐"));
    EXPECT_EQ(reminder->ADOQuery1->value(1, QStringLiteral("MC")).toString(), QStringLiteral("陈先生"));
    EXPECT_EQ(reminder->Edit2->text(), QStringLiteral("2"));
    SaveTestShot(*reminder);
    ASSERT_TRUE(click(*reminder, QStringLiteral("BitBtn2")));  // automatic greetings are off
    EXPECT_FALSE(reminder->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();

    // The installer put the gateway's address into Default.ini; the account is typed once.
    WriteSetting(settings::dxqf_GatewayUrl, gateway.baseUrl());
    // BitBtn6 on the main window opens the SMS window, registered as YW_DXQF.
    ASSERT_TRUE(click(*main, QStringLiteral("BitBtn6")));
    auto* sms = qobject_cast<TDX_QF*>(WindowRegistry::instance().live(QStringLiteral("YW_DXQF")));
    ASSERT_NE(sms, nullptr);
    sms->UserNameEdt->setText(QStringLiteral("lily"));
    sms->PwdMsk->setText(QStringLiteral("g8w!x"));
    sms->GSMMEdt->setText(QStringLiteral("百合婚纱"));
    ASSERT_TRUE(click(*sms, QStringLiteral("btnSave")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！请退出短信群发界面重新进入！"));
    // After the account is saved, the window is left and opened again, so the second instance
    // starts with the saved account.
    ASSERT_TRUE(click(*sms, QStringLiteral("btnExit")));
    QApplication::processEvents();
    ASSERT_TRUE(click(*main, QStringLiteral("BitBtn6")));
    sms = qobject_cast<TDX_QF*>(WindowRegistry::instance().live(QStringLiteral("YW_DXQF")));
    ASSERT_NE(sms, nullptr);
    QApplication::processEvents();

    // Tick the first two members, add their phones, write and send.
    QTableView* view = sms->DBGridEh1->view();
    // Clicking the first cell of rows 0 and 1 ticks them; the expected phones show that these rows
    // hold 0002 and 0001, which leaves 0003 unticked.
    for (int row : {0, 1}) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    ASSERT_TRUE(click(*sms, QStringLiteral("btnAddPhones")));
    EXPECT_EQ(sms->mmoPhone->toPlainText(), QStringLiteral("13900000002\n13800000001"));
    sms->mmoMsg->setPlainText(QStringLiteral("新款婚纱到店，欢迎试穿！"));
    // Replies are queued in request order: an empty body for the first request, then State:1 for
    // the second, which the window reports as a successful send.
    gateway.reply(QByteArray());
    gateway.reply(QByteArray("State:1"));
    dialogs.clear();
    ASSERT_TRUE(click(*sms, QStringLiteral("btnSend")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("发送成功！")});
    // Exactly two requests are made; the fields checked belong to the last one, the send.
    ASSERT_EQ(gateway.requests().size(), 2);
    const GatewayRequest send = gateway.requests().last();
    EXPECT_EQ(send.field(QStringLiteral("Name")), QStringLiteral("lily"));
    EXPECT_EQ(send.field(QStringLiteral("Psw")), QStringLiteral("g8w!x"));
    EXPECT_EQ(send.field(QStringLiteral("Phone")), QStringLiteral("13900000002,13800000001"));
    // The company name typed into GSMMEdt is appended to the message in brackets.
    EXPECT_EQ(send.field(QStringLiteral("Message")), QStringLiteral("新款婚纱到店，欢迎试穿！【百合婚纱】"));
    stop();
}

// The automatic birthday greetings open the SMS window in the main window's work
// area, whatever the operator's menu rights, and run its greeting.
TEST_F(ReminderScenarioTest, TheAutomaticGreetingsOpenTheSmsWindowInTheWorkArea)
{
    start();
    // Before the hook runs, no SMS window exists yet.
    ASSERT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_DXQF")), nullptr);
    // The start installs the greeting hook; TearDown sets it back to null.
    ASSERT_TRUE(ReminderHooks::runBirthdayGreetings());
    dialogs.clear();
    ReminderHooks::runBirthdayGreetings()(StartupDialog(QStringLiteral("TSRTX")));
    auto* sms = qobject_cast<TDX_QF*>(WindowRegistry::instance().live(QStringLiteral("YW_DXQF")));
    ASSERT_NE(sms, nullptr);
    EXPECT_TRUE(sms->isVisible());
    // The SMS window is found by object name among the main window's descendants, so it was placed
    // inside the main window.
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("TDX_QF")), sms) << "in the main window";
}

}  // namespace zq::test
