/*
 * Builds and tears down the main window for menu-driven tests. OpenMainWindow starts from an empty
 * window registry that only the caller fills, so OpenFromMenu can find the window a menu press
 * registered. CloseMainWindow empties the registry again. SaveWindowPicture takes the pictures,
 * and SaveTestShot calls it only when ZELQUA_TEST_SHOT names a file.
 */
#include "support/main_window_harness.h"

#include "shell_hooks.h"
#include "support/widget_find.h"
#include "window_registry.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <gtest/gtest.h>

namespace zq::test {

std::unique_ptr<Tform1> OpenMainWindow(const std::function<void()>& registerWindows)
{
    // Clearing first means the registry holds only what registerWindows adds, so no window from an
    // earlier test can answer a menu press.
    WindowRegistry::instance().clear();
    registerWindows();
    // With both hooks null, the main window runs neither the closing backup question nor the
    // weekday copy.
    ShellHooks::instance().askBackupOnClose = nullptr;
    ShellHooks::instance().weekdayCopy = nullptr;
    auto main = std::make_unique<Tform1>();
    main->SetupQX();
    main->show();
    return main;
}

void CloseMainWindow(std::unique_ptr<Tform1>& main)
{
    main.reset();
    WindowRegistry::instance().clear();
}

void SaveTestShot(QWidget& window)
{
    const QString shot = qEnvironmentVariable("ZELQUA_TEST_SHOT");
    if (shot.isEmpty())
        return;
    // Pending events run first so that the grabbed picture shows the window's latest layout and
    // paint.
    QCoreApplication::processEvents();
    SaveWindowPicture(window, shot);
}

void SaveWindowPicture(QWidget& window, const QString& path)
{
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    EXPECT_TRUE(window.grab().save(path, "PNG")) << path.toStdString();
}

QWidget* OpenFromMenu(Tform1& main, const QString& item)
{
    auto* action = main.findChild<QAction*>(item);
    if (action == nullptr) {
        ADD_FAILURE() << "no menu item " << item.toStdString();
        return nullptr;
    }
    EXPECT_TRUE(action->isEnabled()) << item.toStdString();
    click(main, item);
    // The window is looked up under the menu item's own name, so it is found only when it
    // registered under that name.
    QWidget* window = WindowRegistry::instance().live(item);
    EXPECT_NE(window, nullptr) << item.toStdString() << " opened no window";
    return window;
}

}  // namespace zq::test
