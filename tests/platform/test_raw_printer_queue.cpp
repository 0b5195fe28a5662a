// A receipt printer set to a print queue that is not there: the message says in
// Chinese that the queue does not exist and names it, and a print service that does
// not answer at all is told apart from it. The print service is a local stand-in
// that answers every question as a service without that queue does.
#include "devices/device_error.h"
#include "devices/raw_printer.h"

#include "support/fake_gateway.h"

#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace zq {
namespace {

// An IPP reply "client-error-not-found" with the two attributes every reply carries.
QByteArray notFoundReply()
{
    QByteArray ipp("\x02\x00\x04\x06\x00\x00\x00\x01\x01", 9);  // version 2.0, status, request id, group
    const auto attribute = [&ipp](char tag, const QByteArray& name, const QByteArray& value) {
        ipp += tag;
        ipp += char(name.size() >> 8);
        ipp += char(name.size() & 0xff);
        ipp += name;
        ipp += char(value.size() >> 8);
        ipp += char(value.size() & 0xff);
        ipp += value;
    };
    attribute('\x47', "attributes-charset", "utf-8");
    attribute('\x48', "attributes-natural-language", "zh-cn");
    ipp += '\x03';
    return ipp;
}

// The print service the library talks to, for the lifetime of the object.
class UsePrintService {
public:
    explicit UsePrintService(const QByteArray& server) { cupsSetServer(server.constData()); }
    ~UsePrintService() { cupsSetServer(nullptr); }
};

void expectRefusal(const char* target, const QStringList& said, const QStringList& unsaid)
{
    try {
        RawPrinter().writeToTarget(QStringLiteral("小票打印机"), QString::fromUtf8(target), QByteArray("receipt\n"));
        ADD_FAILURE() << "printed to " << target;
    } catch (const DeviceError& e) {
        for (const QString& text : said)
            EXPECT_TRUE(e.message().contains(text)) << e.message().toStdString() << " / " << text.toStdString();
        for (const QString& text : unsaid)
            EXPECT_FALSE(e.message().contains(text)) << e.message().toStdString();
    }
}

TEST(RawPrinterQueue, AQueueTheServiceDoesNotHaveIsNamedAsMissing)
{
    test::FakeGateway service;
    for (int i = 0; i < 20; ++i)
        service.reply(test::GatewayReply{200, notFoundReply(), {{"Content-Type", "application/ipp"}}, false, false});
    UsePrintService use("127.0.0.1:" + QByteArray::number(service.port()));
    expectRefusal("cups:NOQUEUE", {QStringLiteral("打印机队列“NOQUEUE”不存在")},
                  {QStringLiteral("No such file"), QStringLiteral("打印服务")});
    EXPECT_FALSE(service.requests().isEmpty()) << "the service was never asked";
}

TEST(RawPrinterQueue, APrintServiceThatDoesNotAnswerIsSaidSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QByteArray& server :
         {(dir.path() + QStringLiteral("/no-cups.sock")).toUtf8(),
          "127.0.0.1:" + QByteArray::number(test::FakeGateway::closedPort())}) {
        SCOPED_TRACE(server.constData());
        UsePrintService use(server);
        expectRefusal("cups:NOQUEUE", {QStringLiteral("打印服务"), QStringLiteral("“NOQUEUE”")},
                      {QStringLiteral("No such file"), QStringLiteral("不存在")});
    }
}

}  // namespace
}  // namespace zq
