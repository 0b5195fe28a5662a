#include "gateway_wait.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>

#include <exception>
#include <thread>

namespace zq {

namespace {
// Neither Esc nor the title bar's close button ends the wait: the reply decides.
class WaitBox : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};
}  // namespace

void RunWithWaitBox(QWidget* parent, const std::function<void()>& work)
{
    WaitBox box(QStringLiteral("正在连接短信网关，请稍候…"), QString(), 0, 0, parent);
    box.setObjectName(QStringLiteral("GatewayWaitBox"));
    box.setWindowTitle(QStringLiteral("提示"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setCancelButton(nullptr);
    box.setMinimumDuration(0);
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
