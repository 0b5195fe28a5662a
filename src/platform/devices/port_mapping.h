#pragma once
// Where a port name of the shop's settings ("LPT1", "COM3") leads on this system.
//
// A target is one of:
//   "/some/device"   a device file (for instance /dev/usb/lp0 or /dev/ttyUSB0),
//                    written as it is; the file must exist, it is never created;
//   "cups:Queue"     the CUPS queue "Queue", printed raw; "cups:" alone is the
//                    default printer;
//   ""               the port is not set up.
// The mapping is installed by the application (it reads the settings file);
// this layer knows only the built-in defaults.
#include <QString>
#include <functional>

namespace zq {

using PortMapping = std::function<QString(const QString& portName)>;

// The built-in defaults: LPTn -> /dev/usb/lp<n-1>, COMn -> /dev/ttyS<n-1>,
// any other name -> "" (not set up). Names are compared without regard to case.
QString DefaultPortTarget(const QString& portName);

// The target of a port through the installed mapping (the defaults when none).
QString PortTarget(const QString& portName);

// Installs the mapping for the whole process; an empty function restores the defaults.
void SetPortMapping(PortMapping mapping);
// The mapping installed now (empty when the defaults apply).
PortMapping CurrentPortMapping();

// True when the target is a "cups:" target; queue receives the queue name
// ("" for the default printer).
bool IsCupsTarget(const QString& target, QString* queue = nullptr);

}  // namespace zq
