#pragma once
// Opens the shop's cash drawer with the pulse chosen in the settings. The caller
// loads DataModule::drawer (port, driver mode, baud, pulse or command) just before.
//
// DrawerPort selects the way:
//   "打印机驱动"  the fixed pulse 1B 70 00 80 80 as a raw job on the default printer;
//   contains "LPT" the chosen pulse written to that port (see devices/raw_printer.h);
//   contains "COM" the chosen pulse sent on COM<last digit> at DrawerBaud;
//   anything else  DrawerCommand is started as a program (no shell).
// The pulse is chosen by the first two characters of DrawerCommand ("01".."07");
// any other text gives choice 04.
#include <QByteArray>
#include <QString>

namespace zq {

// Throws DeviceError when a port cannot be opened, or when the port, baud rate
// or pulse choice cannot be read as a number; printer errors are swallowed, and
// a serial port that does not open or a program that does not start leaves the
// drawer shut without a report (only a log line).
void OpenCashDrawer();
// The printer-driver branch: the pulse 1B 70 00 80 80 to the default printer.
void OpenCashDrawerViaPrinter();

// What the approvals and the sales window's drawer key do: load the four drawer
// values from [xsd] tcqx1, tcqx2, tcqx3 and tcqxFS (with the readers' default
// "F" for a missing key) and open the drawer. Throws as OpenCashDrawer does.
void LoadDrawerValuesFromSettings();
void OpenCashDrawerFromSettings();

// The pulse bytes for a DrawerCommand text (choice 04 for anything that is not
// 1 to 7). Throws DeviceError when the two characters are digits and points but
// no whole number (such as "1.").
QByteArray CashDrawerPulse(const QString& drawerCommand);

}  // namespace zq
