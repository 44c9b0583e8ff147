/*
 * Runs a thread that pings a host after each wait of up to PROBE_PERIOD_MS and sends a wake packet
 * on request. Callers set the host and MAC under m_mutex and raise request bits, which end the
 * thread's wait early. A change in the ping result sets a flag that TakeChange reads and clears.
 * Setting the host starts the thread; Stop, which also runs on destruction, raises the stop bit,
 * signals the cancel handle and joins.
 */
#include "CWolButtonWorker.h"

#include "IcmpProbe.h"
#include "MagicPacket.h"
#include "basalt.h"

#include <chrono>
#include <utility>

namespace {

constexpr const char* kAnyAddress = "0.0.0.0";

}  // namespace

CWolButtonWorker::CWolButtonWorker(CAddressLookup::Resolve resolve) : m_resolve(std::move(resolve))
{
    if (m_cancel.Fd() < 0)
        TRACE("WolButton: no stop signal for the worker's probes; stopping waits for a probe to end\n");
}

CWolButtonWorker::~CWolButtonWorker() { Stop(); }

void CWolButtonWorker::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Start while running does nothing; Stop moves the thread out, so Start works again
    // afterwards.
    if (m_thread.joinable())
        return;
    m_requests &= uint8_t(~REQUEST_STOP);
    // Clears the last Stop's signal, so new probes are not cut short.
    m_cancel.Reset();
    m_running.store(true);
    m_thread = std::thread(&CWolButtonWorker::Run, this);
}

void CWolButtonWorker::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_requests |= REQUEST_STOP;
        // Moved out under the lock so a concurrent Stop returns early; the join stays outside
        // because Run needs the mutex to take the stop bit.
        thread = std::move(m_thread);
    }
    m_requested.notify_all();
    m_cancel.Set();
    thread.join();
}

bool CWolButtonWorker::IsRunning() const { return m_running.load(); }

void CWolButtonWorker::Raise(uint8_t request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests |= request;
    }
    m_requested.notify_all();
}

void CWolButtonWorker::SetHost(const std::string& host)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_host = host;
    }
    Raise(REQUEST_ADDRESS);
    // The address bit only ends the wait, so the new host is probed at once.
    Start();
}

std::string CWolButtonWorker::Host() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_host;
}

void CWolButtonWorker::SetMac(const std::string& mac)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mac = mac;
}

std::string CWolButtonWorker::Mac() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mac;
}

void CWolButtonWorker::RequestWake() { Raise(REQUEST_WAKE); }

// Reads and clears in one step, so each change is reported once.
bool CWolButtonWorker::TakeChange() { return m_changed.exchange(false); }

void CWolButtonWorker::Pause()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_requested.wait_for(lock, std::chrono::milliseconds(PROBE_PERIOD_MS), [this] { return m_requests != 0; });
}

void CWolButtonWorker::Run()
{
    for (;;) {
        Pause();
        // Requests first: a wake does not wait for a probe of a host that does not answer.
        if (!HandleRequests())
            break;
        const std::string host = Host();
        if (host.empty())
            continue;
        const int result = Ping(host.c_str(), m_cancel.Fd(), m_resolve);
        // The first probe compares against m_lastResult's starting value.
        if (result != m_lastResult.exchange(result))
            m_changed.store(true);
    }
    m_running.store(false);
}

bool CWolButtonWorker::HandleRequests()
{
    uint8_t requests = 0;
    std::string mac;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        requests = std::exchange(m_requests, uint8_t(0));
        mac = m_mac;
    }
    // A wake without a MAC is dropped, and its bit is cleared anyway.
    if ((requests & REQUEST_WAKE) && !mac.empty())
        SendMagicPacket(kAnyAddress, kAnyAddress, mac.c_str());
    return !(requests & REQUEST_STOP);
}
