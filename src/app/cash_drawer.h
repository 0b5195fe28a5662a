#pragma once
// Opens the shop's cash drawer with the pulse chosen in the settings. The caller
// loads DataModule::drawer (port, driver mode, baud, pulse or command) just before.
namespace zq {

// Throws DeviceError when a port cannot be opened; printer errors are swallowed.
void OpenCashDrawer();
// The printer-driver branch: the pulse 1B 70 00 80 80 to the default printer.
void OpenCashDrawerViaPrinter();

}  // namespace zq
