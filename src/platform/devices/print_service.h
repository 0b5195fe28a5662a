#pragma once
// Talking to the print service (CUPS). A service that takes the connection and then
// never answers keeps the CUPS library waiting a minute per request, so every call to
// it runs on a worker thread and the caller waits a few seconds at most. Meanwhile
// the installed waiter runs: the window layer shows its modal work box and keeps the
// windows painting; without one the caller simply blocks for the bounded wait.
//
// A call that was given up on keeps running on its own until the library gives up
// too; it owns everything it uses and reaches nothing of the caller's, so it can end
// at any later time. It sees the flag `abandoned` and stops before its next step (a
// raw job it had begun is cancelled rather than printed minutes later).
#include "devices/device_error.h"

#include <QString>
#include <atomic>
#include <functional>

namespace zq {

// The print service did not answer within the bounded wait.
class PrintServiceSilent : public DeviceError {
public:
    PrintServiceSilent();
};

// What the operator is told then.
QString PrintServiceSilentMessage();

// Runs `call` on a worker thread with the calling thread's print service settings
// (server, encryption) and returns once it ended; what it threw is thrown here.
// Throws PrintServiceSilent when it has not ended within the bounded wait.
// `call` must not touch widgets or anything the caller owns.
void CallPrintService(std::function<void(const std::atomic<bool>& abandoned)> call);

// Waits until `ended()` or `boundMs` passed, whichever is first (called on the thread
// that asked the service; the worker never calls it).
using PrintServiceWaiter = std::function<void(const std::function<bool()>& ended, int boundMs)>;
// Installs the waiter for the whole process; an empty function restores the plain
// blocking wait.
void SetPrintServiceWaiter(PrintServiceWaiter waiter);

// The bounded wait in milliseconds (5 s). Tests shorten it; returns the one before.
int PrintServiceWaitMs();
int SetPrintServiceWaitMs(int ms);

// The name of a CUPS queue ("" is the default printer) as the service knows it.
// Throws DeviceError that tells a missing queue (or no default printer) apart from a
// service that cannot be reached. Call it inside CallPrintService.
QByteArray FindPrintQueue(const QString& queue);

}  // namespace zq
