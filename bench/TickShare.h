#pragma once
// The calling (user-interface) thread's share of a core while a timer runs `tick` every
// `periodMs` for `runMs`, and the wall time it ran.

#include "BenchSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

struct TickShare {
    double cpuPercent = 0;
    double wallMs = 0;
};

inline TickShare RunTicks(const std::function<void()>& tick, int periodMs, int runMs)
{
    using Clock = std::chrono::steady_clock;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, tick);
    QEventLoop loop;
    QTimer::singleShot(runMs, &loop, &QEventLoop::quit);
    const double cpuStart = ThreadCpuMs();
    const auto wallStart = Clock::now();
    timer.start(periodMs);
    loop.exec();
    timer.stop();
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();
    return {100 * (ThreadCpuMs() - cpuStart) / wallMs, wallMs};
}
