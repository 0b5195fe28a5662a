#include "devices/raw_printer.h"

#include "devices/device_error.h"
#include "devices/port_mapping.h"
#include "devices/print_service.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zq {

namespace {

RawPrinter realPrinter;
RawPrinter* current = &realPrinter;

QString cupsMessage()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// One raw job: the bytes go to the queue exactly as given. Runs on the print service's
// worker; a job the caller stopped waiting for is not sent (or cancelled once begun),
// so it does not come out minutes later after the operator was told to print again.
void printRawJob(const QString& queueName, const QByteArray& data, const std::atomic<bool>& abandoned)
{
    // The queue is looked up first: the job's own failure for a missing queue is only
    // the library's "No such file or directory".
    const QByteArray queue = FindPrintQueue(queueName);
    if (abandoned)
        return;
    const QString shown = QString::fromUtf8(queue);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), "Zelqua", 0, nullptr);
    if (job <= 0)
        throw DeviceError(QStringLiteral("打印机“%1”无法建立打印任务：%2").arg(shown, cupsMessage()));
    if (abandoned) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, "raw", CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString message = cupsMessage();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw DeviceError(QStringLiteral("打印机“%1”拒绝了打印任务：%2").arg(shown, message));
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size()))
                         == HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) == IPP_STATUS_OK;
    if (!written || !finished)
        throw DeviceError(QStringLiteral("打印机“%1”没有收到全部数据：%2").arg(shown, cupsMessage()));
}

void printRaw(const QString& queue, const QByteArray& data)
{
    CallPrintService([queue, data](const std::atomic<bool>& abandoned) { printRawJob(queue, data, abandoned); });
}

// A printer that is switched off or out of paper stops taking bytes; the bound
// keeps that from freezing the window for ever (the bytes are a few hundred at most).
constexpr int deviceStallMs = 10000;

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void writeDeviceFile(const QString& shown, const QString& path, const QByteArray& data)
{
    // Never O_CREAT: a missing device file means the port is not there.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw DeviceError(QStringLiteral("无法打开%1（%2）：%3").arg(shown, path, systemMessage(errno)));
    // A printer on a serial line (a USB adapter mapped as LPT): the line must
    // pass every byte as it is, not turn line feeds into CR LF.
    if (::isatty(fd)) {
        termios line{};
        if (::tcgetattr(fd, &line) == 0) {
            ::cfmakeraw(&line);
            ::tcsetattr(fd, TCSANOW, &line);
        }
    }
    qsizetype done = 0;
    QString failure;
    while (done < data.size() && failure.isEmpty()) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written > 0) {
            done += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            const int polled = ::poll(&ready, 1, deviceStallMs);
            if (polled == 0)
                failure = QStringLiteral("设备没有响应");
            else if (polled < 0 && errno != EINTR)
                failure = systemMessage(errno);
        } else {
            failure = systemMessage(written < 0 ? errno : EIO);
        }
    }
    ::close(fd);
    if (!failure.isEmpty())
        throw DeviceError(QStringLiteral("写入%1（%2）失败：%3").arg(shown, path, failure));
}

}  // namespace

void RawPrinter::printToDefault(const QByteArray& data)
{
    printRaw(QString(), data);
}

void RawPrinter::printToQueue(const QString& queue, const QByteArray& data)
{
    printRaw(queue, data);
}

void RawPrinter::writeToPort(const QString& portName, const QByteArray& data)
{
    writeToTarget(QStringLiteral("端口 %1").arg(portName), PortTarget(portName), data);
}

void RawPrinter::writeToTarget(const QString& shown, const QString& target, const QByteArray& data)
{
    const QString trimmed = target.trimmed();
    QString queue;
    if (IsCupsTarget(trimmed, &queue)) {
        printToQueue(queue, data);
        return;
    }
    if (trimmed.startsWith(QLatin1Char('/'))) {
        writeToDevice(shown, trimmed, data);
        return;
    }
    if (trimmed.isEmpty())
        throw DeviceError(QStringLiteral("%1 没有设置对应的设备。").arg(shown));
    throw DeviceError(QStringLiteral("%1 的设置“%2”无法识别：应为以“/”开头的设备文件，或“cups:打印机名”。")
                          .arg(shown, trimmed));
}

void RawPrinter::writeToDevice(const QString& shown, const QString& path, const QByteArray& data)
{
    writeDeviceFile(shown, path, data);
}

RawPrinter& RawPrinter::instance()
{
    return *current;
}

void RawPrinter::setInstance(RawPrinter* printer)
{
    current = printer ? printer : &realPrinter;
}

}  // namespace zq
