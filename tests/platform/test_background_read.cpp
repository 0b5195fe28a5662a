// Reads on a worker thread: their own connection, one snapshot, a clean stop, the
// result and failures handed to the window thread, and the window's bar and Esc.
#include "db/background_read.h"
#include "support/background_wait.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/background_read_bar.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <future>
#include <gtest/gtest.h>

namespace zq::test {
namespace {

class BackgroundReadTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        // Three rows holding 1, 2 and 3, so the tests below can expect a sum of 6 and a count of
        // 3.
        for (int i = 1; i <= 3; ++i)
            database().exec(QStringLiteral("INSERT INTO t (x) VALUES (?)"), {i});
    }
    // Starts a job that runs kEndlessRead, once it has begun.
    void startEndless(BackgroundRead& read, bool& delivered)
    {
        // The callback captures delivered by reference, so the flag must outlive the read; the
        // tests read it afterwards to show that a stopped job hands over nothing.
        StartEndlessRead(read, database().options(), [&delivered] { delivered = true; });
    }
};

TEST_F(BackgroundReadTest, ResultComesToTheWindowThreadFromItsOwnConnection)
{
    BackgroundRead read;
    // The spies record each signal the runner emits, so the counts and the last progress value can
    // be checked after the wait.
    QSignalSpy finished(&read, &BackgroundRead::finished);
    QSignalSpy progress(&read, &BackgroundRead::progressChanged);
    Database* main = &database();
    QThread* windowThread = QThread::currentThread();
    // These are written by the job on the worker and by the callback, and are read only after
    // WaitForRead returns.
    bool ownConnection = false, onWindowThread = false;
    qlonglong sum = 0;
    ASSERT_TRUE(read.start<qlonglong>(
        database().options(),
        [main, &ownConnection](Database& db, ReadProgress& p) {
            // Compares the Database the job is given with the test's own, and the current thread
            // with the application's. If the job ran on the main connection or on the window
            // thread, this flag stays false.
            ownConnection = &db != main && QThread::currentThread() != qApp->thread();
            // Reports step 1 of 2. The last progressChanged value checked below must still be 100,
            // so the runner reports completion after any progress the job gives.
            p.report(1, 2);
            return db.scalar(QStringLiteral("SELECT sum(x) FROM t")).toLongLong();
        },
        [&](qlonglong& value) {
            sum = value;
            onWindowThread = QThread::currentThread() == windowThread;
        }));
    EXPECT_TRUE(read.isRunning());
    // Any second start is refused while the first job is still running, whatever its result type.
    EXPECT_FALSE(read.start<int>(database().options(), [](Database&, ReadProgress&) { return 0; }, [](int&) {}))
        << "a second job while one runs";
    ASSERT_TRUE(WaitForRead(read));
    EXPECT_EQ(sum, 6);
    EXPECT_TRUE(ownConnection);
    EXPECT_TRUE(onWindowThread);
    EXPECT_EQ(finished.count(), 1);
    // There must be at least one progress signal, and the final one says 100 percent.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
}

TEST_F(BackgroundReadTest, AJobSeesOneSnapshotWhileTheTillsWrite)
{
    BackgroundRead read;
    // Both promises are held by shared_ptr. Copies of the job lambda then share them, and they
    // stay alive whichever side finishes last.
    auto firstRead = std::make_shared<std::promise<void>>();
    auto written = std::make_shared<std::promise<void>>();
    // A shared_future can be copied into the job lambda; a plain std::future is move-only and
    // could not be.
    std::shared_future<void> writtenDone = written->get_future().share();
    std::future<void> firstDone = firstRead->get_future();
    std::pair<qlonglong, qlonglong> counts{-1, -1};
    ASSERT_TRUE((read.start<std::pair<qlonglong, qlonglong>>(
        database().options(),
        [firstRead, writtenDone](Database& db, ReadProgress&) {
            const qlonglong before = db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong();
            firstRead->set_value();
            // The job keeps its read open across the window thread's commit. Its second count
            // therefore shows whether it still sees its first snapshot.
            writtenDone.wait();
            return std::make_pair(before, db.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong());
        },
        [&counts](std::pair<qlonglong, qlonglong>& c) { counts = c; })));
    // Waits until the first count is taken, so the insert falls strictly between the job's two
    // reads.
    firstDone.wait();
    {
        Transaction tx(database());
        database().exec(QStringLiteral("INSERT INTO t (x) VALUES (4)"));
        // Commits the fourth row while the reader is still inside its read.
        tx.commit();  // the reader takes no lock a writer waits for
    }
    written->set_value();
    ASSERT_TRUE(WaitForRead(read));
    EXPECT_EQ(counts.first, 3);
    // 3 rather than 4: the committed row stays invisible to the job until it ends.
    EXPECT_EQ(counts.second, 3);
    // The write really landed for every connection opened outside the job.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 4);
}

TEST_F(BackgroundReadTest, StopEndsARunningStatementAndDeliversNothing)
{
    BackgroundRead read;
    QSignalSpy stopped(&read, &BackgroundRead::stopped);
    QSignalSpy failed(&read, &BackgroundRead::failed);
    bool delivered = false;
    startEndless(read, delivered);
    // startEndless returns once the job has begun, so this stop interrupts a running statement
    // rather than a queued one.
    read.stop();
    ASSERT_TRUE(WaitForRead(read));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(delivered);
    // The runner is ready for the next job.
    int again = 0;
    // The same object takes a fresh job after a stop and delivers its value normally.
    ASSERT_TRUE(read.start<int>(database().options(), [](Database&, ReadProgress&) { return 7; },
                                [&again](int& v) { again = v; }));
    ASSERT_TRUE(WaitForRead(read));
    EXPECT_EQ(again, 7);
}

TEST_F(BackgroundReadTest, FailuresAreSaidAndAJobNeverWrites)
{
    // Each case is a job that must end in exactly one failed signal and no delivery.
    struct Case {
        const char* name;
        std::function<int(Database&, ReadProgress&)> job;
    } cases[] = {
        {"bad statement", [](Database& db, ReadProgress&) { return db.scalar(QStringLiteral("SELECT nope FROM t")).toInt(); }},
        {"a write", [](Database& db, ReadProgress&) { return db.exec(QStringLiteral("INSERT INTO t (x) VALUES (9)")); }},
        {"sum out of range", [](Database&, ReadProgress&) -> int { throw std::overflow_error("sum"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundRead read;
        QSignalSpy failed(&read, &BackgroundRead::failed);
        bool delivered = false;
        ASSERT_TRUE(read.start<int>(database().options(), c.job, [&delivered](int&) { delivered = true; }));
        ASSERT_TRUE(WaitForRead(read));
        ASSERT_EQ(failed.count(), 1);
        // The failure carries a message the window can show; an empty one is not enough.
        EXPECT_FALSE(failed.first().at(0).toString().isEmpty());
        EXPECT_FALSE(delivered);
        EXPECT_TRUE(read.lastError());
    }
    // Still 3 rows: the INSERT case did not change the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 3);
}

TEST_F(BackgroundReadTest, ClosingTheWindowStopsItsRead)
{
    // The flag is declared outside the block so that it outlives the read destroyed at the closing
    // brace.
    bool delivered = false;
    {
        BackgroundRead read;
        startEndless(read, delivered);
    }  // waits for the worker, which the stop ends
    // Flushes any delivery queued for the window thread, so a late hand-over would be seen before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST_F(BackgroundReadTest, TheBarShowsTheReadAndStopsItByButtonOrEsc)
{
    // Runs the same scenario twice, stopping once with the bar's button and once with Esc.
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "停止");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The read, the button and the bar are all children of window, so they are destroyed with
        // it at the end of each pass.
        auto* read = new BackgroundRead(&window);
        // A separate focus target. Esc is pressed on it, not on the bar, so the key must reach the
        // read from elsewhere in the window.
        auto* box = new QPushButton(QStringLiteral("x"), &window);
        auto* bar = new BackgroundReadBar(*read, &window);
        layout->addWidget(box);
        layout->addWidget(bar);
        window.show();
        // While no read runs, the bar stays hidden.
        EXPECT_FALSE(bar->isVisible());
        QSignalSpy stopped(read, &BackgroundRead::stopped);
        bool delivered = false;
        startEndless(*read, delivered);
        EXPECT_TRUE(bar->isVisible());
        // The stop button's label is the same text the trace names for the button pass.
        EXPECT_EQ(bar->StopButton->text(), QStringLiteral("停止"));
        if (byEsc) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            click(window, QStringLiteral("StopButton"));
        }
        ASSERT_TRUE(WaitForRead(*read));
        EXPECT_EQ(stopped.count(), 1);
        // The bar hides again once the stopped read has finished.
        EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(delivered);
    }
}

}  // namespace
}  // namespace zq::test
