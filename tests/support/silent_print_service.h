#pragma once
// A print service that has hung: it takes every connection (the system completes
// them in its queue) and never says a word, so the CUPS library waits for a reply.
// The test thread's CUPS library is pointed at it for the object's lifetime, and the
// print service's bounded wait is shortened so a test does not sit through seconds.
// Closing it resets the waiting connections, which ends any call still waiting.
#include "devices/print_service.h"

#include <QByteArray>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zq::test {

class SilentPrintService {
public:
    explicit SilentPrintService(int waitMs = 400) : previousWait_(SetPrintServiceWaitMs(waitMs))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        if (listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
            ::listen(listener_, 64) == 0 && ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
            server_ = "127.0.0.1:" + QByteArray::number(ntohs(addr.sin_port));
        cupsSetServer(server_.isEmpty() ? nullptr : server_.constData());
    }
    ~SilentPrintService()
    {
        cupsSetServer(nullptr);
        if (listener_ >= 0)
            ::close(listener_);
        SetPrintServiceWaitMs(previousWait_);
    }
    SilentPrintService(const SilentPrintService&) = delete;
    SilentPrintService& operator=(const SilentPrintService&) = delete;

    bool ok() const { return !server_.isEmpty(); }
    // "127.0.0.1:<port>"
    QByteArray server() const { return server_; }

private:
    int previousWait_;
    int listener_ = -1;
    QByteArray server_;
};

}  // namespace zq::test
