// The upgrade script and the two initialisations, run line by line.
#include "maintenance_scripts.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tcsh.h"
#include "windows/tggdc.h"
#include "windows/tsql_yj.h"
#include "windows/tup.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

namespace zq::test {

using MaintenanceTest = DbTest;

// Each script line runs as its own statement, and the returned flags pair with the lines by
// position. The duplicate column A fails. The two-column line fails as a whole, so F is never
// added. The remark line reports false, while the empty line reports true.
TEST_F(MaintenanceTest, OldDialectLinesBecomeStatementsOfTheSameEffect)
{
    // old_t starts with BM only, so the columns added by the first script line follow it in order;
    // the column-name check below relies on that order.
    database().exec(QStringLiteral("CREATE TABLE old_t (BM TEXT)"));
    // OLD_T and old_t name the same table, so the later lower-case lines collide with the A that
    // the first line has already added.
    const QStringList lines = {
        QStringLiteral("alter table OLD_T add A varchar(50),B numeric(18,2), C long, D bit, E datetime"),
        QStringLiteral("create table NEW_T"),
        QStringLiteral("alter table NEW_T add ID varchar(20)  Not Null ,N numeric"),
        QStringLiteral("alter table old_t add A varchar(10)"),  // exists: the line fails
        QStringLiteral("alter table old_t add F varchar(10), A varchar(5)"),  // fails as a whole
        QStringLiteral("//注释"),
        QString(),
    };
    // One flag per input line, in input order, including the remark and the empty line.
    const QList<bool> done = RunScriptLines(database(), lines);
    EXPECT_EQ(done, (QList<bool>{true, true, true, false, false, false, true}));
    // F is absent, so the two-column line left no part of itself behind. The names keep the case
    // they were written with in the script.
    EXPECT_EQ(database().columnNames(QStringLiteral("old_t")),
              (QStringList{"BM", "A", "B", "C", "D", "E"}));
    // NEW_T is created with no columns and then gets ID and N from the next line. The lower-case
    // lookup finds it, so table names match without regard to case.
    EXPECT_EQ(database().columnNames(QStringLiteral("new_t")), (QStringList{"ID", "N"}));

    // Added text compares without case; numbers count empty as 0; Not Null text defaults to ''.
    database().exec(QStringLiteral("INSERT INTO old_t (BM, A) VALUES ('1', 'Abc')"));
    // 'Abc' was stored and 'aBC' is searched: a count of 1 shows the added varchar column compares
    // without case.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM old_t WHERE A = 'aBC'")).toInt(), 1);
    // B was left out of the insert, and the test expects it to read back as 0.0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT B FROM old_t")).toDouble(), 0.0);
    // Only N is given. ID was added as Not Null text, so this insert goes through only because ID
    // gets a default.
    database().exec(QStringLiteral("INSERT INTO new_t (N) VALUES (3)"));
    // QString() compares equal to an empty string, so this accepts the '' default.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM new_t")).toString(), QString());
}

TEST_F(MaintenanceTest, UpgradeTwiceLeavesStructureLinesUntickedAndLine33Ticked)
{
    // While dialogs lives, the messages the window would show are read back through lastText.
    FakeDialogs dialogs;
    Tup window;
    // The script panel starts hidden, and the upgrade runs from BitBtn3 without ever showing it.
    EXPECT_FALSE(window.Panel1->isVisible());
    click(window, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套升级成功！"));
    // The second run finds every table and column already in place. It still ends with the same
    // success message, so failing structure lines do not turn into an error report.
    click(window, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套升级成功！"));
    const QStringList script = UpgradeScriptLines();
    // The check list holds one item per script line, in script order, so index i below is script
    // line i.
    ASSERT_EQ(window.CheckListBox1->count(), script.size());
    for (int i = 0; i < script.size(); ++i) {
        // Lowered so that "ALTER TABLE" and "alter table" match alike.
        const QString line = script.at(i).toLower();
        const bool ticked = window.CheckListBox1->item(i)->checkState() == Qt::Checked;
        // After the second run, structure lines and template inserts have nothing left to do and
        // fail, and the test expects such lines to be shown unticked.
        if (line.startsWith(QLatin1String("alter table")) || line.startsWith(QLatin1String("create table")) ||
            line.startsWith(QLatin1String("insert into gg_dj"))) {
            EXPECT_FALSE(ticked) << "line " << i + 1;
        }
        // Remark lines are not executed, so they are never ticked.
        if (line.startsWith(QLatin1String("//"))) {
            EXPECT_FALSE(ticked) << "remark line " << i + 1;
        }
    }
    // Item 32 is a data update on bm_kh that succeeds on every run, so it is still ticked after
    // the second one.
    EXPECT_EQ(window.CheckListBox1->item(32)->checkState(), Qt::Checked) << "line 33 updates bm_kh";
    // The TXM template insert ran on both upgrades, but a single row exists: the repeat failed,
    // which matches its untick above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_dj WHERE DM = 'TXM'")).toInt(), 1);
}

TEST_F(MaintenanceTest, DocumentInitialisationKeepsMasterDataAndResetsAccounts)
{
    FakeDialogs dialogs;
    // The seeds cover master data (bm_sp), a customer with balance, points and spend, a supplier
    // with a debt, one sale header and one stock row, so each kind of reset can be checked.
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC) VALUES ('SP01', '婚纱')"));
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZJF, LJXF) VALUES ('0001', '王', 100, 50, 900)"));
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, ZHQK) VALUES ('002', '厂家', 300)"));
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID) VALUES ('2026011500000001')"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('SP01', '通用', '均码', 3)"));
    TCSH window;
    // BitBtn3 is the button that initialises business documents only (see the caption test below).
    click(window, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套初始化成功！"));
    // The product survives, because master data is kept.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_sp")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM xsd_zb")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kc_kcdtb")).toInt(), 0);
    // Balance 100, points 50 and spend 900 sum to 1050 before; a sum of 0 afterwards shows all
    // three were reset.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE + ZJF + LJXF FROM bm_kh WHERE BM='0001'")).toDouble(), 0.0);
    // The supplier's ZHQK of 300 is left as it was by this initialisation.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHQK FROM bm_ghs WHERE BM='002'")).toDouble(), 300.0);
    // Employee 000 is present after the reset.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_yg WHERE BM='000'")).toInt(), 1);
}

TEST_F(MaintenanceTest, FullInitialisationLeavesOneCustomerAndOneSupplier)
{
    FakeDialogs dialogs;
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('0001', '王')"));
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('002', '厂家')"));
    // The gg_dj count is taken before the full reset so the test can show the print templates
    // survive it.
    const int templates = scalar(QStringLiteral("SELECT count(*) FROM gg_dj")).toInt();
    // The walk-in customer comes back as a new shop has it: priced at 原价 with factor 1.
    const QString freshWalkIn = scalar(QStringLiteral("SELECT BM || MC || JG || ZK FROM bm_kh WHERE BM='999'")).toString();
    TCSH window;
    click(window, QStringLiteral("BitBtn4"));
    // With no WHERE clause the scalar reads the first bm_kh row. It must equal the fresh walk-in
    // field for field, and the group_concat below shows it is the only row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT BM || MC || JG || ZK FROM bm_kh")).toString(), freshWalkIn);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套初始化！"));
    // group_concat over all rows yields one entry, so the seeded customer 0001 is gone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BM || MC) FROM bm_kh")).toString(), QStringLiteral("999普通客户"));
    // Supplier 002 is gone, and the single row left is 001.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BM || MC) FROM bm_ghs")).toString(), QStringLiteral("001通用供货商"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_dj")).toInt(), templates);
    // The sa login row is present after the full initialisation.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_yg WHERE DLMC='sa'")).toInt(), 1);
}

TEST_F(MaintenanceTest, InitialisationWithAFailingStatementSaysSo)
{
    FakeDialogs dialogs;
    // A table no other table's triggers read: its own deletion is the one that fails
    // (a missing stock lines table would also stop its documents' deletion).
    database().exec(QStringLiteral("DROP TABLE DJF_MX"));
    TCSH window;
    click(window, QStringLiteral("BitBtn3"));
    // The message carries a count of failed statements. With only DJF_MX dropped, that count is 1.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套初始化未完成：有 1 条语句执行失败！"));
}

TEST_F(MaintenanceTest, UpgradeWindowShowsTheScriptOnlyAfterCtrlF12)
{
    FakeDialogs dialogs;
    Tup window;
    window.show();
    // Shown with the buttons only, the window is 135 high.
    EXPECT_EQ(window.height(), 135);
    EXPECT_FALSE(window.Panel1->isVisible());
    // Ctrl+F12 reveals the script panel and grows the window to 360.
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(window.Panel1->isVisible());
    EXPECT_EQ(window.height(), 360);
    // The memo holds the script joined by newlines. Splitting it must give back exactly
    // UpgradeScriptLines(), so there is no trailing empty line.
    EXPECT_EQ(window.Memo1->toPlainText().split(QLatin1Char('\n')), UpgradeScriptLines());

    // Shown again later: the buttons only, as at the first showing.
    window.hide();
    // A new showing resets the window to its compact form.
    window.show();
    EXPECT_FALSE(window.Panel1->isVisible());
    EXPECT_EQ(window.height(), 135);
}

TEST_F(MaintenanceTest, CtrlF12ShowsTheScriptAlsoOverTheMainWindowsOwnShortcut)
{
    // The main window answers Ctrl+F12 itself, and that shortcut also applies to its
    // tool windows: the upgrade window must still get the key.
    FakeDialogs dialogs;
    QWidget main;
    int mainShortcut = 0;
    // The main window gets its own Ctrl+F12 with window context, and mainShortcut counts each time
    // it fires.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), &main);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++mainShortcut; });
    main.show();
    // The upgrade window is a child of main, which is how the main window's shortcut comes to
    // apply to it.
    Tup window(&main);
    window.show();
    // The upgrade window is made active and the test waits for it, so the key goes to the upgrade
    // window and not to main.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The key is sent to a focused button inside the window, so the window must catch Ctrl+F12
    // from its children too.
    window.BitBtn3->setFocus();
    QTest::keyClick(window.BitBtn3, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(window.Panel1->isVisible());
    // A count of 0 shows the upgrade window took the key before the main window's shortcut could
    // fire.
    EXPECT_EQ(mainShortcut, 0);
}

// Captions, button texts and sizes the operator knows these windows by.
TEST_F(MaintenanceTest, MaintenanceWindowsCarryTheirCaptionsAndButtons)
{
    Tup up;
    TCSH init;
    TGGDC transfer;
    TSQL_YJ console;
    struct Case {
        QWidget* window;
        QString caption;
        QSize size;  // empty: not fixed
        // Object name paired with the text, group-box title or label text it must show.
        QList<std::pair<const char*, QString>> texts;
    };
    const QList<Case> cases = {
        {&up, QStringLiteral("账套升级"), {},
         {{"BitBtn3", QStringLiteral("开 始")}, {"Button1", QStringLiteral("退 出")}}},
        {&init, QStringLiteral("帐套初始化"), {524, 198},
         {{"BitBtn3", QStringLiteral("初 始 化 业 务 单 据")},
          {"BitBtn4", QStringLiteral("初始化所有数据（包括业务单据和基础资料）")},
          {"BitBtn5", QStringLiteral("退 出")},
          {"Label1", QStringLiteral("初始化前请先备份好，以免数据丢失！")}}},
        {&transfer, QStringLiteral("数据导入导出"), {324, 177},
         {{"SpeedButton1", QStringLiteral("开始")}, {"SpeedButton2", QStringLiteral("退出")},
          {"RadioGroup1", QStringLiteral("导入导出选择")}, {"RadioGroup2", QStringLiteral("文件类型")},
          {"ImportAppend", QStringLiteral("导入添加")}, {"ImportReplace", QStringLiteral("导入替换")},
          {"Export", QStringLiteral("导出")}, {"FormatExcel", QStringLiteral("Excel")},
          {"FormatDat", QStringLiteral("Dat")}}},
        {&console, QStringLiteral("数据分析工具"), {686, 424},
         {{"BitBtn1", QStringLiteral("打 开")}, {"BitBtn2", QStringLiteral("保 存")},
          {"BitBtn4", QStringLiteral("删 除")}, {"BitBtn3", QStringLiteral("执 行")},
          {"BitBtn5", QStringLiteral("退 出")}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.window->windowTitle(), c.caption);
        // Every maintenance window is expected to stay on top.
        EXPECT_TRUE(c.window->windowFlags() & Qt::WindowStaysOnTopHint) << c.caption.toStdString();
        // A default QSize is invalid and isEmpty() is true for it, so the upgrade window, whose
        // height changes with its panel, skips the size check.
        if (!c.size.isEmpty()) {
            EXPECT_EQ(c.window->size(), c.size) << c.caption.toStdString();
        }
        for (const auto& [name, text] : c.texts) {
            // Found by object name; the ASSERT ends this test at the first missing widget.
            QWidget* w = c.window->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << c.caption.toStdString() << " " << name;
            QString shown;
            // Buttons give their text, group boxes their title and labels their text. Any other
            // widget kind leaves shown empty and fails the comparison.
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                shown = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                shown = g->title();
            else if (auto* l = qobject_cast<QLabel*>(w))
                shown = l->text();
            EXPECT_EQ(shown, text) << name;
        }
    }
    // isVisibleTo checks against the window itself, so the two check lists must be hidden even
    // though the window was never shown.
    EXPECT_FALSE(init.CheckListBox1->isVisibleTo(&init));
    EXPECT_FALSE(init.CheckListBox2->isVisibleTo(&init));
}

}  // namespace zq::test
