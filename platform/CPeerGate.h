#pragma once
// One door's use of the allowed peers: asked where the door receives (a TCP accept, a datagram),
// before any byte of the peer is read or sent. It counts the peers it refuses and traces at most
// one line per address per minute, from a table of a fixed number of addresses: a flood from
// many addresses neither grows the table nor fills the log (addresses beyond it are counted only).

#include "CAllowedPeers.h"
#include "CRefusalTrace.h"
#include "basalt_export.h"

#include <netinet/in.h>

#include <cstdint>
#include <string>

class BASALT_EXPORT CPeerGate {
public:
    using Clock = CRefusalTrace::Clock;
    static constexpr size_t TRACED_ADDRESSES = CRefusalTrace::TRACED_ADDRESSES;
    static constexpr std::chrono::seconds TRACE_INTERVAL = CRefusalTrace::TRACE_INTERVAL;

    // `door` names the door in the trace; the rule is the settings profile's.
    explicit CPeerGate(std::string door);
    CPeerGate(std::string door, CAllowedPeers rule);
    CPeerGate(const CPeerGate&) = delete;
    CPeerGate& operator=(const CPeerGate&) = delete;

    // True when the peer may come in; otherwise counts it and perhaps traces it. Any thread.
    bool Admit(const sockaddr_in& peer, Clock::time_point now = Clock::now());
    bool Admit(in_addr peer, Clock::time_point now = Clock::now());

    // True when the rule has no list: every peer comes in.
    bool AdmitsEveryone() const { return m_rule.AdmitsEveryone(); }

    uint64_t Refusals() const { return m_refusals.Refusals(); }
    // Refusals that were traced.
    uint64_t TracedRefusals() const { return m_refusals.Traced(); }

private:
    const std::string m_door;
    const CAllowedPeers m_rule;
    CRefusalTrace m_refusals;
};
