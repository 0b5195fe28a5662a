#pragma once
// HTTP form posts to a web service (the SMS gateway), through one replaceable
// service so tests can talk to a loopback server or a fake. Blocking: the caller
// decides where it waits.
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace zq {

// No connection, a time-out, an HTTP error status or a redirect without a target. The message is for the operator.
class HttpError : public std::runtime_error {
public:
    enum Kind { Connect, Timeout, Status, Other };
    HttpError(Kind kind, const QString& message, int status = 0);
    Kind kind() const { return kind_; }
    int status() const { return status_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind kind_;
    int status_;
};

struct FormField {
    QString name;
    QString value;
};

// "name=value" pairs joined by "&", each side percent-encoded from UTF-8 as in
// application/x-www-form-urlencoded (a blank becomes "+").
QByteArray EncodeForm(const QList<FormField>& fields);

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Posts the form and returns the reply body (unzipped). Throws HttpError.
    // May be called from a worker thread.
    virtual QByteArray postForm(const QString& url, const QList<FormField>& fields) = 0;

    static HttpClient& instance();
    // Replaces the service (not owned); nullptr restores the libcurl client.
    static void setInstance(HttpClient* client);
};

// The real client over libcurl: HTTP/1.1, redirects followed, the connection
// closed after each reply, the reply unzipped (gzip, deflate).
class CurlHttpClient : public HttpClient {
public:
    QByteArray postForm(const QString& url, const QList<FormField>& fields) override;
    // How long a request may take before it counts as timed out (600 s by default).
    void setTimeoutMs(long ms) { timeoutMs_ = ms; }
    long timeoutMs() const { return timeoutMs_; }

private:
    long timeoutMs_ = 600000;
};

}  // namespace zq
