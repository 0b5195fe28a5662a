// Every window the menu can open opens, comes forward on a second choice and
// closes again, with the real registrations of the program.
#include "all_windows.h"
#include "shell_hooks.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "windows/tform1.h"
#include "window_registry.h"

#include <QApplication>
#include <QImage>
#include <QPointer>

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
    FakeDialogs dialogs;
};

TEST_F(AllWindowsTest, EveryRegisteredWindowOpensOnceAndCloses)
{
    // The shipped background picture, which the company window's close falls back to.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(home->file(QStringLiteral("image.jpg"))));
    Tform1 main;
    main.SetupQX();
    main.show();
    CreateStartupDialogs(&main);
    WindowRegistry& registry = WindowRegistry::instance();
    QStringList windows;
    for (const QString& key : registry.menuItems())
        if (registry.has(key))
            windows << key;
    windows.sort();
    ASSERT_FALSE(windows.isEmpty());
    for (const QString& key : windows) {
        SCOPED_TRACE(key.toStdString());
        QPointer<QWidget> first = main.OpenWindow(key);
        ASSERT_TRUE(first) << "no window";
        QApplication::processEvents();
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(first->windowTitle().isEmpty());
        EXPECT_EQ(main.OpenWindow(key), first.data()) << "a second choice brings the same window forward";
        CloseHostWindow(first);
        QApplication::processEvents();
        EXPECT_TRUE(!first || !first->isVisible());
    }
    // Nothing asked anything of the operator along the way.
    for (const ShownDialog& shown : dialogs.shown())
        ADD_FAILURE() << shown.kind.toStdString() << ": " << shown.text.toStdString();
}

}  // namespace zq::test
