// The administrator's statement console: its three kinds of statement and its messages.
#include "sql_console.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "windows/tsql_yj.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace zq::test {

class ConsoleTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("CREATE TABLE t_goods (BM TEXT, MC TEXT, SJ REAL)"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('001', '婚纱', 1200.5), ('02', 'veil', 30)"));
    }
    FakeDialogs dialogs;
};

TEST_F(ConsoleTest, StatementKinds)
{
    ConsoleOutcome expr = RunConsoleStatement(database(), QStringLiteral("1+2"));
    EXPECT_EQ(expr.kind, ConsoleOutcome::Expression);
    EXPECT_EQ(expr.text, QStringLiteral("1+2=3"));

    ConsoleOutcome rows = RunConsoleStatement(database(), QStringLiteral("select BM, MC from t_goods order by BM"));
    ASSERT_EQ(rows.kind, ConsoleOutcome::Rows);
    const QStringList lines = rows.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    // Each value is padded to its column's width (GBK bytes) plus one blank.
    EXPECT_EQ(lines[0], QStringLiteral("BM  MC   "));
    EXPECT_EQ(lines[1], QStringLiteral("========="));
    EXPECT_EQ(lines[2], QStringLiteral("001 婚纱 "));
    EXPECT_EQ(lines[3], QStringLiteral("02  veil "));

    ConsoleOutcome none = RunConsoleStatement(database(), QStringLiteral("select * from t_goods where BM='x'"));
    EXPECT_EQ(none.kind, ConsoleOutcome::NoRows);
    EXPECT_EQ(none.message, QStringLiteral("无符合条件的数据！"));

    ConsoleOutcome cmd = RunConsoleStatement(database(), QStringLiteral("update t_goods set SJ = 1"));
    EXPECT_EQ(cmd.message, QStringLiteral("操作成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(SJ) FROM t_goods")).toInt(), 2);
}

TEST_F(ConsoleTest, ErrorsAndSecondStatementsRunNothing)
{
    const QString bad[] = {QStringLiteral("selec * from t_goods"), QStringLiteral("select * from nowhere"),
                           QStringLiteral("delete from t_goods; drop table t_goods"),
                           QStringLiteral("select 1; delete from t_goods")};
    for (const QString& text : bad) {
        ConsoleOutcome o = RunConsoleStatement(database(), text);
        EXPECT_EQ(o.kind, ConsoleOutcome::Error) << text.toStdString();
        EXPECT_EQ(o.message, QStringLiteral("命令有误！"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t_goods")).toInt(), 2);
}

TEST_F(ConsoleTest, SelectMentioningUpdateRunsAsCommand)
{
    database().exec(QStringLiteral("CREATE TABLE log_t (last_update TEXT)"));
    ConsoleOutcome o = RunConsoleStatement(database(), QStringLiteral("select last_update from log_t"));
    EXPECT_EQ(o.kind, ConsoleOutcome::Command);
    EXPECT_EQ(o.message, QStringLiteral("操作成功！"));
}

TEST_F(ConsoleTest, WindowRunsOnEnterAndKeepsResults)
{
    TSQL_YJ window;
    window.show();
    window.Memo1->setPlainText(QStringLiteral("1+1"));
    window.Memo1->setFocus();
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("1+1")) << "Enter is swallowed";
    window.Memo1->setPlainText(QStringLiteral("2*3"));
    window.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
    EXPECT_EQ(window.Memo2->toPlainText(), QStringLiteral("1+1=2\n\n2*3=6"));

    window.Memo1->setPlainText(QStringLiteral("delete from t_goods where BM='02'"));
    window.BitBtn6Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("操作成功！"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));
}

TEST_F(ConsoleTest, OpenSaveAndClear)
{
    TSQL_YJ window;
    window.show();
    const QString file = home->file(QStringLiteral("query.txt"));
    home->write(QStringLiteral("query.txt"), "select * from t_goods");
    dialogs.answerFile(file);
    window.BitBtn1Click();
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("select * from t_goods"));

    window.Memo1->setPlainText(QStringLiteral("select MC from t_goods"));
    window.BitBtn2Click();  // saved to the remembered file without asking
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("select MC from t_goods"));

    // A statement file of the older program, in the Chinese code page.
    QByteArray gbk("select * from t_goods where MC='");
    gbk += QByteArray::fromHex("BBE9C9B4");  // 婚纱
    gbk += "'";
    home->write(QStringLiteral("old.txt"), gbk);
    dialogs.answerFile(home->file(QStringLiteral("old.txt")));
    window.BitBtn1Click();
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("select * from t_goods where MC='婚纱'"));

    // Without a remembered file the name is asked for first.
    TSQL_YJ fresh;
    fresh.Memo1->setPlainText(QStringLiteral("select 1"));
    dialogs.answerFile(home->file(QStringLiteral("new")));
    fresh.BitBtn2Click();
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("保存为"));
    EXPECT_EQ(fresh.rememberedFile(), home->file(QStringLiteral("new.txt")));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("new.txt"))));

    window.Memo2->setPlainText(QStringLiteral("results"));
    window.Memo2->setFocus();
    window.BitBtn4Click();
    EXPECT_TRUE(window.Memo2->toPlainText().isEmpty());
    EXPECT_FALSE(window.Memo1->toPlainText().isEmpty());
}

TEST_F(ConsoleTest, EscapeHidesTheWindowAndKeepsItsTexts)
{
    TSQL_YJ window;
    window.show();
    window.Memo1->setPlainText(QStringLiteral("1+1"));
    window.Memo1->setFocus();
    QTest::keyClick(window.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("1+1"));
}

}  // namespace zq::test
