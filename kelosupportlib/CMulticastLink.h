#pragma once
// The building-automation channel of one control: a receive thread with its own socket on the
// kind's UDP port of the multicast group, the time of the last datagram of the kind's accepted
// size, the silence check that decides when to poll, and the sends to the group. Every control
// has its own link, so two controls of one kind on one computer both take every datagram.

#include "CAddressLookup.h"
#include "CDeviceWorker.h"
#include "CPeerGate.h"
#include "UniqueFd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// What tells the channels of the device kinds apart. Each kind words its own trace lines, so a
// log says which channel failed; the link hands every text the same arguments, so a text may use
// them or leave them out: `silence` is null for a kind that traces no silence.
struct MulticastKind {
    uint16_t port;
    size_t acceptedSize;
    uint32_t silenceThreshold;  // ms
    const char* bindFailed;        // the socket error as a long (%ld)
    const char* membershipFailed;  // the socket error as a long (%ld)
    const char* receiveError;      // the socket error as an int (%d)
    const char* received;          // the length (%d) and the sender's dotted address (%s)
    const char* silence;           // the ms since the last receive as a long (%ld)
};

class CMulticastLink {
public:
    static constexpr const char* GROUP = "224.0.0.100";
    static constexpr size_t RECEIVE_LIMIT = 1024;

    // Called on the receive thread with every datagram of the accepted size.
    using StoreStep = std::function<void(const uint8_t* datagram, size_t size)>;
    enum class Silence { NotDue, Heard, Silent };

    // `resolve` looks up the host's own name for the start's diagnostic trace.
    CMulticastLink(const MulticastKind& kind, StoreStep store,
                   CAddressLookup::Resolve resolve = CAddressLookup::SystemResolve);
    ~CMulticastLink();
    CMulticastLink(const CMulticastLink&) = delete;
    CMulticastLink& operator=(const CMulticastLink&) = delete;

    // Starts the receive thread; the link is ready once it has bound and joined the group.
    void Start();
    // Ends the receive thread's wait (for a datagram or for the host name's lookup, so neither a
    // silent group nor a resolver that does not answer holds the stop), waits for the thread and
    // closes the socket. The thread never calls into the user-interface thread, so the wait cannot
    // block on it.
    void Stop();
    // The receive thread; tests watch its waits through it.
    CDeviceWorker& Thread() { return m_worker; }

    bool IsReady() const { return m_ready.load(); }
    // Sends to the group on the kind's port from the receive socket; nothing while not ready.
    // A failed send is traced.
    bool Send(const uint8_t* data, size_t size);
    // Tick of the last datagram of the accepted size, set before the datagram is stored; 0 until
    // one came.
    uint32_t LastReceive() const { return m_lastReceive.load(); }

    // The silence check of a timer tick: NotDue while the threshold has not passed since the last
    // check; otherwise the check runs and tells whether the device was heard within the threshold.
    // Silent is traced with the time since the last receive.
    Silence CheckSilence();

private:
    void ReceiveThread(uint32_t interfaceAddress);
    // Diagnostics only: the host's name, its full name and IPv4 addresses, unless the stop
    // comes first.
    void TraceHostNames();
    int OpenSocket();
    bool Prepare(int fd, uint32_t interfaceAddress);
    void ReceiveLoop(int fd);

    const MulticastKind& m_kind;
    StoreStep m_store;
    const CAddressLookup::Resolve m_resolve;
    // Opened by the receive thread before it is ready, closed by Stop after the thread has ended.
    UniqueFd m_socket;
    std::atomic<bool> m_ready{false};
    std::atomic<uint32_t> m_lastReceive{0};
    uint32_t m_lastCheck = 0;  // user-interface thread only
    uint32_t m_interface = 0;  // network order; the setting read at Start
    CPeerGate m_peers;         // the allowed senders, read when the link is made
    CDeviceWorker m_worker;    // last: it goes first, so the thread never outlives the state above
};
