#include "PlatformTrace.h"

#include <atomic>

namespace {

// Constant-initialized, so a trace installed while other libraries load is never lost.
std::atomic<PLATFORMTRACE> g_trace{nullptr};

}  // namespace

void a_SetPlatformTrace(PLATFORMTRACE trace)
{
    g_trace.store(trace, std::memory_order_release);
}

void PlatformTrace(const char* format, ...)
{
    PLATFORMTRACE trace = g_trace.load(std::memory_order_acquire);
    if (!trace)
        return;
    va_list args;
    va_start(args, format);
    trace(format, args);
    va_end(args);
}
