#pragma once
// The connection of a pin controller to its serial-to-Ethernet module: a worker thread keeps a
// TCP connection to the module's pin-manager port, sends one command at a time as the control
// requests it and keeps the module's last pin report. The control raises request bits and takes
// the change bits the worker raises; neither waits for the other. Every wait of the worker (name
// lookup, connect, send, receive, pause) also ends on a raised request, so a stop never waits for
// the module or the resolver. The waits run on the framework's tick count.

#include "CAddressLookup.h"
#include "CDeviceWorker.h"
#include "UniqueFd.h"
#include "network/XPORTCOMMAND.h"
#include "network/XPORTREPLY.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CXPortWorker {
public:
    static constexpr uint16_t kPort = 30704;
    static constexpr uint32_t kPinMask = 7;

    // Request bits, raised by the control and cleared by the worker; RequestStop asks the worker
    // to end without waiting for it.
    enum Request : uint8_t { RequestReconnect = 1, RequestSet = 2, RequestGet = 4, RequestStop = 8 };
    // Change bits, raised by the worker and taken by the control.
    enum Change : uint8_t { ChangeLink = 1, ChangePins = 2 };

    // The waits between connect attempts, for data, for room to send and after a connect, in
    // ticks. A module that takes no byte of a command for kSendWaitMs is dropped (a length of its
    // own, so that the wait's observer tells it from the others).
    static constexpr uint32_t kRetryPauseMs = 1000;
    static constexpr uint32_t kDataWaitMs = 1000;
    static constexpr uint32_t kSendWaitMs = 2000;
    static constexpr uint32_t kAfterConnectMs = 500;
    // Silent data waits after which the connection is dropped.
    static constexpr int kSilentWaits = 16;

    // `resolve` looks host names up (on a thread of the lookup's own).
    explicit CXPortWorker(uint16_t port = kPort, CAddressLookup::Resolve resolve = CAddressLookup::SystemResolve);
    ~CXPortWorker();
    CXPortWorker(const CXPortWorker&) = delete;
    CXPortWorker& operator=(const CXPortWorker&) = delete;

    // Starts the worker for `host`, after ending one that is still there.
    void Start(const std::string& host);
    // Ends the worker and waits for it; nothing when none runs.
    void Stop();
    // True from Start until the worker ends or is asked to.
    bool Running() const;

    void SetHost(const std::string& host);
    std::string Host() const;
    // The set command for these pin states, sent when RequestSet is raised.
    void PrepareSet(uint32_t states);
    void Raise(Request request);
    // The change bits raised since the last call; they are cleared.
    uint8_t TakeChanges() { return m_changes.exchange(0); }
    XPORTREPLY LastReply() const;
    bool Connected() const { return m_connected.load(); }

    // The worker thread; set its observers before Start.
    CDeviceWorker& Thread() { return m_worker; }

private:
    void Run();
    void ReceiveOrCountSilence();
    void TakeBlock(const uint8_t* data, size_t size);
    void ConnectOrPause();
    // False when the worker is to stop.
    bool HandleRequests();
    bool SendCommand(const XPORTCOMMAND& command);
    // Waits up to kSendWaitMs for room to send; false on a stop, a new host or the time-out.
    bool WaitForRoom();
    // Connects to the host's first IPv4 address; no socket when that fails.
    UniqueFd ConnectXPort(const std::string& host);
    // Waits until `fd` has one of `events`; false when a stop or a new host breaks the wait off.
    bool WaitUnlessBrokenOff(int fd, short events);
    // Both waits: up to `ms` (kForever: without bound) for one of `events` on `fd`, waiting on
    // after a wake that breaks nothing off. The last wait's result, Woken when broken off.
    CDeviceWorker::Result WaitOn(int fd, short events, uint32_t ms);
    bool BrokenOff() const { return m_worker.StopRequested() || Requested(RequestReconnect); }
    void Drop();
    void RaiseChange(Change change) { m_changes.fetch_or(change); }
    bool Requested(Request request) const { return m_requests.load() & request; }
    void Clear(Request request) { m_requests.fetch_and(uint8_t(~request)); }

    const uint16_t m_port;
    const CAddressLookup::Resolve m_resolve;
    std::atomic<uint8_t> m_requests{0};
    std::atomic<uint8_t> m_changes{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_connected{false};
    mutable std::mutex m_mutex;  // guards the host, the set command and the last reply
    std::string m_host;
    XPORTCOMMAND m_setCommand;
    XPORTREPLY m_lastReply;
    // The worker thread's own.
    UniqueFd m_socket;
    bool m_pending = false;
    int m_silent = 0;
    uint32_t m_slotStart = 0;
    CDeviceWorker m_worker;  // last: it goes first, so the thread never outlives the state above
};
