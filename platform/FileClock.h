#pragma once
// The time that a check of a file's age and a bounded wait for a file read: the wall clock that a
// file's change time is compared with, a steady clock for the wait's bound, and the pause between
// two tries. The system's, unless a test hands its own, whose wall clock it sets and whose pauses
// take no time.

#include "basalt_export.h"

#include <chrono>

class BASALT_EXPORT FileClock {
public:
    FileClock() = default;
    virtual ~FileClock() = default;
    FileClock(const FileClock&) = delete;
    FileClock& operator=(const FileClock&) = delete;

    virtual std::chrono::system_clock::time_point Wall();
    virtual std::chrono::steady_clock::time_point Steady();
    virtual void Pause(std::chrono::milliseconds length);

    static FileClock& System();
};
