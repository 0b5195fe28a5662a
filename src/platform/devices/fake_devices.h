#pragma once
// Stand-ins for the devices in tests. Each fake installs itself as the
// process-wide instance when constructed and puts the previous one back when
// destroyed, so a fake declared in a test (or a fixture) covers exactly that test.
#include "devices/device_error.h"
#include "devices/port_mapping.h"
#include "devices/program_starter.h"
#include "devices/raw_printer.h"
#include "devices/serial_port.h"

#include <QMap>
#include <QStringList>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace zq {

// Bytes as "1B 70 00" (upper-case hex, blank-separated), for readable expectations.
inline QString HexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

class FakeRawPrinter : public RawPrinter {
public:
    enum class Kind { Default, Queue, Port };
    struct Job {
        Kind kind;
        QString target;  // queue or port name; empty for the default printer
        QByteArray data;
    };

    FakeRawPrinter() : previous_(&RawPrinter::instance()) { RawPrinter::setInstance(this); }
    ~FakeRawPrinter() override { RawPrinter::setInstance(previous_); }
    FakeRawPrinter(const FakeRawPrinter&) = delete;
    FakeRawPrinter& operator=(const FakeRawPrinter&) = delete;

    void printToDefault(const QByteArray& data) override { record(Kind::Default, QString(), data); }
    void printToQueue(const QString& queue, const QByteArray& data) override { record(Kind::Queue, queue, data); }
    void writeToPort(const QString& portName, const QByteArray& data) override { record(Kind::Port, portName, data); }

    std::vector<Job> jobs;
    // When set, every call throws DeviceError with this message and records nothing.
    QString failWith;

protected:
    // A device file named directly (the receipt printer's setting): the path is the target.
    void writeToDevice(const QString&, const QString& path, const QByteArray& data) override
    {
        record(Kind::Port, path, data);
    }

private:
    void record(Kind kind, const QString& target, const QByteArray& data)
    {
        if (!failWith.isEmpty())
            throw DeviceError(failWith);
        jobs.push_back({kind, target, data});
    }
    RawPrinter* previous_;
};

class FakeSerialPort : public SerialPort {
public:
    FakeSerialPort() : previous_(&SerialPort::instance()) { SerialPort::setInstance(this); }
    ~FakeSerialPort() override { SerialPort::setInstance(previous_); }

    bool com_init(int port, int baud) override
    {
        calls << QStringLiteral("com_init(%1,%2)").arg(port).arg(baud);
        open_ = initResult;
        return initResult;
    }
    // Records the bytes even when no port is open (the display's second model
    // sends on a port it never opens); the answer says whether a port was open.
    bool com_send(const QByteArray& bytes) override
    {
        calls << QStringLiteral("com_send(%1)").arg(HexBytes(bytes));
        sent.push_back(bytes);
        return open_;
    }
    void com_rest() override
    {
        calls << QStringLiteral("com_rest()");
        open_ = false;
    }
    bool isOpen() const override { return open_; }

    bool initResult = true;       // what com_init answers
    QStringList calls;            // every call in order, e.g. "com_init(3,9600)", "com_send(1B 70 07)", "com_rest()"
    std::vector<QByteArray> sent; // the bytes of every com_send

private:
    bool open_ = false;
    SerialPort* previous_;
};

class FakeProgramStarter : public ProgramStarter {
public:
    FakeProgramStarter() : previous_(&ProgramStarter::instance()) { ProgramStarter::setInstance(this); }
    ~FakeProgramStarter() override { ProgramStarter::setInstance(previous_); }
    FakeProgramStarter(const FakeProgramStarter&) = delete;
    FakeProgramStarter& operator=(const FakeProgramStarter&) = delete;

    bool start(const QString& commandLine) override
    {
        started << commandLine;
        return result;
    }

    QStringList started;  // every command line, as given
    bool result = true;

private:
    ProgramStarter* previous_;
};

// Maps port names to targets for the lifetime of the object; names not in the
// map have no target. The mapping in force before is put back afterwards.
class ScopedPortMapping {
public:
    explicit ScopedPortMapping(QMap<QString, QString> targets) : previous_(CurrentPortMapping())
    {
        SetPortMapping([targets = std::move(targets)](const QString& name) { return targets.value(name); });
    }
    ~ScopedPortMapping() { SetPortMapping(previous_); }
    ScopedPortMapping(const ScopedPortMapping&) = delete;
    ScopedPortMapping& operator=(const ScopedPortMapping&) = delete;

private:
    PortMapping previous_;
};

// A pseudo-terminal pair standing in for a serial device: the real SerialPort
// opens slavePath() as its device file, the test reads what arrived from the master.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const char* name = ::ptsname(master_);
        if (!name)
            return;
        const QByteArray path(name);
        slavePath_ = QString::fromLocal8Bit(path);
        // Held open so the pair is not hung up when the port under test closes its side.
        keepOpen_ = ::open(path.constData(), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal()
    {
        if (keepOpen_ >= 0)
            ::close(keepOpen_);
        if (master_ >= 0)
            ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0 && keepOpen_ >= 0 && !slavePath_.isEmpty(); }
    QString slavePath() const { return slavePath_; }

    // Reads from the master until `count` bytes arrived or nothing more comes
    // within the bound (a bound against hanging, not a measured time).
    QByteArray read(int count, int boundMs = 10000) const
    {
        QByteArray bytes;
        while (bytes.size() < count) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, boundMs) <= 0 || !(fd.revents & POLLIN))
                break;
            char buffer[512];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, int(got));
        }
        return bytes;
    }

private:
    int master_ = -1;
    int keepOpen_ = -1;
    QString slavePath_;
};

}  // namespace zq
