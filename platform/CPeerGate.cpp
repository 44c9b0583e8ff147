#include "CPeerGate.h"

#include "PlatformTrace.h"

#include <arpa/inet.h>

CPeerGate::CPeerGate(std::string door) : CPeerGate(std::move(door), CAllowedPeers::FromSettings()) {}

CPeerGate::CPeerGate(std::string door, CAllowedPeers rule) : m_door(std::move(door)), m_rule(std::move(rule)) {}

bool CPeerGate::Admit(const sockaddr_in& peer, Clock::time_point now)
{
    return Admit(peer.sin_addr, now);
}

bool CPeerGate::Admit(in_addr peer, Clock::time_point now)
{
    if (m_rule.Admits(peer))
        return true;
    const uint64_t refusals = ++m_refusals;
    if (TakeTraceTurn(peer.s_addr, now)) {
        ++m_traced;
        char dotted[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &peer, dotted, sizeof dotted);
        PlatformTrace("%s: %s is not an allowed peer, refused (%llu refusals in all)\n", m_door.c_str(), dotted,
                      (unsigned long long)refusals);
    }
    return false;
}

// The address's own entry when it has one; else a free entry or one whose minute has passed.
// With every entry taken within the minute the refusal is counted, not traced.
bool CPeerGate::TakeTraceTurn(uint32_t address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Traced* room = nullptr;
    for (Traced& entry : m_table) {
        const bool due = !entry.used || now - entry.at >= TRACE_INTERVAL;
        if (entry.used && entry.address == address) {
            if (!due)
                return false;
            room = &entry;
            break;
        }
        if (due && !room)
            room = &entry;
    }
    if (!room)
        return false;
    *room = {address, now, true};
    return true;
}
