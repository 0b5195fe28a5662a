// The device layer: port mapping, raw printing to ports and CUPS, the serial
// line (over a pseudo-terminal) and starting programs without a shell.
#include "devices/device_error.h"
#include "devices/fake_devices.h"
#include "devices/port_mapping.h"
#include "devices/program_starter.h"
#include "devices/raw_printer.h"
#include "devices/serial_port.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace zq::test {

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Returns a marker for an unopenable file, so a missing file never compares equal to an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void createEmpty(const QString& path)
{
    QFile file(path);
    // The printer must find the mapped file already present, since it never creates a port as a
    // plain file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

QByteArray everyByte()
{
    // All 256 byte values in order, so any translated, dropped or added byte shows up in a
    // comparison.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Waits (with a bound against hanging) for a detached program to leave its mark.
bool appears(const QString& path)
{
    // Checks up to 200 times, 50 ms apart: about ten seconds at most.
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
        QThread::msleep(50);
    return QFile::exists(path);
}

// CUPS pointed at a socket that does not exist, so the real printer fails at once.
class NoCupsServer {
public:
    // dir_ is built first, so the socket path lies in a fresh directory where no server listens.
    // The destructor passes nullptr, which makes libcups go back to its default server.
    NoCupsServer() : dir_() { cupsSetServer((dir_.path() + QStringLiteral("/no-cups.sock")).toUtf8().constData()); }
    ~NoCupsServer() { cupsSetServer(nullptr); }

private:
    QTemporaryDir dir_;
};

}  // namespace

TEST(PortMapping, BuiltInDefaults)
{
    // LPTn maps to /dev/usb/lp(n-1) and COMn to /dev/ttyS(n-1), in any letter case; a port number
    // of zero, other names, and a bare prefix have no default.
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"LPT1", "/dev/usb/lp0"}, {"LPT2", "/dev/usb/lp1"}, {"lpt1", "/dev/usb/lp0"},
        {"COM1", "/dev/ttyS0"},   {"COM6", "/dev/ttyS5"},   {"com12", "/dev/ttyS11"},
        {"COM0", ""},             {"PRN", ""},              {"", ""},
        {"COM", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultPortTarget(QString::fromUtf8(c.name)), QString::fromUtf8(c.target)) << c.name;
}

TEST(PortMapping, InstalledMappingWinsAndIsPutBack)
{
    EXPECT_EQ(PortTarget(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
    {
        // An installed map replaces the defaults entirely, and each scope puts back whatever map
        // was active before it.
        ScopedPortMapping outer({{QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB0")}});
        EXPECT_EQ(PortTarget(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
        EXPECT_EQ(PortTarget(QStringLiteral("LPT1")), QString());  // not in the map: not set up
        {
            ScopedPortMapping inner({{QStringLiteral("COM2"), QStringLiteral("/dev/ttyACM0")}});
            EXPECT_EQ(PortTarget(QStringLiteral("COM2")), QStringLiteral("/dev/ttyACM0"));
        }
        EXPECT_EQ(PortTarget(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    }
    EXPECT_EQ(PortTarget(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
}

TEST(PortMapping, CupsTargets)
{
    QString queue;
    // A "cups:" prefix in any case marks a queue target; the rest, possibly empty, is written to
    // the out parameter.
    EXPECT_TRUE(IsCupsTarget(QStringLiteral("cups:Receipt_80"), &queue));
    EXPECT_EQ(queue, QStringLiteral("Receipt_80"));
    EXPECT_TRUE(IsCupsTarget(QStringLiteral("CUPS:"), &queue));
    EXPECT_EQ(queue, QString());
    EXPECT_FALSE(IsCupsTarget(QStringLiteral("/dev/usb/lp0"), &queue));
    EXPECT_FALSE(IsCupsTarget(QStringLiteral("Receipt_80"), &queue));
}

TEST(RawPrinter, WritesEveryByteUnchangedToTheMappedDeviceFile)
{
    QTemporaryDir dir;
    const QString lp0 = dir.filePath(QStringLiteral("lp0"));
    const QString lp1 = dir.filePath(QStringLiteral("lp1"));
    createEmpty(lp0);
    createEmpty(lp1);
    // Both ports map to ordinary files, so the written bytes can be read back.
    ScopedPortMapping mapping({{QStringLiteral("LPT1"), lp0}, {QStringLiteral("LPT2"), lp1}});

    RawPrinter printer;
    printer.writeToPort(QStringLiteral("LPT2"), everyByte());
    EXPECT_EQ(readFile(lp1), everyByte());
    // Only the port named gets bytes; the other file stays empty.
    EXPECT_EQ(readFile(lp0), QByteArray());

    printer.writeToPort(QStringLiteral("LPT1"), QByteArray("\x1B\x70\x07", 3));
    EXPECT_EQ(HexBytes(readFile(lp0)), QStringLiteral("1B 70 07"));
}

TEST(RawPrinter, WritesEveryByteUnchangedToATerminalDevice)
{
    // A terminal line discipline could alter control bytes, so the slave side is the target and
    // the master side reads back what arrived.
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ScopedPortMapping mapping({{QStringLiteral("LPT1"), pty.slavePath()}});
    RawPrinter().writeToPort(QStringLiteral("LPT1"), everyByte());
    EXPECT_EQ(pty.read(256), everyByte());
}

TEST(RawPrinter, PortFailuresAreDeviceErrorsNamingThePort)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("lp9"));
    // Four failure kinds: a missing file, a relative name, a directory, and LPT4, which this map
    // lacks.
    ScopedPortMapping mapping({{QStringLiteral("LPT1"), missing},
                               {QStringLiteral("LPT2"), QStringLiteral("usb-lp1")},
                               {QStringLiteral("LPT3"), dir.path()}});
    RawPrinter printer;
    for (const char* port : {"LPT1", "LPT2", "LPT3", "LPT4"}) {
        try {
            printer.writeToPort(QString::fromUtf8(port), QByteArray("\x1B\x70\x07", 3));
            // Only DeviceError is caught, so any other exception still fails the test.
            ADD_FAILURE() << port << " did not fail";
        } catch (const DeviceError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(port))) << error.message().toStdString();
            // Each message must name the port and contain the fixed word 端口.
            EXPECT_TRUE(error.message().contains(QStringLiteral("端口"))) << error.message().toStdString();
        }
    }
    // A port is never created as a plain file.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(RawPrinter, UnreachableCupsIsADeviceError)
{
    // All three routes reach CUPS, the default printer, a named queue and a port mapped to a cups:
    // target, and each turns the failed connection into a DeviceError.
    NoCupsServer noServer;
    ScopedPortMapping mapping({{QStringLiteral("LPT1"), QStringLiteral("cups:Receipt")}});
    RawPrinter printer;
    EXPECT_THROW(printer.printToDefault(QByteArray("\x1B\x70\x00\x80\x80", 5)), DeviceError);
    EXPECT_THROW(printer.printToQueue(QStringLiteral("Receipt"), QByteArray("x")), DeviceError);
    EXPECT_THROW(printer.writeToPort(QStringLiteral("LPT1"), QByteArray("x")), DeviceError);
}

TEST(RawPrinter, FakeReplacesTheProcessWidePrinterForItsLifetime)
{
    RawPrinter* real = &RawPrinter::instance();
    {
        // The fake installs itself as the process-wide printer and records each job's kind and
        // target. Once failWith is set, calls throw a DeviceError.
        FakeRawPrinter fake;
        EXPECT_EQ(&RawPrinter::instance(), &fake);
        RawPrinter::instance().writeToPort(QStringLiteral("LPT1"), QByteArray("ab"));
        RawPrinter::instance().printToQueue(QStringLiteral("Q"), QByteArray("cd"));
        ASSERT_EQ(fake.jobs.size(), 2u);
        EXPECT_EQ(fake.jobs[0].kind, FakeRawPrinter::Kind::Port);
        EXPECT_EQ(fake.jobs[0].target, QStringLiteral("LPT1"));
        EXPECT_EQ(fake.jobs[1].kind, FakeRawPrinter::Kind::Queue);
        fake.failWith = QStringLiteral("缺纸");
        EXPECT_THROW(RawPrinter::instance().printToDefault(QByteArray("x")), DeviceError);
    }
    EXPECT_EQ(&RawPrinter::instance(), real);
}

TEST(SerialPort, RefusesWhatCannotBeOpened)
{
    QTemporaryDir dir;
    // COM1 points at a missing file and COM2 at a CUPS target, while COM3 is unmapped.
    ScopedPortMapping mapping({{QStringLiteral("COM1"), dir.filePath(QStringLiteral("ttyMissing"))},
                               {QStringLiteral("COM2"), QStringLiteral("cups:Receipt")}});
    SerialPort port;
    EXPECT_FALSE(port.com_init(1, 9600));  // device file missing
    EXPECT_FALSE(port.com_init(2, 9600));  // not a device file
    EXPECT_FALSE(port.com_init(3, 9600));  // not mapped
    EXPECT_FALSE(port.com_init(0, 9600));
    EXPECT_FALSE(port.com_init(-1, 9600));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.com_send(QByteArray("x")));  // nothing open
    // com_rest with nothing open must not fail.
    port.com_rest();                               // harmless
}

TEST(SerialPort, BadBaudRateIsRefused)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ScopedPortMapping mapping({{QStringLiteral("COM1"), pty.slavePath()}});
    SerialPort port;
    // A bad rate is refused even though the device itself opens.
    EXPECT_FALSE(port.com_init(1, 0));
    EXPECT_FALSE(port.com_init(1, -9600));
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialPort, SendsEveryByteRawThroughAPseudoTerminal)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ScopedPortMapping mapping({{QStringLiteral("COM1"), pty.slavePath()}});
    SerialPort port;
    ASSERT_TRUE(port.com_init(1, 9600));
    EXPECT_TRUE(port.isOpen());
    // Carriage returns, line feeds and control bytes must pass untranslated.
    EXPECT_TRUE(port.com_send(everyByte()));
    EXPECT_EQ(pty.read(256), everyByte());
    port.com_rest();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.com_send(QByteArray("late")));
}

TEST(SerialPort, CanBeOpenedAgainAfterEachUse)
{
    // The display opens the line for every amount it shows, the drawer for every pulse.
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ScopedPortMapping mapping({{QStringLiteral("COM2"), pty.slavePath()}});
    SerialPort port;
    // The same object is opened, used and closed repeatedly, and each pass reads back exactly its
    // own text.
    for (const char* text : {"128.50\r", "0.00\r", "-3.00\r"}) {
        ASSERT_TRUE(port.com_init(2, 9600)) << text;
        EXPECT_TRUE(port.com_send(QByteArray(text)));
        EXPECT_EQ(pty.read(int(qstrlen(text))), QByteArray(text));
        port.com_rest();
    }
    // A second init without a rest closes the first use itself.
    ASSERT_TRUE(port.com_init(2, 4800));
    ASSERT_TRUE(port.com_init(2, 19200));
    EXPECT_TRUE(port.com_send(QByteArray("ok")));
    EXPECT_EQ(pty.read(2), QByteArray("ok"));
    port.com_rest();
}

TEST(SerialPort, FakeRecordsCallsInOrderAndIsPutBack)
{
    SerialPort* real = &SerialPort::instance();
    {
        FakeSerialPort fake;
        SerialPort& line = SerialPort::instance();
        EXPECT_EQ(&line, &fake);
        EXPECT_TRUE(line.com_init(3, 9600));
        EXPECT_TRUE(line.com_send(QByteArray("\x1B\x70\x07", 3)));
        line.com_rest();
        EXPECT_FALSE(line.com_send(QByteArray("x")));
        // Calls are logged as text with bytes in hex, and the send after com_rest is logged even
        // though it returns false ("78" is 'x').
        EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("com_init(3,9600)"), QStringLiteral("com_send(1B 70 07)"),
                                           QStringLiteral("com_rest()"), QStringLiteral("com_send(78)")}));
    }
    EXPECT_EQ(&SerialPort::instance(), real);
}

TEST(ProgramStarter, StartsWithoutAShell)
{
    QTemporaryDir dir;
    // A shell would end the command at ";" and leave a file named "opened" instead.
    const QString marked = dir.filePath(QStringLiteral("opened; rm -rf x"));
    // Quoted arguments stay whole; ";" is just a character of the file name.
    EXPECT_TRUE(StartProgram(QStringLiteral("touch \"%1\"").arg(marked)));
    // StartProgram returns once the program is started, so the test waits for the file.
    EXPECT_TRUE(appears(marked));
    // Exactly one file exists, with the whole quoted name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("opened; rm -rf x")});
}

TEST(ProgramStarter, FailsForNothingOrAMissingProgram)
{
    EXPECT_FALSE(StartProgram(QString()));
    EXPECT_FALSE(StartProgram(QStringLiteral("   ")));
    EXPECT_FALSE(StartProgram(QStringLiteral("/nonexistent/drawer-tool --open")));
}

TEST(ProgramStarter, FakeRecordsCommandLines)
{
    // While the fake lives, StartProgram returns its result and records the command line whole,
    // without splitting it.
    FakeProgramStarter fake;
    fake.result = false;
    EXPECT_FALSE(StartProgram(QStringLiteral("drawer-tool --pulse 2")));
    EXPECT_EQ(fake.started, QStringList{QStringLiteral("drawer-tool --pulse 2")});
}

}  // namespace zq::test
