/*
 * Holds the current Clock, the system one unless a test installs another.
 */
#include "shell/clock.h"

namespace zq {

namespace {
Clock systemClock;
Clock* current = &systemClock;
}  // namespace

Clock& Clock::instance()
{
    return *current;
}

void Clock::setInstance(Clock* clock)
{
    current = clock ? clock : &systemClock;
}

}  // namespace zq
