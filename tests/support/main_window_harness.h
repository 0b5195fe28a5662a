#pragma once
// The main window as the shop sees it after the login, with only the windows a
// test registers, so tests open windows from the menu as a person does.
#include "windows/tform1.h"

#include <functional>
#include <memory>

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

}  // namespace zq::test
