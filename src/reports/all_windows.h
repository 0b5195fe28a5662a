#pragma once

namespace zq {

// Registers every window, action and start-up dialog of every layer with the
// main window's registry, and installs the device mapping. Menu items that no
// layer provides stay disabled.
void RegisterAllWindows();

}  // namespace zq
