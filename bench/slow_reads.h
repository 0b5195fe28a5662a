#pragma once
// A stand-in for a shop file on a slower network share: while installed, every read
// of the chosen file by this process is paced to a given speed (the reads of all
// threads share the one link), except on threads that say they are another till.
// It wraps the engine's default file layer and becomes the default itself, so the
// connections opened while it is installed read through it.
#include <QString>

namespace zq::bench {

class SlowReads {
public:
    // Paces the reads of the files whose path ends with `fileName`.
    SlowReads(const QString& fileName, double bytesPerSecond);
    // Restores the engine's own default (connections opened meanwhile keep the wrapper,
    // which then passes their reads through unpaced).
    ~SlowReads();
    SlowReads(const SlowReads&) = delete;
    SlowReads& operator=(const SlowReads&) = delete;

    // The calling thread reads at full speed (the other till, on its own machine).
    static void exemptThisThread();
};

}  // namespace zq::bench
