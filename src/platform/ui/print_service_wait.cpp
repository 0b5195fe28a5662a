#include "ui/print_service_wait.h"

#include "devices/print_service.h"
#include "ui/work_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <thread>

namespace zq {

namespace {

// A print job normally ends well within this; the box would only flicker.
constexpr int quietMs = 300;
constexpr int pollMs = 15;

// Runs the events until the call ended or `ms` passed. `flags` may hold back the
// operator's keys and clicks: they wait in the queue for the modal box.
void runEventsUntil(const std::function<bool()>& ended, int ms, QEventLoop::ProcessEventsFlags flags)
{
    if (ms <= 0 || ended())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ended())
            loop.quit();
    });
    poll.start(pollMs);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(flags);
}

void waitWithWorkBox(const std::function<bool()>& ended, int boundMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // No windows to keep painting on this thread: a plain bounded wait.
        QElapsedTimer clock;
        clock.start();
        while (!ended() && clock.elapsed() < boundMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    runEventsUntil(ended, qMin(quietMs, boundMs), QEventLoop::ExcludeUserInputEvents);
    if (ended() || clock.elapsed() >= boundMs)
        return;
    ModalWorkBox box(QStringLiteral("正在连接打印服务，请稍候…"), QStringLiteral("PrintServiceWaitBox"), 0,
                     QApplication::activeWindow());
    box.show();
    runEventsUntil(ended, boundMs - int(clock.elapsed()), QEventLoop::AllEvents);
    box.hide();
}

}  // namespace

void InstallPrintServiceWaitBox()
{
    SetPrintServiceWaiter(waitWithWorkBox);
}

}  // namespace zq
