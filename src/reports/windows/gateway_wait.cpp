#include "gateway_wait.h"

#include "ui/work_box.h"

#include <QEventLoop>

#include <exception>
#include <thread>

namespace zq {

void RunWithWaitBox(QWidget* parent, const std::function<void()>& work)
{
    // Neither Esc nor the title bar's close button ends the wait: the reply decides.
    ModalWorkBox box(QStringLiteral("正在连接短信网关，请稍候…"), QStringLiteral("GatewayWaitBox"), 0, parent);
    QEventLoop loop;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Delivered once the loop runs, even when the work ends before it starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    box.show();
    loop.exec();
    worker.join();
    box.hide();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace zq
