#pragma once
// A database test with every real window registered as the program registers them, the
// start-up dialogs cleared around it, and the operator's questions recorded in `dialogs`.
#include "all_windows.h"
#include "shell_hooks.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "window_registry.h"

#include <QImage>

namespace zq::test {

class AllWindowsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        WindowRegistry::instance().clear();
        ClearStartupDialogs();
        RegisterAllWindows();
        home->write(QStringLiteral("Default.ini"), "[dl]\nsrtx=F\n");
    }
    void TearDown() override
    {
        WindowRegistry::instance().clear();
        ClearStartupDialogs();
        ShellHooks::instance().askBackupOnClose = nullptr;
        ShellHooks::instance().weekdayCopy = nullptr;
        DbTest::TearDown();
    }
    // The shipped background picture, which the company window's close falls back to.
    void saveBackgroundPicture()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(home->file(QStringLiteral("image.jpg"))));
    }
    // The menu items that open a window, sorted.
    static QStringList windowItems()
    {
        WindowRegistry& registry = WindowRegistry::instance();
        QStringList windows;
        for (const QString& key : registry.menuItems())
            if (registry.has(key))
                windows << key;
        windows.sort();
        return windows;
    }

    FakeDialogs dialogs;
};

}  // namespace zq::test
