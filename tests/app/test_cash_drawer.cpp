// Opening the cash drawer: every pulse choice on every kind of port, the
// printer-driver pulse, the command branch, and how failures reach the caller.
#include "cash_drawer.h"
#include "data_module.h"
#include "device_settings.h"
#include "devices/fake_devices.h"
#include "support/silent_print_service.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zq::test {

namespace {

// The bytes sent for choice 04. Any command text that is not a pulse choice falls back to them, on
// parallel and serial ports alike.
const char* const choice04 = "1B 70 00 32 C8";
// The one pulse the printer-driver branch sends. The tests below expect it for every command text
// and driver mode, so nothing in the choice reaches that branch.
const char* const driverPulse = "1B 70 00 80 80";

// The pulse lists exactly as the settings window offers them.
const struct {
    // The text as the settings window stores it in DrawerCommand. The tests also pass short forms
    // such as "02", "05" and "07", and CashDrawerPulse("3") gives choice 03.
    const char* text;
    // The expected pulse in HexBytes form: upper-case hex pairs joined by single spaces.
    const char* bytes;
} pulseChoices[] = {
    {"01:chr(27)+'p'+chr(7)", "1B 70 07"},
    {"02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)", "1B 70 00 11 08"},
    {"03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)", "1B 70 00 05 FF"},
    {"04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)", "1B 70 00 32 C8"},
    {"05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", "1B 70 00 3C FF"},
    {"06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)", "1B 70 00 3C F0"},
    {"07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)", "1B 70 00 64 96"},
};

// Texts that are no pulse choice: the drawer still gets choice 04.
const char* const notAChoice[] = {"", "00", "08", "09", "99", "F", "ab", "1x", " 1", "/usr/bin/drawer", "０１"};

// Converts UTF-8 literals. The port names, messages and settings texts in these tests are not
// ASCII.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Sets all four drawer fields of the shared data module together, so no case inherits a baud or
// driver mode from the case before it.
void setDrawer(const char* port, const char* command, const char* baud = "9600", const char* mode = "1")
{
    dm().drawer.DrawerPort = q(port);
    dm().drawer.DrawerCommand = q(command);
    dm().drawer.DrawerBaud = q(baud);
    dm().drawer.DrawerDriverMode = q(mode);
}

// Every device is a fake; what went where is read back from them.
class CashDrawerTest : public ::testing::Test {
protected:
    // The drawer values live in the global data module, so they are reset before and after each
    // test to keep one test's port from leaking into the next.
    void SetUp() override { dm().drawer = DrawerValues(); }
    void TearDown() override { dm().drawer = DrawerValues(); }

    // Empties what all three fakes recorded. Loops call this before each case so traffic() shows
    // only that case's calls.
    void clear()
    {
        printer.jobs.clear();
        serial.calls.clear();
        serial.sent.clear();
        starter.started.clear();
    }

    // Everything that reached any device, in one readable list.
    QStringList traffic() const
    {
        // Lists printer jobs first, then serial calls, then started commands, whatever order they
        // happened in. Expected lists must follow that grouping.
        QStringList out;
        for (const auto& job : printer.jobs) {
            // Maps the fake's job kind to a word: Default is "printer", Queue is "queue", and
            // anything else is "port".
            const char* kind = job.kind == FakeRawPrinter::Kind::Default ? "printer"
                               : job.kind == FakeRawPrinter::Kind::Queue ? "queue"
                                                                         : "port";
            // A Default job has an empty target, which leaves a double space. simplified()
            // collapses it, so the line reads "printer 1B 70 00 80 80".
            out << QStringLiteral("%1 %2 %3").arg(q(kind), job.target, HexBytes(job.data)).simplified();
        }
        out << serial.calls;
        for (const QString& command : starter.started)
            out << QStringLiteral("start ") + command;
        return out;
    }

    // The tests never hand these to OpenCashDrawer; they only read back what was recorded. Their
    // failWith, initResult and result fields set up the failure cases.
    FakeRawPrinter printer;
    FakeSerialPort serial;
    FakeProgramStarter starter;
};

}  // namespace

// 7 choices on 2 parallel and 6 serial ports make 56 cases. A parallel port takes one raw job
// named after the port. A serial port is opened with its number and baud, sent the pulse, then
// released with com_rest.
TEST_F(CashDrawerTest, EveryPulseChoiceOnEveryParallelAndSerialPort)
{
    for (const auto& choice : pulseChoices) {
        for (const char* port : {"LPT1", "LPT2"}) {
            SCOPED_TRACE(std::string(port) + " " + choice.text);
            clear();
            setDrawer(port, choice.text);
            OpenCashDrawer();
            EXPECT_EQ(traffic(), QStringList{QStringLiteral("port %1 %2").arg(q(port), q(choice.bytes))});
        }
        // The baud is 19200 rather than the default 9600, which shows the configured rate reaches
        // com_init unchanged.
        for (int com = 1; com <= 6; ++com) {
            SCOPED_TRACE(std::to_string(com) + " " + choice.text);
            clear();
            dm().drawer.DrawerPort = QStringLiteral("COM%1").arg(com);
            dm().drawer.DrawerBaud = QStringLiteral("19200");
            dm().drawer.DrawerCommand = q(choice.text);
            OpenCashDrawer();
            EXPECT_EQ(traffic(), (QStringList{QStringLiteral("com_init(%1,19200)").arg(com),
                                              QStringLiteral("com_send(%1)").arg(q(choice.bytes)),
                                              QStringLiteral("com_rest()")}));
        }
    }
}

// Each rejected text is tried on LPT2, then on COM2 at 4800, before traffic is compared. Both
// sends therefore appear in one list: the parallel job first, then the three serial calls.
TEST_F(CashDrawerTest, AnyOtherChoiceTextSendsChoice04)
{
    for (const char* text : notAChoice) {
        SCOPED_TRACE(text);
        clear();
        setDrawer("LPT2", text);
        OpenCashDrawer();
        setDrawer("COM2", text, "4800");
        OpenCashDrawer();
        EXPECT_EQ(traffic(), (QStringList{QStringLiteral("port LPT2 ") + q(choice04),
                                          QStringLiteral("com_init(2,4800)"),
                                          QStringLiteral("com_send(") + q(choice04) + QLatin1Char(')'),
                                          QStringLiteral("com_rest()")}));
        // CashDrawerPulse is checked directly as well, so the fallback lives in the text-to-bytes
        // mapping and not only in the port branches.
        EXPECT_EQ(HexBytes(CashDrawerPulse(q(text))), q(choice04));
    }
    // A single digit is a choice of its own.
    EXPECT_EQ(HexBytes(CashDrawerPulse(QStringLiteral("3"))), QStringLiteral("1B 70 00 05 FF"));
}

// 4 driver modes times 4 command texts make 16 cases. Each one must give exactly one
// default-printer job with the fixed pulse, including command texts that would start a program
// elsewhere.
TEST_F(CashDrawerTest, PrinterDriverSendsTheFixedPulseWhateverTheChoice)
{
    for (const char* mode : {"1", "0", "", "F"}) {
        for (const char* command : {"", "02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)", "1.", "/usr/bin/drawer"}) {
            SCOPED_TRACE(std::string(mode) + " / " + command);
            clear();
            setDrawer("打印机驱动", command, "", mode);
            OpenCashDrawer();
            EXPECT_EQ(traffic(), QStringList{QStringLiteral("printer ") + q(driverPulse)});
        }
    }
    clear();
    // The stored port is LPT1 and the mode is "0", yet OpenCashDrawerViaPrinter still goes to the
    // default printer. It ignores the configured port.
    setDrawer("LPT1", "07", "9600", "0");
    OpenCashDrawerViaPrinter();
    EXPECT_EQ(traffic(), QStringList{QStringLiteral("printer ") + q(driverPulse)});
}

// With the fake printer failing, neither entry point throws and no job is recorded. A driver fault
// leaves the drawer shut silently.
TEST_F(CashDrawerTest, PrinterErrorsAreSwallowed)
{
    printer.failWith = QStringLiteral("没有默认打印机，无法打印。");
    setDrawer("打印机驱动", "01");
    EXPECT_NO_THROW(OpenCashDrawer());
    EXPECT_NO_THROW(OpenCashDrawerViaPrinter());
    EXPECT_TRUE(traffic().isEmpty());
}

// A port text that is neither LPT, COM nor the printer driver, including "F" and empty, runs the
// command as a program. No pulse bytes go anywhere.
TEST_F(CashDrawerTest, CommandPortStartsTheCommandAndSendsNoPulse)
{
    const struct {
        const char* port;
        const char* command;
    } cases[] = {
        {"指令", "/opt/drawer/open --pulse 2"},
        {"指令", "1.sh"},       // not a pulse choice here, so never read as one
        {"指令", "../tools/x"},
        {"F", "F"},            // what a reader gets from a settings file without the keys
        {"", "drawer-open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        clear();
        setDrawer(c.port, c.command);
        EXPECT_NO_THROW(OpenCashDrawer());
        EXPECT_EQ(traffic(), QStringList{QStringLiteral("start ") + q(c.command)});
    }
    // A program that does not start is not reported.
    starter.result = false;
    // Even when the program fails to start, it was still asked for once and no error reaches the
    // caller.
    clear();
    setDrawer("指令", "/nonexistent/tool");
    EXPECT_NO_THROW(OpenCashDrawer());
    EXPECT_EQ(starter.started.size(), 1);
}

// When com_init fails, nothing is sent and com_rest is not called. Only the failed open shows in
// the traffic.
TEST_F(CashDrawerTest, SerialPortThatDoesNotOpenSendsNothing)
{
    serial.initResult = false;
    setDrawer("COM3", "02", "9600");
    EXPECT_NO_THROW(OpenCashDrawer());
    EXPECT_EQ(traffic(), QStringList{QStringLiteral("com_init(3,9600)")});
}

// A baud, COM number or command that must be a number but is not gives a DeviceError. Its message
// contains the word for the field at fault, as listed in inMessage.
TEST_F(CashDrawerTest, TextsThatAreNoNumberReachTheCaller)
{
    const struct {
        const char* port;
        const char* baud;
        const char* command;
        const char* inMessage;
    } cases[] = {
        {"COM1", "", "01", "波特率"},
        {"COM1", "F", "01", "波特率"},
        {"COM1", "96OO", "01", "波特率"},
        {"COMx", "9600", "01", "端口"},
        {"COM1", "9600", "1.", "指令"},
        {"LPT1", "9600", "..", "指令"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.baud + " " + c.command);
        // No clear() between cases: every case must throw before touching a device, so the single
        // check after the loop covers all six.
        setDrawer(c.port, c.command, c.baud);
        try {
            OpenCashDrawer();
            ADD_FAILURE() << "no error";
        } catch (const DeviceError& error) {
            EXPECT_TRUE(error.message().contains(q(c.inMessage))) << error.message().toStdString();
        }
    }
    EXPECT_TRUE(traffic().isEmpty());
}

// Unlike the printer-driver branch, a failure to open a parallel port propagates to the caller.
TEST_F(CashDrawerTest, ParallelPortThatCannotBeOpenedReachesTheCaller)
{
    printer.failWith = QStringLiteral("无法打开端口 LPT1（/dev/usb/lp0）");
    setDrawer("LPT1", "02");
    EXPECT_THROW(OpenCashDrawer(), DeviceError);
}

// The real parallel-port and serial branches, with the ports mapped to files
// of a temporary folder and to a pseudo-terminal.
class CashDrawerDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { dm().drawer = DrawerValues(); }
    void TearDown() override { dm().drawer = DrawerValues(); }
    // Holds the device files and is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(CashDrawerDeviceTest, ParallelPortsWriteThePulseToTheirDeviceFiles)
{
    // Both device files are created empty first. ParallelPortThatDoesNotExistThrowsAClearMessage
    // shows that a mapped file that does not exist makes the call throw.
    const QString lp0 = dir.filePath(QStringLiteral("lp0"));
    const QString lp1 = dir.filePath(QStringLiteral("lp1"));
    for (const QString& path : {lp0, lp1}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The mapping is held by this object for the rest of the test, so each LPT port writes to its
    // own file here.
    ScopedPortMapping mapping({{QStringLiteral("LPT1"), lp0}, {QStringLiteral("LPT2"), lp1}});
    auto contents = [](const QString& path) {
        QFile file(path);
        // "<missing>" keeps an absent file apart from an empty one. The lp0 check below expects an
        // empty string, meaning the file exists but was not written.
        return file.open(QIODevice::ReadOnly) ? HexBytes(file.readAll()) : QStringLiteral("<missing>");
    };

    // An empty command falls back to choice 04, which is written only to LPT2's file.
    setDrawer("LPT2", "");
    OpenCashDrawer();
    EXPECT_EQ(contents(lp1), q(choice04));
    EXPECT_EQ(contents(lp0), QString());

    setDrawer("LPT1", "06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)");
    OpenCashDrawer();
    EXPECT_EQ(contents(lp0), QStringLiteral("1B 70 00 3C F0"));
}

TEST_F(CashDrawerDeviceTest, ParallelPortThatDoesNotExistThrowsAClearMessage)
{
    // LPT1 points at a file that was never created. The message must start with the port name so
    // the user can tell which port failed.
    ScopedPortMapping mapping({{QStringLiteral("LPT1"), dir.filePath(QStringLiteral("lp0"))}});
    setDrawer("LPT1", "01");
    try {
        OpenCashDrawer();
        ADD_FAILURE() << "no error";
    } catch (const DeviceError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法打开端口 LPT1"))) << error.message().toStdString();
    }
    // A port with no entry in this scope also throws.
    setDrawer("LPT2", "01");  // not mapped at all
    EXPECT_THROW(OpenCashDrawer(), DeviceError);
}

// SilentPrintService stands up a print service that does not answer. The call has to return with
// PrintServiceSilentMessage() as its error instead of waiting.
TEST_F(CashDrawerDeviceTest, ADrawerBehindAHungPrintServiceComesBackAndSaysSo)
{
    SilentPrintService service;
    ASSERT_TRUE(service.ok());
    // A cups: target, the same form the settings file uses for LPT1 in
    // PortsAreMappedFromTheSettingsFile.
    ScopedPortMapping mapping({{QStringLiteral("LPT1"), QStringLiteral("cups:RAWREC")}});
    setDrawer("LPT1", "01");
    try {
        OpenCashDrawer();
        ADD_FAILURE() << "no error";
    } catch (const DeviceError& error) {
        EXPECT_EQ(error.message(), PrintServiceSilentMessage());
    }
    // Through the printer driver the drawer stays shut without a word, as for any printer fault.
    setDrawer("打印机驱动", "01");
    EXPECT_NO_THROW(OpenCashDrawer());
}

TEST_F(CashDrawerDeviceTest, SerialPulseArrivesOnAPseudoTerminal)
{
    // The pseudo-terminal's slave side plays the serial port; the test reads the pulse back from
    // the master side.
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    ScopedPortMapping mapping({{QStringLiteral("COM1"), pty.slavePath()}});
    setDrawer("COM1", "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", "9600");
    OpenCashDrawer();
    // Five bytes are read, the length of the choice 05 pulse.
    EXPECT_EQ(HexBytes(pty.read(5)), QStringLiteral("1B 70 00 3C FF"));
    // The shared serial port must be closed after each pulse, so the next use can open it again.
    EXPECT_FALSE(SerialPort::instance().isOpen());  // released after the pulse

    // A serial port that cannot be opened leaves the drawer shut without a report.
    setDrawer("COM2", "05", "9600");
    EXPECT_NO_THROW(OpenCashDrawer());
}

// OpenCashDrawerFromSettings loads the [XSD] keys into the drawer fields before opening. Here
// TCQX1 is the port, tcqx2 the baud, tcqx3 the command and tcqxfs the mode, giving COM3 at 9600
// with choice 02.
TEST_F(CashDrawerTest, CallersOpenTheDrawerWithTheSavedValues)
{
    TempProgramDir home;
    home.write(QStringLiteral("Default.ini"),
               "[XSD]\nTCQX1=COM3\ntcqx2=9600\ntcqx3=02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)\ntcqxfs=1\n");
    OpenCashDrawerFromSettings();
    EXPECT_EQ(traffic(), (QStringList{QStringLiteral("com_init(3,9600)"), QStringLiteral("com_send(1B 70 00 11 08)"),
                                      QStringLiteral("com_rest()")}));

    // Keys the settings window never saved read as "F": no port, and "F" is no program either.
    clear();
    // An empty settings file leaves all four fields "F". An "F" port takes the command branch,
    // which tries to start "F"; starter.result is false so that attempt fails without an error.
    home.write(QStringLiteral("Default.ini"), "");
    starter.result = false;
    EXPECT_NO_THROW(OpenCashDrawerFromSettings());
    EXPECT_EQ(dm().drawer.DrawerPort, QStringLiteral("F"));
    EXPECT_EQ(dm().drawer.DrawerBaud, QStringLiteral("F"));
    EXPECT_EQ(dm().drawer.DrawerCommand, QStringLiteral("F"));
    EXPECT_EQ(dm().drawer.DrawerDriverMode, QStringLiteral("F"));
    EXPECT_EQ(traffic(), QStringList{QStringLiteral("start F")});
}

// DevicePortTarget matches port names without case and trims values, so "lpt2= /dev/usb/lp3 "
// gives "/dev/usb/lp3". A COM port not listed maps to /dev/ttyS one lower, e.g. COM9 to
// /dev/ttyS8. PRN maps to empty.
TEST(DeviceSettings, PortsAreMappedFromTheSettingsFile)
{
    TempProgramDir home;
    home.write(QStringLiteral("Default.ini"),
               "[devices]\nCOM3=/dev/ttyUSB0\nLPT1=cups:Receipt_80\nlpt2= /dev/usb/lp3 \n");
    const struct {
        const char* port;
        const char* target;
    } cases[] = {
        {"COM3", "/dev/ttyUSB0"}, {"com3", "/dev/ttyUSB0"}, {"COM1", "/dev/ttyS0"},  {"COM6", "/dev/ttyS5"},
        {"COM9", "/dev/ttyS8"},   {"LPT1", "cups:Receipt_80"}, {"LPT2", "/dev/usb/lp3"}, {"PRN", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevicePortTarget(q(c.port)), q(c.target)) << c.port;

    // After InstallDeviceSettings, PortTarget takes its answers from the settings file in the
    // program folder.
    InstallDeviceSettings();
    EXPECT_EQ(PortTarget(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB0"));
    // Read afresh at every use: a change in the settings applies at once.
    home.write(QStringLiteral("Default.ini"), "[devices]\nCOM3=/dev/ttyACM1\n");
    EXPECT_EQ(PortTarget(QStringLiteral("COM3")), QStringLiteral("/dev/ttyACM1"));
    // Resets the port mapping to empty, so later tests do not resolve ports through this temporary
    // folder's settings.
    SetPortMapping({});
}

}  // namespace zq::test
