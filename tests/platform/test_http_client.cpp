// The HTTP client against a loopback server: what goes on the wire, redirects,
// unzipped replies, and each kind of failure.
#include "net/http_client.h"
#include "support/fake_gateway.h"

#include <gtest/gtest.h>

namespace zq::test {

TEST(HttpClient, FormEncoding)
{
    // Traced: a space becomes "+", the characters "+", "&", "=" and "~" are percent-escaped, é
    // goes out as its UTF-8 bytes %C3%A9, "*" is left as it is, and an empty value still gives
    // "Phone=".
    EXPECT_EQ(EncodeForm({{QStringLiteral("Message"), QStringLiteral("a b+c&d=é~*")}, {QStringLiteral("Phone"), QString()}}),
              QByteArray("Message=a+b%2Bc%26d%3D%C3%A9%7E*&Phone="));
    EXPECT_EQ(EncodeForm({{QStringLiteral("K"), QStringLiteral("短信")}}), QByteArray("K=%E7%9F%AD%E4%BF%A1"));
    // DecodeForm must tell the two apart: "+" was sent as %2B and the space as "+", so the round
    // trip gives back "生日快乐 a+b" unchanged.
    EXPECT_EQ(DecodeForm(EncodeForm({{QStringLiteral("x y"), QStringLiteral("生日快乐 a+b")}}))[0].value,
              QStringLiteral("生日快乐 a+b"));
}

TEST(HttpClient, RequestLineHeadersAndFieldsInOrder)
{
    FakeGateway gateway;
    gateway.reply(QByteArray("State:1"));
    CurlHttpClient client;
    // The request goes to a path under the loopback gateway's base URL, and the test checks that
    // path on the server side.
    const QString url = gateway.baseUrl() + QStringLiteral("/service.asmx/SendMessageStr");
    const QList<FormField> fields = {{QStringLiteral("Id"), QStringLiteral("9472")},
                                     {QStringLiteral("Name"), QStringLiteral("shop")},
                                     {QStringLiteral("Psw"), QStringLiteral("p&w=1")},
                                     {QStringLiteral("Message"), QStringLiteral("生日快乐【Zelqua软件】")},
                                     {QStringLiteral("Phone"), QStringLiteral("13800000001,13800000002")},
                                     {QStringLiteral("Timestamp"), QStringLiteral("0")}};
    EXPECT_EQ(client.postForm(url, fields), QByteArray("State:1"));

    const QList<GatewayRequest> requests = gateway.requests();
    ASSERT_EQ(requests.size(), 1);
    const GatewayRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/service.asmx/SendMessageStr");
    EXPECT_EQ(r.version, "HTTP/1.1");
    // Each header is compared exactly, so any change to these strings in the client, down to
    // spacing or item order within Accept, fails here.
    EXPECT_EQ(r.header("Connection"), "Keep-Alive");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("Accept"), "image/gif, image/x-xbitmap, image/jpeg, image peg, application/x-shockwave-flash, "
                                  "application nd.ms-excel, application/msword, */*");
    EXPECT_EQ(r.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(r.header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    // The Referer header carries the posted URL itself, encoded as UTF-8.
    EXPECT_EQ(r.header("Referer"), url.toUtf8());
    // Field names must arrive in the order of the list passed to postForm, not sorted.
    EXPECT_EQ(r.fieldNames(), (QStringList{"Id", "Name", "Psw", "Message", "Phone", "Timestamp"}));
    for (const FormField& f : fields)
        EXPECT_EQ(r.field(f.name), f.value) << f.name.toStdString();
    // The Chinese message is sent as percent-escaped UTF-8, not in the Chinese code page.
    EXPECT_TRUE(r.body.contains("Message=%E7%94%9F%E6%97%A5")) << r.body.constData();
}

TEST(HttpClient, FollowsRedirectsAndUnzipsReplies)
{
    FakeGateway gateway;
    // The redirect is queued before the reply, so the first request is answered by a redirect to
    // /Moved, and the request sent there gets the body the client must return unzipped.
    gateway.redirect("/service.asmx/Moved");
    gateway.reply(GatewayReply{200, QByteArray("余额,Balance:1234,Sended:56,Totaled:1290"), {}, true, false});
    CurlHttpClient client;
    const QByteArray reply = client.postForm(gateway.baseUrl() + QStringLiteral("/service.asmx/GetBalanceStr"),
                                             {{QStringLiteral("Id"), QStringLiteral("1")}});
    EXPECT_EQ(QString::fromUtf8(reply), QStringLiteral("余额,Balance:1234,Sended:56,Totaled:1290"));
    const QList<GatewayRequest> requests = gateway.requests();
    // Two requests reach the gateway: the original one, then the one the client sends to the
    // Location path.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].path, "/service.asmx/Moved");
}

TEST(HttpClient, FailuresNameTheirKind)
{
    FakeGateway gateway;
    gateway.reply(GatewayReply{500, QByteArray("boom"), {}, false, false});
    // Queued replies are matched to the first three cases in order: the 500 for /a, this one for
    // /b, which must give a Timeout under the 400 ms limit, and the 302 without a Location for /r.
    gateway.reply(GatewayReply{200, {}, {}, false, true});
    gateway.reply(GatewayReply{302, QByteArray("moved"), {}, false, false});  // no Location
    CurlHttpClient client;
    // A short limit keeps the Timeout case quick.
    client.setTimeoutMs(400);
    struct Case {
        QString url;
        HttpError::Kind kind;
        int status;
    };
    const Case cases[] = {
        {gateway.baseUrl() + QStringLiteral("/a"), HttpError::Status, 500},
        {gateway.baseUrl() + QStringLiteral("/b"), HttpError::Timeout, 0},
        {gateway.baseUrl() + QStringLiteral("/r"), HttpError::Status, 302},
        {QStringLiteral("http://127.0.0.1:%1/c").arg(FakeGateway::closedPort()), HttpError::Connect, 0},
        {QStringLiteral("not a url"), HttpError::Connect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        try {
            client.postForm(c.url, {{QStringLiteral("Id"), QStringLiteral("1")}});
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_FALSE(e.message().isEmpty());
            // The status is nonzero only for the Status kind, and then the message must name it,
            // for example "HTTP 500".
            EXPECT_EQ(e.status(), c.status);
            if (c.status != 0) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("HTTP %1").arg(c.status))) << e.what();
            }
        }
    }
}

}  // namespace zq::test
