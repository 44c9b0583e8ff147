/*
 * Runs one blocking IPv4 name lookup on a detached thread and hands the answer over through a
 * shared State. The thread fills the State and sets its event. The owner polls the event's
 * descriptor or checks Done, then reads Result under the same mutex. Dotted addresses, empty names
 * and a missing event complete at once in the constructor.
 */
#include "CAddressLookup.h"

#include "PlatformTrace.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

struct CAddressLookup::State {
    CStopEvent done;
    mutable std::mutex mutex;
    HostAddresses result;
    bool complete = false;

    void Complete(HostAddresses answer)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            result = std::move(answer);
            // The result is stored with complete under the lock, and the event is set only
            // afterwards, so whoever wakes on the descriptor finds the answer already in place.
            complete = true;
        }
        done.Set();
    }
};

HostAddresses CAddressLookup::SystemResolve(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    HostAddresses answer;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return answer;
    if (found->ai_canonname)
        answer.canonicalName = found->ai_canonname;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        answer.addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
    freeaddrinfo(found);
    return answer;
}

CAddressLookup::CAddressLookup(const std::string& host, const Resolve& resolve) : m_state(std::make_shared<State>())
{
    in_addr dotted{};
    if (m_state->done.Fd() < 0)
        PlatformTrace("no signal for the lookup of %s: it is not made\n", host.c_str());
    if (m_state->done.Fd() < 0 || host.empty() || inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        HostAddresses answer;
        if (m_state->done.Fd() >= 0 && !host.empty())
            answer.addresses.push_back(dotted);
        m_state->Complete(std::move(answer));
        return;
    }
    // The system's resolver is called directly: a function object made in a plug-in runs the
    // plug-in's code, which may be unloaded while a thread still waits for the resolver.
    using Plain = HostAddresses (*)(const std::string&);
    const Plain* plain = resolve.target<Plain>();
    Resolve own = !resolve || (plain && *plain == &SystemResolve) ? Resolve() : resolve;
    try {
        // The thread captures its own reference to the state and its own copy of the host, so
        // after detach it needs nothing from this object.
        std::thread([state = m_state, own = std::move(own), host] {
            state->Complete(own ? own(host) : SystemResolve(host));
        }).detach();
    } catch (const std::system_error& error) {
        PlatformTrace("no thread for the lookup of %s: %s\n", host.c_str(), error.what());
        m_state->Complete({});
    }
}

CAddressLookup::~CAddressLookup() = default;

int CAddressLookup::Fd() const { return m_state->done.Fd(); }

bool CAddressLookup::Done() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->complete;
}

bool CAddressLookup::WaitUnless(int cancel) const
{
    while (!Done()) {
        pollfd waits[2] = {{Fd(), POLLIN, 0}, {cancel, POLLIN, 0}};
        const int ready = poll(waits, cancel >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR)
            return false;
        // The lookup gives up only when cancel is readable or hung up while the answer is not yet
        // signalled. An interrupted poll, or a wake-up from the answer, loops back to Done.
        if (ready > 0 && !(waits[0].revents & POLLIN) && waits[1].revents)
            return false;
    }
    return true;
}

HostAddresses CAddressLookup::Result() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->result;
}
