/*
 * Runs a background thread that alternates between a pause and an ICMP echo probe of the host, and
 * records when the reachable/unreachable answer flips. The user-interface side only sets strings
 * and request bits under m_mutex and wakes the thread. The thread copies those values out under
 * the same lock before it acts on them. SetHost both raises a request and starts the thread, so
 * the first host begins probing without a separate Start call.
 */
#include "network/CWolButtonWorker.h"

#include "network/IcmpProbe.h"
#include "network/MagicPacket.h"
#include "basalt.h"

#include <utility>

namespace {

constexpr const char* kAnyAddress = "0.0.0.0";

}  // namespace

CWolButtonWorker::CWolButtonWorker(CAddressLookup::Resolve resolve)
    : m_resolve(std::move(resolve)), m_worker(a_GetTickCount)
{
}

CWolButtonWorker::~CWolButtonWorker() { Stop(); }

void CWolButtonWorker::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_worker.Running())
        return;
    m_running.store(true);
    m_worker.Start([this] { Run(); });
}

void CWolButtonWorker::Stop() { m_worker.Stop(); }

bool CWolButtonWorker::IsRunning() const { return m_running.load(); }

void CWolButtonWorker::Raise(uint8_t request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests |= request;
    }
    m_worker.Wake();
}
void CWolButtonWorker::SetHost(const std::string& host)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_host = host;
    }
    // REQUEST_ADDRESS has no handler of its own. It only ends the current pause, so HandleRequests
    // clears it and the new host is probed at once rather than up to 500 ms later.
    Raise(REQUEST_ADDRESS);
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

bool CWolButtonWorker::TakeChange() { return m_changed.exchange(false); }

bool CWolButtonWorker::RequestsPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests != 0;
}

void CWolButtonWorker::Pause()
{
    const uint32_t start = m_worker.Ticks();
    // A wake with no request pending goes back to waiting for the time that is left: woken 200 ms
    // in, the next wait is 300 ms. Any result other than Woken, a time-out or a stop, ends the
    // pause.
    for (uint32_t passed = 0; passed < PROBE_PERIOD_MS && !RequestsPending(); passed = m_worker.Ticks() - start) {
        if (m_worker.Pause(PROBE_PERIOD_MS - passed) != CDeviceWorker::Result::Woken)
            return;
    }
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
        const int result = Ping(host.c_str(), m_worker.StopFd(), m_resolve);
        if (m_worker.EndedByStop())
            break;
        // Only a flip sets the flag; equal results in a row leave it as it is for TakeChange.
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
    if ((requests & REQUEST_WAKE) && !mac.empty())
        SendMagicPacket(kAnyAddress, kAnyAddress, mac.c_str());
    return !m_worker.StopRequested();
}
