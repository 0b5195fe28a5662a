#pragma once
// Raw bytes to a printer: printer commands (cash-drawer pulses, receipt text in
// GBK) that must reach the device unchanged, never through a driver's rendering.
#include <QByteArray>
#include <QString>

namespace zq {

class RawPrinter {
public:
    virtual ~RawPrinter() = default;

    // A raw job on the default CUPS printer. Throws DeviceError when there is
    // no default printer or the job is refused, PrintServiceSilent when the print
    // service does not answer within its bounded wait (devices/print_service.h).
    virtual void printToDefault(const QByteArray& data);
    // A raw job on the named CUPS queue ("" is the default printer). Throws as printToDefault.
    virtual void printToQueue(const QString& queue, const QByteArray& data);
    // Writes the bytes to a port by its settings name ("LPT1"), through the
    // port mapping (devices/port_mapping.h): a device file is opened for
    // writing (it must exist), written, flushed and closed; a "cups:" target is
    // printed raw. Throws DeviceError when the port is not set up, cannot be
    // opened or does not take every byte.
    virtual void writeToPort(const QString& portName, const QByteArray& data);
    // Writes the bytes to a target as the settings name one (devices/port_mapping.h:
    // a device file, "cups:Queue", "cups:" for the default printer); `shown` names
    // it in messages ("端口 LPT1", "小票打印机"). The one reading of a target,
    // shared by the ports and the receipt printer. Throws DeviceError.
    void writeToTarget(const QString& shown, const QString& target, const QByteArray& data);

protected:
    // Writes the bytes to an existing device file; `shown` names it in messages.
    virtual void writeToDevice(const QString& shown, const QString& path, const QByteArray& data);

public:

    // The process-wide printer; tests replace it with a fake.
    static RawPrinter& instance();
    // Replaces the printer (not owned); nullptr restores the real one.
    static void setInstance(RawPrinter* printer);
};

}  // namespace zq
