/*
 * The real clocks and a real sleep behind FileClock's virtual calls; System hands out one
 * instance, built on first use and shared afterwards.
 */
#include "FileClock.h"

#include <thread>

std::chrono::system_clock::time_point FileClock::Wall() { return std::chrono::system_clock::now(); }

std::chrono::steady_clock::time_point FileClock::Steady() { return std::chrono::steady_clock::now(); }

void FileClock::Pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }

FileClock& FileClock::System()
{
    static FileClock clock;
    return clock;
}
