#pragma once
// The Wake-on-LAN button's worker: every 500 ms it probes the button's host with an ICMP echo
// request and notes when the answer changes; on request it sends the magic packet for the
// button's MAC address. The button (user-interface thread) and the worker share only this
// object's state, under its lock; the worker never touches the button or its window. The period
// runs on the framework's tick count.

#include "CAddressLookup.h"
#include "CDeviceWorker.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CWolButtonWorker {
public:
    // Request bits, set by the button and cleared by the worker.
    enum Request : uint8_t { REQUEST_ADDRESS = 0x01, REQUEST_WAKE = 0x02 };
    static constexpr int PROBE_PERIOD_MS = 500;

    // `resolve` looks the probed host's name up, on a thread of the lookup's own.
    explicit CWolButtonWorker(CAddressLookup::Resolve resolve = CAddressLookup::SystemResolve);
    // Stops the worker and waits for it.
    ~CWolButtonWorker();
    CWolButtonWorker(const CWolButtonWorker&) = delete;
    CWolButtonWorker& operator=(const CWolButtonWorker&) = delete;

    // Starts the thread unless it runs.
    void Start();
    // Asks the thread to stop and waits for it; a probe under way (its name lookup included) is
    // cut short.
    void Stop();
    bool IsRunning() const;

    // The host to probe (name or dotted address; empty: none). Starts the worker when none runs.
    void SetHost(const std::string& host);
    std::string Host() const;
    void SetMac(const std::string& mac);
    std::string Mac() const;
    // Has the worker send the magic packet for the MAC address held then.
    void RequestWake();
    // True once after the probe's answer changed.
    bool TakeChange();
    // The probe's last answer: 1 reachable, 0 not.
    int LastResult() const { return m_lastResult.load(); }
    // The thread; tests watch its waits through it (set observers before the first host).
    CDeviceWorker& Thread() { return m_worker; }

private:
    void Raise(uint8_t request);
    void Run();
    // Serves the pending requests; false when the worker is to stop.
    bool HandleRequests();
    bool RequestsPending() const;
    // Waits the probe period or until a request or the stop comes.
    void Pause();

    mutable std::mutex m_mutex;
    std::string m_host;
    std::string m_mac;
    uint8_t m_requests = 0;
    std::atomic<bool> m_changed{false};
    std::atomic<int> m_lastResult{0};
    std::atomic<bool> m_running{false};
    const CAddressLookup::Resolve m_resolve;
    CDeviceWorker m_worker;  // last: it goes first, so the thread never outlives the state above
};
