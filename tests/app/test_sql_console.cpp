// The administrator's statement console: its three kinds of statement and its messages.
#include "sql_console.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "windows/tsql_yj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

namespace zq::test {

// Each console test starts with t_goods holding two rows whose SJ sums to 1230.5. Later tests use
// that sum to show that a stopped or refused statement changed nothing.
class ConsoleTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("CREATE TABLE t_goods (BM TEXT, MC TEXT, SJ REAL)"));
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('001', '婚纱', 1200.5), ('02', 'veil', 30)"));
    }
    // Opens the statement file query.txt holding "select * from t_goods" through 打 开.
    QString openQueryFile(TSQL_YJ& window)
    {
        const QString file = home->file(QStringLiteral("query.txt"));
        home->write(QStringLiteral("query.txt"), "select * from t_goods");
        // The next file dialog returns this path. The window then remembers it, so a later save
        // writes there without asking.
        dialogs.answerFile(file);
        // BitBtn1 is the open button; the check after it confirms the file reached Memo1.
        click(window, QStringLiteral("BitBtn1"));
        EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("select * from t_goods"));
        return file;
    }
    FakeDialogs dialogs;
};

// RunConsoleStatement tells the kinds apart. An expression returns "text=value"; a query with rows
// returns a table, and one without rows returns a message; anything else runs as a command and
// reports success.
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
    // The rule is as long as a whole line: 4 + 5 = 9 '=' signs.
    EXPECT_EQ(lines[1], QStringLiteral("========="));
    EXPECT_EQ(lines[2], QStringLiteral("001 婚纱 "));
    EXPECT_EQ(lines[3], QStringLiteral("02  veil "));

    ConsoleOutcome none = RunConsoleStatement(database(), QStringLiteral("select * from t_goods where BM='x'"));
    EXPECT_EQ(none.kind, ConsoleOutcome::NoRows);
    EXPECT_EQ(none.message, QStringLiteral("无符合条件的数据！"));

    ConsoleOutcome cmd = RunConsoleStatement(database(), QStringLiteral("update t_goods set SJ = 1"));
    EXPECT_EQ(cmd.message, QStringLiteral("操作成功！"));
    // The command changed both rows, so SJ now sums to 1 + 1 = 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(SJ) FROM t_goods")).toInt(), 2);
}

// A syntax error, an unknown table and two statements in one text are all errors, and none of them
// runs: the row count stays 2 even when the first statement was a delete.
TEST_F(ConsoleTest, ErrorsAndSecondStatementsRunNothing)
{
    const QString bad[] = {QStringLiteral("selec * from t_goods"), QStringLiteral("select * from nowhere"),
                           QStringLiteral("delete from t_goods; drop table t_goods"),
                           QStringLiteral("select 1; delete from t_goods")};
    for (const QString& text : bad) {
        ConsoleOutcome o = RunConsoleStatement(database(), text);
        EXPECT_EQ(o.kind, ConsoleOutcome::Error) << text.toStdString();
        // The message names the reason below the old words.
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("命令有误！\n"))) << o.message.toStdString();
        // "命令有误！\n" is six characters, so a longer message means a reason follows the prefix.
        EXPECT_GT(o.message.size(), 6);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t_goods")).toInt(), 2);
}

// The engine, not the words in the text, says what a statement does.
TEST_F(ConsoleTest, StatementsAreTakenForWhatTheEngineSaysTheyAre)
{
    // The column name holds the word "update", and the comment in a later row holds "delete". The
    // kind must still come from the engine and not from such words.
    database().exec(QStringLiteral("CREATE TABLE log_t (last_update TEXT)"));
    database().exec(QStringLiteral("INSERT INTO log_t VALUES ('昨天')"));
    const struct {
        const char* text;
        ConsoleOutcome::Kind kind;
    } cases[] = {
        {"select last_update from log_t", ConsoleOutcome::Rows},
        {"select 1 -- delete from log_t", ConsoleOutcome::Rows},
        {"pragma table_info(log_t)", ConsoleOutcome::Rows},
        {"  Select count(*) from t_goods", ConsoleOutcome::Rows},
        {"create table x_made (a)", ConsoleOutcome::Command},
        {"drop table x_made", ConsoleOutcome::Command},
        {"'abc' || 'd'", ConsoleOutcome::Expression},
    };
    for (const auto& c : cases) {
        const ConsoleOutcome o = RunConsoleStatement(database(), QString::fromUtf8(c.text));
        EXPECT_EQ(o.kind, c.kind) << c.text << " " << o.message.toStdString();
    }
    // log_t keeps its row and x_made is gone again, so the create and the drop both ran as
    // commands.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM log_t")).toInt(), 1);
    EXPECT_FALSE(database().tableExists(QStringLiteral("x_made")));
}

// Statements that would leave the one connection in a transaction, change the key or
// copy the shop out are refused before they do anything; the shop saves afterwards
// and the file still opens with its key.
TEST_F(ConsoleTest, TransactionsAttachmentsAndKeyPragmasAreRefused)
{
    // ATTACH would create this file; checking later that it does not exist shows the refusal came
    // before anything ran.
    const QString plain = home->file(QStringLiteral("plain.db"));
    const QString journal = scalar(QStringLiteral("PRAGMA journal_mode")).toString();
    const struct {
        QString text;
        const char* reason;
    } cases[] = {
        {QStringLiteral("BEGIN -- update"), "事务"},
        {QStringLiteral("begin immediate"), "事务"},
        {QStringLiteral("savepoint s1"), "事务"},
        {QStringLiteral("commit"), "事务"},
        {QStringLiteral("PRAGMA rekey='x' -- update"), "密码"},
        {QStringLiteral("pragma key = 'x'"), "密码"},
        {QStringLiteral("PRAGMA hexrekey = '00112233'"), "密码"},
        {QStringLiteral("pragma cipher_page_size = 4096"), "密码"},
        {QStringLiteral("ATTACH '%1' AS x KEY ''").arg(plain), "附加"},
        {QStringLiteral("detach main"), "附加"},
        {QStringLiteral("select sqlcipher_export('main')"), "导出"},
        {QStringLiteral("PRAGMA query_only = 1"), "连接"},
        {QStringLiteral("pragma journal_mode=off -- select"), "连接"},
        {QStringLiteral("PRAGMA main.locking_mode = EXCLUSIVE"), "连接"},
        {QStringLiteral("pragma synchronous = 0"), "连接"},
        {QStringLiteral("pragma writable_schema = on"), "连接"},
        {QStringLiteral("pragma busy_timeout = 0"), "连接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ConsoleOutcome o = RunConsoleStatement(database(), c.text);
        EXPECT_EQ(o.kind, ConsoleOutcome::Error);
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("命令有误！\n")));
        // Each refusal names its reason: transaction, key, attachment, export or connection
        // setting. A trailing comment such as "-- update" does not change it.
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.reason))) << o.message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(plain));
    // With no x attached, a statement naming x.t is an error too.
    EXPECT_EQ(RunConsoleStatement(database(), QStringLiteral("CREATE TABLE x.t AS SELECT * FROM t_goods")).kind,
              ConsoleOutcome::Error);

    // The connection is in no transaction and keeps its settings: a save commits, and so
    // do later console commands.
    EXPECT_EQ(database().transactionDepth(), 0);
    // The refused journal_mode statement did not change the mode.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), journal);
    {
        // This save commits only if the refused BEGIN and SAVEPOINT left no transaction open.
        Transaction tx(database());
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('03', '头纱', 80)"));
        tx.commit();
    }
    EXPECT_EQ(RunConsoleStatement(database(), QStringLiteral("delete from t_goods where BM = '02'")).kind,
              ConsoleOutcome::Command);
    // Nothing else is refused once the run is over: the program's own work goes on.
    const Database::Options options = database().options();
    // Reopening with the same options shows that the file still opens with its key and holds the
    // committed insert ('03') and the console's delete ('02' gone).
    dm().closeDatabase();
    auto reopened = Database::open(options);
    EXPECT_EQ(reopened->scalar(QStringLiteral("SELECT group_concat(BM) FROM t_goods")).toString(),
              QStringLiteral("001,03"));
}

// Only pragmas that report run; one that would change how the connection compares,
// orders or stores for the program's own work afterwards is refused with the reason,
// and a case-blind search still finds what it found before.
TEST_F(ConsoleTest, OnlyPragmasThatReportRun)
{
    const struct {
        const char* text;
        const char* refusal;  // nullptr: runs
    } cases[] = {
        {"pragma table_info(t_goods)", nullptr},
        {"PRAGMA index_list(t_goods)", nullptr},
        {"pragma foreign_key_list(t_goods)", nullptr},
        {"pragma integrity_check", nullptr},
        {"pragma quick_check(5)", nullptr},
        {"pragma schema_version", nullptr},
        {"pragma user_version", nullptr},
        {"PRAGMA case_sensitive_like=ON", "只能"},
        {"pragma case_sensitive_like = 1 -- select", "只能"},
        {"pragma reverse_unordered_selects = 1", "只能"},
        {"pragma schema_version = 12345", "只能"},
        {"pragma user_version = 7", "只能"},
        {"pragma wal_checkpoint(TRUNCATE)", "只能"},
        {"pragma shrink_memory", "只能"},
        {"pragma cache_size = 1", "只能"},
        {"pragma main.journal_mode = delete", "连接"},
        {"pragma key", "密码"},
    };
    // The schema version is read first: an equal value afterwards shows the refused write to it
    // did not run.
    const QVariant schemaVersion = scalar(QStringLiteral("PRAGMA schema_version"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ConsoleOutcome o = RunConsoleStatement(database(), QString::fromUtf8(c.text));
        if (!c.refusal) {
            EXPECT_NE(o.kind, ConsoleOutcome::Error) << o.message.toStdString();
            continue;
        }
        EXPECT_EQ(o.kind, ConsoleOutcome::Error);
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("命令有误！\n"))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.refusal))) << o.message.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA schema_version")), schemaVersion);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
    // LIKE in SQLite ignores ASCII case by default, so 'VEIL' still finds 'veil' only if
    // case_sensitive_like stayed off.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t_goods WHERE MC LIKE ?"), {QStringLiteral("VEIL")}).toInt(), 1);
}

TEST_F(ConsoleTest, VacuumIsLeftToTheCompactInMaintenance)
{
    // Leading blanks and a leading comment do not let VACUUM through. The message points to the
    // compact in maintenance rather than giving the attachment reason.
    for (const char* text : {"VACUUM", "  vacuum main", "/* tidy */ vacuum"}) {
        SCOPED_TRACE(text);
        const ConsoleOutcome o = RunConsoleStatement(database(), QString::fromUtf8(text));
        EXPECT_EQ(o.kind, ConsoleOutcome::Error);
        EXPECT_TRUE(o.message.contains(QStringLiteral("VACUUM"))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QStringLiteral("系统维护"))) << o.message.toStdString();
        EXPECT_FALSE(o.message.contains(QStringLiteral("附加"))) << o.message.toStdString();
    }
}

// A sort over rows without end takes the engine's memory for itself: it stops at the
// console's ceiling (set low here) with "内存不足。", and the shop's work goes on.
TEST_F(ConsoleTest, AnEndlessSortStopsAtTheMemoryCeiling)
{
    // The ceiling is 4 MiB, passed as the last argument; it applies to that call alone.
    const qint64 ceiling = 4 * 1024 * 1024;
    const QString endless =
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    for (const QString& text : {endless + QStringLiteral("SELECT x, 'padding padding' FROM c ORDER BY x DESC"),
                                endless + QStringLiteral("UPDATE t_goods SET SJ = (SELECT max(x) FROM (SELECT x FROM c ORDER BY x DESC))")}) {
        SCOPED_TRACE(text.toStdString());
        // The stop callback answers true after 5000 calls. A run that the ceiling failed to end
        // would then come back as Stopped and fail the "内存不足。" check.
        int asked = 0;  // a run that the ceiling did not end is stopped, and fails below
        const ConsoleOutcome o = RunConsoleStatement(database(), text, [&asked] { return ++asked > 5000; }, ceiling);
        EXPECT_EQ(o.kind, ConsoleOutcome::Error);
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("内存不足。"))) << o.message.toStdString();
    }
    // The sum is still 1230.5, so the update stopped by the ceiling changed no row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(SJ) FROM t_goods")).toDouble(), 1230.5);
    // The ceiling was for those statements alone.
    const ConsoleOutcome sorted = RunConsoleStatement(
        database(), endless.left(endless.size() - 2) + QStringLiteral(" LIMIT 400000) SELECT count(*) FROM (SELECT x FROM c ORDER BY x DESC)"));
    // The statement above drops the last two characters, the ") " of endless, so that LIMIT 400000
    // goes inside the recursive part. Without the ceiling argument, sorting 400000 rows succeeds.
    EXPECT_EQ(sorted.kind, ConsoleOutcome::Rows) << sorted.message.toStdString();
    {
        // A save right after the failed runs commits, so no transaction or limit stayed behind.
        Transaction tx(database());
        database().exec(QStringLiteral("INSERT INTO t_goods VALUES ('03', '头纱', 80)"));
        tx.commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t_goods")).toInt(), 3);
}

TEST_F(ConsoleTest, LongListsAreCutAndHugeValuesRefused)
{
    const ConsoleOutcome many = RunConsoleStatement(
        database(), QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1500) "
                                   "SELECT x FROM c"));
    ASSERT_EQ(many.kind, ConsoleOutcome::Rows);
    const QStringList lines = many.text.split(QLatin1Char('\n'));
    // Header and rule, the listed rows, then one line of notice. Here 1500 rows leave 500 unshown,
    // so kConsoleRowLimit is 1000.
    EXPECT_EQ(lines.size(), 2 + kConsoleRowLimit + 1);
    EXPECT_EQ(lines.last(), QStringLiteral("（另有 500 行未显示）"));

    // A 100 MB blob and a string that doubles without end are refused as errors rather than
    // listed.
    for (const char* text : {"select zeroblob(100000000)",
                             "WITH RECURSIVE c(s) AS (SELECT 'x' UNION ALL SELECT s || s FROM c) SELECT length(s) FROM c"}) {
        const ConsoleOutcome o = RunConsoleStatement(database(), QString::fromLatin1(text));
        EXPECT_EQ(o.kind, ConsoleOutcome::Error) << text;
    }
}

TEST_F(ConsoleTest, AnEndlessQueryCanBeStopped)
{
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    int asked = 0;
    // The callback is asked repeatedly during a run; it answers true from the 21st call on, which
    // stops the statement.
    const auto stopSoon = [&asked] { return ++asked > 20; };
    ConsoleOutcome o = RunConsoleStatement(database(), endless + QStringLiteral("SELECT count(*) FROM c"), stopSoon);
    EXPECT_EQ(o.kind, ConsoleOutcome::Stopped);
    EXPECT_EQ(o.message, QStringLiteral("执行已中止。"));

    // Rows come forever: the first ones are listed, the rest only counted until the stop.
    asked = 0;
    // An endless row stream returns Stopped too. Its text holds the rows listed so far and ends
    // with the stop notice.
    o = RunConsoleStatement(database(), endless + QStringLiteral("SELECT x FROM c"), stopSoon);
    EXPECT_EQ(o.kind, ConsoleOutcome::Stopped);
    EXPECT_TRUE(o.text.contains(QStringLiteral("执行已中止"))) << o.text.right(80).toStdString();

    asked = 0;
    // The stopped update leaves SJ unchanged: the sum is still 1230.5.
    o = RunConsoleStatement(database(), endless + QStringLiteral("UPDATE t_goods SET SJ = (SELECT max(x) FROM c)"),
                            stopSoon);
    EXPECT_EQ(o.kind, ConsoleOutcome::Stopped);
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(SJ) FROM t_goods")).toDouble(), 1230.5);
}

TEST_F(ConsoleTest, TheStopButtonEndsARunningStatement)
{
    TSQL_YJ window;
    window.show();
    window.Memo1->setPlainText(
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
    // Pressed as soon as the dialog is there.
    QTimer poll;
    // The timer clicks StopButton in the child named StopDialog once that dialog is visible.
    QObject::connect(&poll, &QTimer::timeout, [&window] {
        if (auto* dialog = window.findChild<QWidget*>(QStringLiteral("StopDialog")); dialog && dialog->isVisible())
            click(*dialog, QStringLiteral("StopButton"));
    });
    // The click below returns only once the run has ended. The timer is started first and fires
    // from the events handled while the statement runs.
    poll.start(20);
    click(window, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("执行已中止。"));
    // After the stop, the dialog is gone rather than hidden, and the next run in the same window
    // works normally.
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("StopDialog")), nullptr);
    window.Memo1->setPlainText(QStringLiteral("1+1"));
    click(window, QStringLiteral("BitBtn3"));
    EXPECT_EQ(window.Memo2->toPlainText(), QStringLiteral("1+1=2"));
}

TEST_F(ConsoleTest, WindowRunsOnEnterAndKeepsResults)
{
    TSQL_YJ window;
    window.show();
    window.Memo1->setPlainText(QStringLiteral("1+1"));
    window.Memo1->setFocus();
    // Enter in Memo1 runs the statement instead of adding a line break.
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("1+1")) << "Enter is swallowed";
    window.Memo1->setPlainText(QStringLiteral("2*3"));
    window.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
    // Results build up in Memo2, one blank line between runs, whether the run was started by Enter
    // or by BitBtn3.
    EXPECT_EQ(window.Memo2->toPlainText(), QStringLiteral("1+1=2\n\n2*3=6"));

    window.Memo1->setPlainText(QStringLiteral("delete from t_goods where BM='02'"));
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    // A command's success is shown as a message with the caption 提示：, not written into Memo2.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("操作成功！"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));
}

TEST_F(ConsoleTest, OpenSaveAndClear)
{
    TSQL_YJ window;
    window.show();
    const QString file = openQueryFile(window);

    window.Memo1->setPlainText(QStringLiteral("select MC from t_goods"));
    // BitBtn2 is the save button.
    click(window, QStringLiteral("BitBtn2"));  // saved to the remembered file without asking
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("select MC from t_goods"));

    // A statement file of the older program, in the Chinese code page.
    QByteArray gbk("select * from t_goods where MC='");
    gbk += QByteArray::fromHex("BBE9C9B4");  // 婚纱
    gbk += "'";
    home->write(QStringLiteral("old.txt"), gbk);
    dialogs.answerFile(home->file(QStringLiteral("old.txt")));
    click(window, QStringLiteral("BitBtn1"));
    // The open turns the code-page bytes back into the two characters in Memo1.
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("select * from t_goods where MC='婚纱'"));

    // Without a remembered file the name is asked for first.
    TSQL_YJ fresh;
    fresh.Memo1->setPlainText(QStringLiteral("select 1"));
    // The answered name has no extension; the save adds ".txt", and the window then remembers the
    // new file.
    dialogs.answerFile(home->file(QStringLiteral("new")));
    click(fresh, QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("保存为"));
    EXPECT_EQ(fresh.rememberedFile(), home->file(QStringLiteral("new.txt")));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("new.txt"))));

    window.Memo2->setPlainText(QStringLiteral("results"));
    window.Memo2->setFocus();
    // BitBtn4 with Memo2 focused empties Memo2 only; the statement in Memo1 stays.
    click(window, QStringLiteral("BitBtn4"));
    EXPECT_TRUE(window.Memo2->toPlainText().isEmpty());
    EXPECT_FALSE(window.Memo1->toPlainText().isEmpty());
}

// A save the disk cannot take (here: the process may write no file past 1000 bytes)
// says so and leaves the statements saved before untouched, never a cut file.
TEST_F(ConsoleTest, ASaveThatFailsKeepsTheFileSavedBefore)
{
    TSQL_YJ window;
    window.show();
    const QString file = openQueryFile(window);
    // The statement is over 5000 characters, so saving it must pass the 1000-byte file size limit
    // set below.
    window.Memo1->setPlainText(QStringLiteral("select MC from t_goods where BM='%1'").arg(QString(5000, QLatin1Char('0'))));

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 1000;
    // By default a write past RLIMIT_FSIZE raises SIGXFSZ and ends the process. Ignored, the write
    // fails with an error the save must report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    click(window, QStringLiteral("BitBtn2"));
    // The limit and the handler are put back at once, so the checks and the teardown can write
    // files again.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(dialogs.lastText(), QStringLiteral("文件无法保存：") + file);
    // The file still holds the statement opened earlier, not a cut copy of the new one.
    EXPECT_EQ(readAll(file), QByteArray("select * from t_goods"));
    // No other file with "query" in its name is left in the folder.
    EXPECT_EQ(QDir(home->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("query")),
              QStringList{QStringLiteral("query.txt")});  // nothing left beside it
}

TEST_F(ConsoleTest, EscapeHidesTheWindowAndKeepsItsTexts)
{
    TSQL_YJ window;
    window.show();
    window.Memo1->setPlainText(QStringLiteral("1+1"));
    window.Memo1->setFocus();
    // Escape hides the window but keeps it, so showing it again finds Memo1 as it was.
    QTest::keyClick(window.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("1+1"));
}

}  // namespace zq::test
