#pragma once
// The serial line of the cash drawer and the customer pole display: open a port
// by its number at a baud rate, send bytes, release the port. "COMn" is mapped
// to a device file through the port mapping (devices/port_mapping.h); the line
// is 8 data bits, no parity, 1 stop bit, no flow control.
#include <QByteArray>
#include <memory>

class QSerialPort;

namespace zq {

class SerialPort {
public:
    SerialPort();
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens COM<port> at the baud rate (closing a port still open first).
    // False when the port number or the baud rate is not positive, the port is
    // not mapped to a device file, or the device cannot be opened and set up.
    virtual bool com_init(int port, int baud);
    // Sends the bytes on the open port and waits until they are written.
    // False when no port is open or not every byte could be written.
    virtual bool com_send(const QByteArray& bytes);
    // Releases the port; harmless when none is open.
    virtual void com_rest();
    virtual bool isOpen() const;

    // The process-wide serial line, shared by the drawer and the display.
    static SerialPort& instance();
    // Replaces it (not owned); nullptr restores the real one.
    static void setInstance(SerialPort* port);

private:
    std::unique_ptr<QSerialPort> port_;
};

}  // namespace zq
