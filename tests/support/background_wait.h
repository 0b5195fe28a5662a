#pragma once
// Waiting for a window's background read, as a person waits for the progress bar to
// go: the events run meanwhile, so the result reaches the window. The ceiling is
// only there so a hung read fails the test instead of hanging it.
#include "db/background_read.h"
#include "support/widget_find.h"

#include <QSignalSpy>
#include <QThread>
#include <functional>
#include <future>
#include <gtest/gtest.h>

namespace zq::test {

// True once `read` ended (at once when none runs).
inline bool WaitForRead(BackgroundRead& read, int ceilingMs = 120000)
{
    if (!read.isRunning())
        return true;
    QSignalSpy ended(&read, &BackgroundRead::ended);
    const bool done = ended.wait(ceilingMs) || !read.isRunning();
    if (!done)
        ADD_FAILURE() << "the background read did not end";
    return done;
}

// The window's read (the BackgroundRead child of `window`), then waits for it.
inline bool WaitForWindowRead(QObject& window, int ceilingMs = 120000)
{
    bool all = true;
    for (BackgroundRead* read : window.findChildren<BackgroundRead*>())
        all = WaitForRead(*read, ceilingMs) && all;
    return all;
}

// Presses the button, then waits for the read it started (if any).
inline bool clickAndWait(QWidget& window, const QString& objectName)
{
    const bool pressed = click(window, objectName);
    WaitForWindowRead(window);
    return pressed;
}

// Counts to a billion: runs for minutes unless stopped.
inline const QString kEndlessRead = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) SELECT count(*) FROM c");

// Starts a read of kEndlessRead on the shop's file and returns once the worker is
// inside the statement; `delivered` runs if a result ever reaches the window thread.
inline void StartEndlessRead(BackgroundRead& read, const Database::Options& options,
                             std::function<void()> delivered = {})
{
    auto begun = std::make_shared<std::promise<void>>();
    std::future<void> running = begun->get_future();
    ASSERT_TRUE(read.start<qlonglong>(
        options,
        [begun](Database& db, ReadProgress&) {
            begun->set_value();
            return db.scalar(kEndlessRead).toLongLong();
        },
        [delivered](qlonglong&) {
            if (delivered)
                delivered();
        }));
    running.wait();
    QThread::msleep(20);  // inside the statement
}

}  // namespace zq::test
