#pragma once
// The main window as the shop sees it after the login, with only the windows a
// test registers, so tests open windows from the menu as a person does.
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "window_registry.h"
#include "windows/tform1.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace zq::test {

// Clears the window registry, runs `registerWindows`, switches off the closing
// backup question and weekday copy, and shows the main window with its menu rights.
std::unique_ptr<Tform1> OpenMainWindow(const std::function<void()>& registerWindows);
// Closes the main window and forgets the registered windows.
void CloseMainWindow(std::unique_ptr<Tform1>& main);
// Saves a picture of the window to the file named by ZELQUA_TEST_SHOT, when that is
// set (the runs on a virtual X display); a failed save fails the running test.
void SaveTestShot(QWidget& window);
// Saves a picture of the window as a PNG file, making its folder first: no test may
// rely on another having made the output folder before it.
void SaveWindowPicture(QWidget& window, const QString& path);
// Presses the menu item `item` as a person does (it must be there and enabled) and
// gives the window it opened; null when it opened none (the failure is reported to
// the running test).
QWidget* OpenFromMenu(Tform1& main, const QString& item);

// The window the menu item `item` has open, as its own class (null when none is).
template <typename W>
W* LiveWindow(const char* item)
{
    return qobject_cast<W*>(WindowRegistry::instance().live(QString::fromLatin1(item)));
}

// A test that drives windows from the main window's menu: the main window open
// with the windows `registerWindows` registers, and the dialogs recorded.
class MainWindowTest : public DbTest {
protected:
    explicit MainWindowTest(std::function<void()> registerWindows) : registerWindows_(std::move(registerWindows)) {}
    void SetUp() override
    {
        DbTest::SetUp();
        main = OpenMainWindow(registerWindows_);
    }
    void TearDown() override
    {
        CloseMainWindow(main);
        DbTest::TearDown();
    }
    template <typename W>
    W* live(const char* item)
    {
        return LiveWindow<W>(item);
    }

    FakeDialogs dialogs;
    std::unique_ptr<Tform1> main;

private:
    std::function<void()> registerWindows_;
};

}  // namespace zq::test
