#include "cash_drawer.h"

#include "settings_catalog.h"
#include "shared_routines.h"
#include "settings/ini_file.h"

#include "data_module.h"
#include "devices/device_error.h"
#include "devices/program_starter.h"
#include "devices/raw_printer.h"
#include "devices/serial_port.h"

#include <QStringList>
#include <QtDebug>
#include <array>

namespace zq {

namespace {

const QString printerDriverPort = QStringLiteral("打印机驱动");

// ESC p with the timing bytes of the seven wirings the settings window lists.
const std::array<QByteArray, 7> pulses{
    QByteArray("\x1B\x70\x07", 3),
    QByteArray("\x1B\x70\x00\x11\x08", 5),
    QByteArray("\x1B\x70\x00\x05\xFF", 5),
    QByteArray("\x1B\x70\x00\x32\xC8", 5),
    QByteArray("\x1B\x70\x00\x3C\xFF", 5),
    QByteArray("\x1B\x70\x00\x3C\xF0", 5),
    QByteArray("\x1B\x70\x00\x64\x96", 5),
};
constexpr int fallbackChoice = 4;

// The printer-driver pulse ESC p 0 128 128, kept both as a byte list and as bytes.
const QString driverPulseList = QStringLiteral("27,112,0,128,128");
const QByteArray driverPulse("\x1B\x70\x00\x80\x80", 5);

}  // namespace

QByteArray CashDrawerPulse(const QString& drawerCommand)
{
    const QString choice = drawerCommand.left(2);
    if (!IsDigitsAndDots(choice))
        return pulses[fallbackChoice - 1];
    bool ok = false;
    const int number = choice.toInt(&ok);
    if (!ok)
        throw DeviceError(QStringLiteral("钱箱指令“%1”的编号不是整数，请在设置中重新选择钱箱指令。").arg(drawerCommand));
    if (number < 1 || number > int(pulses.size()))
        return pulses[fallbackChoice - 1];
    return pulses[number - 1];
}

void OpenCashDrawerViaPrinter()
{
    const QByteArray pulse =
        dm().drawer.DrawerDriverMode == QLatin1String("1") ? ByteListToString(driverPulseList) : driverPulse;
    // The drawer simply stays shut when the printer is missing or refuses the job.
    try {
        RawPrinter::instance().printToDefault(pulse);
    } catch (const std::exception& error) {
        qWarning().noquote() << "cash drawer via printer:" << QString::fromUtf8(error.what());
    }
}

void OpenCashDrawer()
{
    const DrawerValues drawer = dm().drawer;
    if (drawer.DrawerPort == printerDriverPort) {
        OpenCashDrawerViaPrinter();
        return;
    }

    if (drawer.DrawerPort.contains(QLatin1String("LPT"))) {
        // A port that is missing or refuses the bytes reaches the caller.
        RawPrinter::instance().writeToPort(drawer.DrawerPort, CashDrawerPulse(drawer.DrawerCommand));
        return;
    }

    if (drawer.DrawerPort.contains(QLatin1String("COM"))) {
        const QByteArray pulse = CashDrawerPulse(drawer.DrawerCommand);
        bool ok = false;
        const int port = drawer.DrawerPort.right(1).toInt(&ok);
        if (!ok)
            throw DeviceError(QStringLiteral("钱箱端口“%1”不是有效的串口。").arg(drawer.DrawerPort));
        const int baud = drawer.DrawerBaud.trimmed().toInt(&ok);
        if (!ok)
            throw DeviceError(QStringLiteral("钱箱波特率“%1”不是数字，请在设置中选择波特率。").arg(drawer.DrawerBaud));
        SerialPort& serial = SerialPort::instance();
        if (!serial.com_init(port, baud))
            return;
        if (!serial.com_send(pulse))
            qWarning().noquote() << "cash drawer: the pulse did not reach" << drawer.DrawerPort;
        serial.com_rest();
        return;
    }

    // A drawer with its own tool: the pulse is not used, so it is not read either.
    if (!StartProgram(drawer.DrawerCommand))
        qWarning().noquote() << "cash drawer: cannot start" << drawer.DrawerCommand;
}

}  // namespace zq

namespace zq {

void LoadDrawerValuesFromSettings()
{
    const IniFile file(SettingsPath());
    DrawerValues& drawer = dm().drawer;
    drawer.DrawerPort = ReadSetting(file, settings::xsd_tcqx1);
    drawer.DrawerBaud = ReadSetting(file, settings::xsd_tcqx2);
    drawer.DrawerCommand = ReadSetting(file, settings::xsd_tcqx3);
    drawer.DrawerDriverMode = ReadSetting(file, settings::xsd_tcqxFS);
}

void OpenCashDrawerFromSettings()
{
    LoadDrawerValuesFromSettings();
    OpenCashDrawer();
}

}  // namespace zq
