/*
 * Sends form posts over HTTP through libcurl, using a fresh easy handle per call, and maps each
 * failure to an HttpError kind with an operator message. HttpClient::instance returns the client
 * stored in an atomic pointer, or a lazily built CurlHttpClient when none is set. libcurl's global
 * initialisation runs once, before the first handle is made. The reply body is collected by a
 * write callback into a QByteArray, and only a status below 300 is returned.
 */
#include "http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace zq {

HttpError::HttpError(Kind kind, const QString& message, int status)
    : std::runtime_error(message.toStdString()), kind_(kind), status_(status)
{
}

namespace {
QByteArray encode(const QString& text)
{
    // '~' is forced into percent encoding and a blank is left alone, then turned into '+': "a b~"
    // becomes "a+b%7E".
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral("* "), QByteArrayLiteral("~")).replace(' ', '+');
}
}  // namespace

QByteArray EncodeForm(const QList<FormField>& fields)
{
    QByteArray body;
    // Fields keep their order; an empty list gives an empty body.
    for (const FormField& f : fields) {
        if (!body.isEmpty())
            body += '&';
        // '*' '-' '.' '_' and letters and digits stay; a blank becomes '+'.
        body += encode(f.name);
        body += '=';
        body += encode(f.value);
    }
    return body;
}

namespace {

// Null means the default libcurl client.
std::atomic<HttpClient*> g_client{nullptr};

CurlHttpClient& defaultClient()
{
    static CurlHttpClient client;
    return client;
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    // Returning fewer bytes than offered would make libcurl abort the transfer, so every byte is
    // taken.
    return size * count;
}

void globalInit()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe, so it is guarded to run once before any handle.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyHandle {
    // curl_easy_init can return null; postForm checks for that before any option is set.
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

}  // namespace

HttpClient& HttpClient::instance()
{
    HttpClient* client = g_client.load();
    return client ? *client : defaultClient();
}

void HttpClient::setInstance(HttpClient* client)
{
    g_client.store(client);
}

QByteArray CurlHttpClient::postForm(const QString& url, const QList<FormField>& fields)
{
    globalInit();
    EasyHandle h;
    if (!h.curl)
        throw HttpError(HttpError::Other, QStringLiteral("无法初始化网络连接！"));
    const QByteArray urlBytes = url.toUtf8();
    // body and urlBytes must stay alive until curl_easy_perform returns, because
    // CURLOPT_POSTFIELDS keeps a pointer to the data rather than a copy.
    const QByteArray body = EncodeForm(fields);
    QByteArray reply;
    // Zeroed so that an empty first byte after a failure means libcurl gave no detail, and
    // curl_easy_strerror is used instead.
    char errorText[CURL_ERROR_SIZE] = {};

    for (const char* header : {
             "Connection: Keep-Alive",
             "Content-Type: application/x-www-form-urlencoded",
             "Accept: image/gif, image/x-xbitmap, image/jpeg, image peg, application/x-shockwave-flash, "
             "application nd.ms-excel, application/msword, */*",
             "Accept-Language: zh-cn",
             "Cache-Control: no-cache",
             "Expect:",  // no "100-continue" round trip: the gateway never asked for it
         })
        h.headers = curl_slist_append(h.headers, header);

    curl_easy_setopt(h.curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h.curl, CURLOPT_POST, 1L);
    curl_easy_setopt(h.curl, CURLOPT_POSTFIELDS, body.constData());
    // With an explicit size libcurl does not measure the body with strlen.
    curl_easy_setopt(h.curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(h.curl, CURLOPT_HTTPHEADER, h.headers);
    curl_easy_setopt(h.curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)");
    curl_easy_setopt(h.curl, CURLOPT_REFERER, urlBytes.constData());
    // Set as an encoding, not as a raw header, so that libcurl unzips the reply.
    curl_easy_setopt(h.curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(h.curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h.curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h.curl, CURLOPT_MAXREDIRS, 10L);
    // Each handle's connection is closed after the reply instead of being kept for reuse.
    curl_easy_setopt(h.curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h.curl, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(h.curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
    // Timeouts must not use signals when requests run on worker threads.
    curl_easy_setopt(h.curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h.curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(h.curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(h.curl);
    if (rc != CURLE_OK) {
        const QString detail = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
        // Resolution, connection and URL failures map to Connect, a time-out maps to Timeout, and
        // anything else maps to Other.
        switch (rc) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            throw HttpError(HttpError::Connect, QStringLiteral("无法连接到“%1”：%2").arg(url, detail));
        case CURLE_OPERATION_TIMEDOUT:
            throw HttpError(HttpError::Timeout, QStringLiteral("等待“%1”的回应超时！").arg(url));
        default:
            throw HttpError(HttpError::Other, QStringLiteral("与“%1”通讯失败：%2").arg(url, detail));
        }
    }
    long status = 0;
    // The status stays 0 when no response code is available.
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &status);
    // A redirect still standing after the ones followed (no target given) is no reply either.
    if (status >= 300)
        throw HttpError(HttpError::Status, QStringLiteral("“%1”回应错误：HTTP %2").arg(url).arg(status), int(status));
    return reply;
}

}  // namespace zq
