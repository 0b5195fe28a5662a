#pragma once
// Waiting for a window's background read, as a person waits for the progress bar to
// go: the events run meanwhile, so the result reaches the window. The ceiling is
// only there so a hung read fails the test instead of hanging it.
#include "db/background_read.h"
#include "support/widget_find.h"

#include <QSignalSpy>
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

}  // namespace zq::test
