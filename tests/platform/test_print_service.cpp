// A print service that takes the connection and never answers: every way of printing
// comes back after the bounded wait and says that the service does not answer (not
// that the queue is missing), the windows go on painting meanwhile, and a call given
// up on ends later without reaching anybody.
#include "devices/fake_devices.h"
#include "devices/print_service.h"
#include "report/report_output.h"
#include "report/report_preview.h"
#include "support/fake_dialogs.h"
#include "support/silent_print_service.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace zq::test {

namespace {

report::ReportDocument onePage()
{
    report::ReportDocument doc;
    doc.pageSize = QSizeF(210, 297);
    doc.pages.append(report::ReportPage());
    doc.title = QStringLiteral("销售单");
    return doc;
}

// The message of what `print` threw; empty when it printed.
QString refusal(const std::function<void()>& print)
{
    try {
        print();
    } catch (const PrintServiceSilent& e) {
        return e.message();
    } catch (const DeviceError& e) {
        return QStringLiteral("DeviceError: ") + e.message();
    }
    return QString();
}

QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace

TEST(PrintService, ACallRunsOffTheCallersThreadWithItsServerAndHandsBackItsEnd)
{
    SilentPrintService service;  // only its address matters here: nothing is asked
    ASSERT_TRUE(service.ok());
    auto seen = std::make_shared<std::pair<std::thread::id, QByteArray>>();
    CallPrintService([seen](const std::atomic<bool>&) {
        *seen = {std::this_thread::get_id(), QByteArray(cupsServer()) + ':' + QByteArray::number(ippPort())};
    });
    EXPECT_NE(seen->first, std::this_thread::get_id());
    EXPECT_EQ(seen->second, service.server());

    EXPECT_EQ(refusal([] { CallPrintService([](const std::atomic<bool>&) { throw DeviceError(QStringLiteral("纸用完了")); }); }),
              QStringLiteral("DeviceError: 纸用完了"));
}

TEST(PrintService, ACallGivenUpOnIsToldSoAndItsLateEndReachesNobody)
{
    const int previous = SetPrintServiceWaitMs(50);
    auto release = std::make_shared<std::promise<void>>();
    auto lateEnd = std::make_shared<std::promise<bool>>();
    std::shared_future<void> released = release->get_future().share();
    const QString said = refusal([&] {
        CallPrintService([released, lateEnd](const std::atomic<bool>& abandoned) {
            released.wait();
            lateEnd->set_value(abandoned.load());
            throw DeviceError(QStringLiteral("late"));  // thrown to nobody
        });
    });
    EXPECT_EQ(said, PrintServiceSilentMessage());
    SetPrintServiceWaitMs(previous);
    std::future<bool> ended = lateEnd->get_future();
    release->set_value();
    EXPECT_TRUE(ended.get()) << "the call did not learn that nobody waits for it";
}

TEST(PrintService, EveryRawPathOnAHungServiceSaysTheServiceDoesNotAnswer)
{
    SilentPrintService service;
    ASSERT_TRUE(service.ok());
    ScopedPortMapping ports({{QStringLiteral("LPT1"), QStringLiteral("cups:RAWREC")}});
    const QString silent = PrintServiceSilentMessage();
    EXPECT_TRUE(silent.contains(QStringLiteral("打印服务"))) << silent.toStdString();
    EXPECT_TRUE(silent.contains(QStringLiteral("没有响应"))) << silent.toStdString();
    RawPrinter printer;
    const QByteArray bytes("receipt\n");
    const struct {
        const char* path;
        std::function<void()> print;
    } cases[] = {
        {"receipt queue", [&] { printer.writeToTarget(QStringLiteral("小票打印机"), QStringLiteral("cups:RAWREC"), bytes); }},
        {"default printer", [&] { printer.printToDefault(bytes); }},
        {"port mapped to a queue", [&] { printer.writeToPort(QStringLiteral("LPT1"), bytes); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString said = refusal(c.print);
        EXPECT_EQ(said, silent);
        EXPECT_FALSE(said.contains(QStringLiteral("不存在"))) << said.toStdString();
    }
}

TEST(PrintService, AReportOnAHungServiceSaysSoInsteadOfWaitingOrOpeningThePrintDialog)
{
    SilentPrintService service;
    ASSERT_TRUE(service.ok());
    FakeDialogs dialogs;
    QString error;
    EXPECT_FALSE(report::QtReportOutput().printDirect(onePage(), nullptr, &error));
    EXPECT_EQ(error, PrintServiceSilentMessage());

    // The preview's print button asks for the printers before it opens the print dialog.
    report::ReportPreview preview(onePage());
    preview.print();
    EXPECT_EQ(dialogs.lastText(), PrintServiceSilentMessage());
    EXPECT_FALSE(preview.sentOut());
}

TEST(PrintService, WhileItWaitsTheWindowsPaintAndTheWorkBoxHoldsTheOperator)
{
    SilentPrintService service(2000);
    ASSERT_TRUE(service.ok());
    QWidget window;
    window.show();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    bool boxShownModal = false;
    // Well inside the wait: the events run, so this fires while the call still waits.
    QTimer::singleShot(1000, [&] {
        QWidget* box = visibleTopLevel(QStringLiteral("PrintServiceWaitBox"));
        boxShownModal = box && box->isModal();
    });
    EXPECT_EQ(refusal([] { RawPrinter().printToQueue(QStringLiteral("RAWREC"), QByteArray("x")); }),
              PrintServiceSilentMessage());
    EXPECT_GT(ticks, 0) << "no event ran while the call waited";
    EXPECT_TRUE(boxShownModal);
    EXPECT_EQ(visibleTopLevel(QStringLiteral("PrintServiceWaitBox")), nullptr) << "the box outlived the wait";
}

}  // namespace zq::test
