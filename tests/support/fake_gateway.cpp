/*
 * Serves HTTP on loopback from one thread, one connection at a time: serve polls the listener,
 * hands each accepted socket to handle and closes it afterwards. handle reads the head and the
 * Content-Length body and parses them into a GatewayRequest. Under mutex_ it records that request
 * and pops the next scripted reply, then writes the reply back, gzip-wrapped if asked, or
 * withholds it. The test thread reaches requests_ and script_ only through that mutex, and stop_
 * is checked after every 20 ms poll.
 */
#include "support/fake_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zq::test {

namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendLe32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

bool sendAll(int socket, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE, and
        // a partial send loops on from where it stopped.
        const ssize_t n = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // An unlisted status still gets a reason phrase: 503 goes out as HTTP/1.1 503 Status.
    default: return "Status";
    }
}

}  // namespace

QByteArray GatewayRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString GatewayRequest::field(const QString& name) const
{
    for (const FormField& f : fields)
        if (f.name == name)
            return f.value;
    return {};
}

QStringList GatewayRequest::fieldNames() const
{
    QStringList names;
    for (const FormField& f : fields)
        names << f.name;
    return names;
}

QList<FormField> DecodeForm(const QByteArray& body)
{
    QList<FormField> fields;
    // Without this check split would yield one empty pair, and so one field with an empty name.
    if (body.isEmpty())
        return fields;
    for (QByteArray pair : body.split('&')) {
        // Plus signs become spaces before percent-decoding, so %2B survives as a literal plus:
        // a=1+2&b=%2B gives a = "1 2" and b = "+". A pair without = gets an empty value.
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return fields;
}

QByteArray GzipStored(const QByteArray& data)
{
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // One final stored deflate block (the bodies here are far below 64 KiB).
    const quint16 len = quint16(data.size());
    // Stored-block header: a first byte marking the final, uncompressed block, then the length low
    // byte first, then its one's complement in the same order.
    out += char(0x01);
    out += char(len & 0xFF);
    out += char(len >> 8);
    out += char(~len & 0xFF);
    out += char((~len >> 8) & 0xFF);
    out += data;
    // The gzip trailer holds the CRC of the uncompressed data, then its size, both least
    // significant byte first.
    appendLe32(out, crc32(data));
    appendLe32(out, quint32(data.size()));
    return out;
}

FakeGateway::FakeGateway()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back into port_.
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    socklen_t size = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeGateway::~FakeGateway()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

QString FakeGateway::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void FakeGateway::reply(const GatewayReply& reply)
{
    QMutexLocker lock(&mutex_);
    script_.push_back(reply);
}

void FakeGateway::redirect(const QByteArray& location)
{
    reply(GatewayReply{302, {}, {{"Location", location}}, false, false});
}

QList<GatewayRequest> FakeGateway::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

quint16 FakeGateway::closedPort()
{
    // Bind a port, then let it go: nothing listens there afterwards.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t size = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &size);
    ::close(s);
    return ntohs(addr.sin_port);
}

void FakeGateway::serve()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms time-out keeps the loop checking stop_ while no client connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0)
            continue;
        handle(socket);
        ::close(socket);
    }
}

void FakeGateway::handle(int socket)
{
    // Read the head, then as many body bytes as Content-Length says.
    QByteArray data;
    qsizetype headEnd = -1;
    qsizetype need = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        // Done once the buffer holds the head, its four-byte blank line and the declared body: a
        // head ending at index 100 with Content-Length 11 needs 115 bytes.
        if (headEnd >= 0 && data.size() >= headEnd + 4 + need)
            break;
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        // A connection that closes or fails before a full request arrives records nothing.
        if (n <= 0)
            return;
        data.append(buffer, n);
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
            need = 0;
            for (const QByteArray& line : data.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    need = line.mid(15).trimmed().toLongLong();
            }
        }
    }
    // After the deadline or stop_, a request with a complete head is still served with whatever
    // body arrived, cut to need bytes below.
    if (headEnd < 0)
        return;

    GatewayRequest request;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    request.version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    request.body = data.mid(headEnd + 4, need);
    request.fields = DecodeForm(request.body);

    GatewayReply reply;
    {
        QMutexLocker lock(&mutex_);
        // The request is recorded in the same locked step in which the reply is taken, so
        // requests() lists it before its reply goes out, silent ones included.
        requests_.append(request);
        // With no script left, reply stays default-built: status 200 with an empty body.
        if (!script_.empty()) {
            reply = script_.front();
            script_.pop_front();
        }
    }
    if (reply.silent) {
        // Hold the connection open without a word until the client gives up.
        while (!stop_) {
            pollfd p{socket, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char buffer[256];
                if (::recv(socket, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
        }
        return;
    }
    const QByteArray body = reply.gzip ? GzipStored(reply.body) : reply.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    head += "Content-Type: text/plain; charset=utf-8\r\n";
    if (reply.gzip)
        head += "Content-Encoding: gzip\r\n";
    for (const auto& [key, value] : reply.headers)
        head += key + ": " + value + "\r\n";
    // Content-Length counts the bytes sent, the compressed ones under gzip, and Connection: close
    // matches serve closing each socket after one reply.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    sendAll(socket, head + body);
}

}  // namespace zq::test
