/*
 * Opens the serial line that a COM number maps to, at 8 data bits, no parity, one stop bit and no
 * flow control, and sends bytes on it. One SerialPort holds at most one open line in port_.
 * com_init closes the previous line first, so a failed init leaves the port closed and isOpen
 * false.
 */
#include "devices/serial_port.h"

#include "devices/port_mapping.h"

#include <QSerialPort>
#include <QtDebug>

namespace zq {

namespace {

// Writing a few bytes takes milliseconds; the bound only keeps a wedged line
// (flow control held off by the device) from freezing the window for ever.
constexpr int writeTimeoutMs = 3000;

// Null until a fake is installed; instance() then falls back to a lazily built real port, and
// setInstance(nullptr) restores that port.
SerialPort* current = nullptr;

SerialPort& realPort()
{
    static SerialPort port;
    return port;
}

}  // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    // Not the virtual com_rest: a derived part is already gone here.
    if (port_)
        port_->close();
}

bool SerialPort::com_init(int port, int baud)
{
    com_rest();
    if (port <= 0 || baud <= 0)
        return false;
    const QString portName = QStringLiteral("COM%1").arg(port);
    // For example, port 3 gives "COM3", which the default mapping leads to /dev/ttyS2. A "cups:"
    // or empty target is refused here.
    const QString device = PortTarget(portName).trimmed();
    if (!device.startsWith(QLatin1Char('/'))) {
        qWarning().noquote() << "serial port" << portName << "is not mapped to a device file:" << device;
        return false;
    }
    auto line = std::make_unique<QSerialPort>();
    line->setPortName(device);
    if (!line->open(QIODevice::ReadWrite)) {
        qWarning().noquote() << "serial port" << portName << device << "cannot be opened:" << line->errorString();
        return false;
    }
    if (!line->setBaudRate(baud) || !line->setDataBits(QSerialPort::Data8) || !line->setParity(QSerialPort::NoParity)
        || !line->setStopBits(QSerialPort::OneStop) || !line->setFlowControl(QSerialPort::NoFlowControl)) {
        qWarning().noquote() << "serial port" << portName << device << "cannot be set up:" << line->errorString();
        line->close();
        return false;
    }
    port_ = std::move(line);
    return true;
}

bool SerialPort::com_send(const QByteArray& bytes)
{
    if (!port_ || !port_->isOpen())
        return false;
    if (port_->write(bytes) != bytes.size())
        return false;
    // write only queues the bytes in QSerialPort's buffer; this loop waits until they reach the
    // device and answers false once a wait of writeTimeoutMs passes without the rest being
    // written.
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(writeTimeoutMs))
            return false;
    }
    return true;
}

void SerialPort::com_rest()
{
    if (!port_)
        return;
    port_->close();
    port_.reset();
}

bool SerialPort::isOpen() const
{
    return port_ && port_->isOpen();
}

SerialPort& SerialPort::instance()
{
    return current ? *current : realPort();
}

void SerialPort::setInstance(SerialPort* port)
{
    current = port;
}

}  // namespace zq
