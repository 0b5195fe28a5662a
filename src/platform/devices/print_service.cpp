#include "devices/print_service.h"

#include <condition_variable>
#include <cups/cups.h>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace zq {

namespace {

std::atomic<int> waitMs{5000};

std::mutex waiterMutex;
PrintServiceWaiter installedWaiter;

PrintServiceWaiter currentWaiter()
{
    std::lock_guard lock(waiterMutex);
    return installedWaiter;
}

// One call as the caller and its worker share it. The worker holds its own
// reference, so a call given up on may end whenever it ends.
struct CallState {
    std::mutex mutex;
    std::condition_variable endedSignal;
    std::atomic<bool> ended{false};
    std::atomic<bool> abandoned{false};
    std::exception_ptr error;
};

// The print service the calling thread would talk to: the library keeps it per
// thread, and a test or a setting may have chosen one other than the default.
QByteArray callerServer()
{
    const QByteArray server(cupsServer());
    if (server.isEmpty() || server.startsWith('/'))
        return server;  // a local socket has no port
    return server + ':' + QByteArray::number(ippPort());
}

// Whether the print service (CUPS) takes a connection at all.
bool printServiceAnswers()
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

// A queue that could not be found: the service does not have it, or the service
// itself is not there (then no queue is found, whatever its name).
[[noreturn]] void throwQueueNotFound(const QString& queue)
{
    if (!printServiceAnswers()) {
        if (queue.isEmpty())
            throw DeviceError(QStringLiteral("无法连接打印服务（CUPS），没有可用的打印机。请确认打印服务已启动。"));
        throw DeviceError(QStringLiteral("无法连接打印服务（CUPS），打印机“%1”无法使用。请确认打印服务已启动。").arg(queue));
    }
    if (queue.isEmpty())
        throw DeviceError(QStringLiteral("没有默认打印机，无法打印。"));
    throw DeviceError(
        QStringLiteral("打印机队列“%1”不存在，无法打印。请在设置中改为本机已安装的打印机。").arg(queue));
}

}  // namespace

QString PrintServiceSilentMessage()
{
    return QStringLiteral("打印服务（CUPS）%1 秒内没有响应，这次没有打印。已保存、已审核的单据不受影响；"
                          "请检查打印服务和打印机（必要时重启打印服务）后再打印。")
        .arg((PrintServiceWaitMs() + 999) / 1000);
}

PrintServiceSilent::PrintServiceSilent() : DeviceError(PrintServiceSilentMessage()) {}

void CallPrintService(std::function<void(const std::atomic<bool>& abandoned)> call)
{
    auto state = std::make_shared<CallState>();
    const QByteArray server = callerServer();
    const http_encryption_t encryption = cupsEncryption();
    std::thread([state, call = std::move(call), server, encryption] {
        cupsSetServer(server.isEmpty() ? nullptr : server.constData());
        cupsSetEncryption(encryption);
        try {
            call(state->abandoned);
        } catch (...) {
            state->error = std::current_exception();
        }
        {
            std::lock_guard lock(state->mutex);
            state->ended = true;
        }
        state->endedSignal.notify_all();
    }).detach();

    const int bound = PrintServiceWaitMs();
    if (const PrintServiceWaiter waiter = currentWaiter()) {
        waiter([state] { return state->ended.load(); }, bound);
    } else {
        std::unique_lock lock(state->mutex);
        state->endedSignal.wait_for(lock, std::chrono::milliseconds(bound), [&] { return state->ended.load(); });
    }
    std::lock_guard lock(state->mutex);
    if (!state->ended) {
        state->abandoned = true;
        throw PrintServiceSilent();
    }
    if (state->error)
        std::rethrow_exception(state->error);
}

void SetPrintServiceWaiter(PrintServiceWaiter waiter)
{
    std::lock_guard lock(waiterMutex);
    installedWaiter = std::move(waiter);
}

int PrintServiceWaitMs()
{
    return waitMs;
}

int SetPrintServiceWaitMs(int ms)
{
    return waitMs.exchange(ms);
}

QByteArray FindPrintQueue(const QString& queue)
{
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.isEmpty() ? nullptr : queue.toUtf8().constData(), nullptr);
    if (!dest)
        throwQueueNotFound(queue);
    const QByteArray name(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

}  // namespace zq
