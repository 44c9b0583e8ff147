/*
 * Holds the signal and its installing thread under one mutex; SignalProgress calls it from that
 * thread, or from any thread while a ProgressWaitedFor lives.
 */
#include "ProgressSignal.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mutex;  // the signal and its thread
std::function<void()> g_signal;
std::thread::id g_thread;
std::atomic<int> g_waitedFor{0};

}  // namespace

void SetProgressSignal(std::function<void()> signal)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_signal = std::move(signal);
    g_thread = std::this_thread::get_id();
}

void SignalProgress()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    // The signal runs with g_mutex held, so calls from two threads never overlap.
    if (g_signal && (std::this_thread::get_id() == g_thread || g_waitedFor > 0))
        g_signal();
}

ProgressWaitedFor::ProgressWaitedFor()
{
    ++g_waitedFor;
}

ProgressWaitedFor::~ProgressWaitedFor()
{
    --g_waitedFor;
}
