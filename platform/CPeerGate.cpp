/*
 * Checks each peer against the allowed-peers rule and passes refusals to a rate-limited counter
 * that decides whether to trace them.
 */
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
    // Every refusal is counted; a line is traced only when the refusal trace gives this address a
    // turn.
    if (m_refusals.Count(peer.s_addr, now)) {
        // The "?" stays in the trace if inet_ntop fails.
        char dotted[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &peer, dotted, sizeof dotted);
        PlatformTrace("%s: %s is not an allowed peer, refused (%llu refusals in all)\n", m_door.c_str(), dotted,
                      (unsigned long long)m_refusals.Refusals());
    }
    return false;
}
