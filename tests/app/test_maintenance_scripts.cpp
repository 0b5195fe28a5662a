// The upgrade script and the two initialisations, run line by line.
#include "maintenance_scripts.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "tcsh.h"
#include "tup.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace zq::test {

using MaintenanceTest = DbTest;

TEST_F(MaintenanceTest, OldDialectLinesBecomeStatementsOfTheSameEffect)
{
    database().exec(QStringLiteral("CREATE TABLE old_t (BM TEXT)"));
    const QStringList lines = {
        QStringLiteral("alter table OLD_T add A varchar(50),B numeric(18,2), C long, D bit, E datetime"),
        QStringLiteral("create table NEW_T"),
        QStringLiteral("alter table NEW_T add ID varchar(20)  Not Null ,N numeric"),
        QStringLiteral("alter table old_t add A varchar(10)"),  // exists: the line fails
        QStringLiteral("alter table old_t add F varchar(10), A varchar(5)"),  // fails as a whole
        QStringLiteral("//注释"),
        QString(),
    };
    const QList<bool> done = RunScriptLines(database(), lines);
    EXPECT_EQ(done, (QList<bool>{true, true, true, false, false, false, true}));
    EXPECT_EQ(database().columnNames(QStringLiteral("old_t")),
              (QStringList{"BM", "A", "B", "C", "D", "E"}));
    EXPECT_EQ(database().columnNames(QStringLiteral("new_t")), (QStringList{"ID", "N"}));

    // Added text compares without case; numbers count empty as 0; Not Null text defaults to ''.
    database().exec(QStringLiteral("INSERT INTO old_t (BM, A) VALUES ('1', 'Abc')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM old_t WHERE A = 'aBC'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT B FROM old_t")).toDouble(), 0.0);
    database().exec(QStringLiteral("INSERT INTO new_t (N) VALUES (3)"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM new_t")).toString(), QString());
}

TEST_F(MaintenanceTest, UpgradeTwiceLeavesStructureLinesUntickedAndLine33Ticked)
{
    FakeDialogs dialogs;
    Tup window;
    EXPECT_FALSE(window.Panel1->isVisible());
    window.BitBtn3Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套升级成功！"));
    window.BitBtn3Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套升级成功！"));
    const QStringList script = UpgradeScriptLines();
    ASSERT_EQ(window.CheckListBox1->count(), script.size());
    for (int i = 0; i < script.size(); ++i) {
        const QString line = script.at(i).toLower();
        const bool ticked = window.CheckListBox1->item(i)->checkState() == Qt::Checked;
        if (line.startsWith(QLatin1String("alter table")) || line.startsWith(QLatin1String("create table")) ||
            line.startsWith(QLatin1String("insert into gg_dj"))) {
            EXPECT_FALSE(ticked) << "line " << i + 1;
        }
        if (line.startsWith(QLatin1String("//"))) {
            EXPECT_FALSE(ticked) << "remark line " << i + 1;
        }
    }
    EXPECT_EQ(window.CheckListBox1->item(32)->checkState(), Qt::Checked) << "line 33 updates bm_kh";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_dj WHERE DM = 'TXM'")).toInt(), 1);
}

TEST_F(MaintenanceTest, DocumentInitialisationKeepsMasterDataAndResetsAccounts)
{
    FakeDialogs dialogs;
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC) VALUES ('SP01', '婚纱')"));
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZJF, LJXF) VALUES ('0001', '王', 100, 50, 900)"));
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, ZHQK) VALUES ('002', '厂家', 300)"));
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID) VALUES ('2026011500000001')"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('SP01', '通用', '均码', 3)"));
    TCSH window;
    window.BitBtn3Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套初始化成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_sp")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM xsd_zb")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kc_kcdtb")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE + ZJF + LJXF FROM bm_kh WHERE BM='0001'")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHQK FROM bm_ghs WHERE BM='002'")).toDouble(), 300.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_yg WHERE BM='000'")).toInt(), 1);
}

TEST_F(MaintenanceTest, FullInitialisationLeavesOneCustomerAndOneSupplier)
{
    FakeDialogs dialogs;
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('0001', '王')"));
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('002', '厂家')"));
    const int templates = scalar(QStringLiteral("SELECT count(*) FROM gg_dj")).toInt();
    TCSH window;
    window.BitBtn4Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套初始化！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BM || MC) FROM bm_kh")).toString(), QStringLiteral("999普通客户"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(BM || MC) FROM bm_ghs")).toString(), QStringLiteral("001通用供货商"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_dj")).toInt(), templates);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_yg WHERE DLMC='sa'")).toInt(), 1);
}

TEST_F(MaintenanceTest, InitialisationWithAFailingStatementSaysSo)
{
    FakeDialogs dialogs;
    database().exec(QStringLiteral("DROP TABLE pdd_mx"));
    TCSH window;
    window.BitBtn3Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套初始化未完成：有 1 条语句执行失败！"));
}

}  // namespace zq::test
