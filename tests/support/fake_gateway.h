#pragma once
// A web server on 127.0.0.1 for the tests of the HTTP client and the SMS window:
// it records every request (request line, headers, body, decoded form fields) and
// answers with scripted replies in order: a status and body, a redirect, a gzip
// body, or no answer at all (the client's time-out). It serves from its own thread.
#include "net/http_client.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <atomic>
#include <deque>
#include <thread>

namespace zq::test {

struct GatewayRequest {
    QByteArray method;
    QByteArray path;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order sent
    QByteArray body;
    QList<FormField> fields;  // the body decoded as a form

    QByteArray header(const QByteArray& name) const;  // case-blind; empty when absent
    QString field(const QString& name) const;
    QStringList fieldNames() const;
};

struct GatewayReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool gzip = false;   // send the body gzip-compressed (Content-Encoding: gzip)
    bool silent = false; // read the request, never answer
};

class FakeGateway {
public:
    FakeGateway();
    ~FakeGateway();
    FakeGateway(const FakeGateway&) = delete;
    FakeGateway& operator=(const FakeGateway&) = delete;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Replies in order; once they are used up every request gets 200 with an empty body.
    void reply(const GatewayReply& reply);
    void reply(const QByteArray& body) { reply(GatewayReply{200, body, {}, false, false}); }
    void redirect(const QByteArray& location);

    QList<GatewayRequest> requests() const;

    // A local port nobody listens on (a refused connection).
    static quint16 closedPort();

private:
    void serve();
    void handle(int socket);

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    std::deque<GatewayReply> script_;
    QList<GatewayRequest> requests_;
    std::thread thread_;
};

// Decodes an application/x-www-form-urlencoded body.
QList<FormField> DecodeForm(const QByteArray& body);
// The bytes of a gzip file holding `data` (stored, not compressed).
QByteArray GzipStored(const QByteArray& data);

}  // namespace zq::test
