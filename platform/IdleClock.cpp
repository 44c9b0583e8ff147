/*
 * Undriven clock: monotonic milliseconds, nanoseconds truncated, untouched by wall-clock changes.
 */
#include "IdleClock.h"

#include <ctime>

bool IdleClockIsDriven()
{
    return false;
}

int64_t IdleClockMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
