#pragma once
// Which device each port name of the settings stands for on this machine.
// [devices] LPT1/LPT2 (settings_catalog.h) and COM1..COM6 (below) hold a device
// file ("/dev/usb/lp0", "/dev/ttyUSB0") or a CUPS queue printed raw
// ("cups:QueueName"; "cups:" alone is the default printer).
#include "settings_catalog.h"

#include <QString>

namespace zq {

namespace settings {
inline constexpr SettingKey dev_COM1{"devices", "COM1", "/dev/ttyS0", "/dev/ttyS0"};
inline constexpr SettingKey dev_COM2{"devices", "COM2", "/dev/ttyS1", "/dev/ttyS1"};
inline constexpr SettingKey dev_COM3{"devices", "COM3", "/dev/ttyS2", "/dev/ttyS2"};
inline constexpr SettingKey dev_COM4{"devices", "COM4", "/dev/ttyS3", "/dev/ttyS3"};
inline constexpr SettingKey dev_COM5{"devices", "COM5", "/dev/ttyS4", "/dev/ttyS4"};
inline constexpr SettingKey dev_COM6{"devices", "COM6", "/dev/ttyS5", "/dev/ttyS5"};
}  // namespace settings

// The target of a port name from Default.ini: LPT1, LPT2 and COM1..COM6 by
// their [devices] keys (names compared without regard to case), any other
// name by the device layer's built-in defaults.
QString DevicePortTarget(const QString& portName);

// Makes the device layer map ports through Default.ini (read afresh at every
// use, so a change in the settings window applies at once). Called once at start.
void InstallDeviceSettings();

}  // namespace zq
