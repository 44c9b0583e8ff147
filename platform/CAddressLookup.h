#pragma once
// The IPv4 addresses of a host name, looked up on a thread of its own so that whoever waits for
// them can give up at any moment: a resolver that does not answer holds only that thread, never
// the stop of a worker. The thread and the lookup share nothing but the answer's small state,
// which both own, so the thread may end long after the lookup and the object that made it are
// gone; it touches nothing else. A dotted address or an empty name needs no thread.

#include "CStopEvent.h"
#include "basalt_export.h"

#include <netinet/in.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HostAddresses {
    std::string canonicalName;  // as the resolver gave it; may be empty
    std::vector<in_addr> addresses;
};

class BASALT_EXPORT CAddressLookup {
public:
    // A blocking lookup of a name; tests put in one that answers when they let it.
    using Resolve = std::function<HostAddresses(const std::string& host)>;
    // The system's lookup: getaddrinfo for IPv4 stream addresses, with the canonical name.
    static HostAddresses SystemResolve(const std::string& host);

    explicit CAddressLookup(const std::string& host, const Resolve& resolve = SystemResolve);
    // Gives the lookup up; never waits for its thread.
    ~CAddressLookup();
    CAddressLookup(const CAddressLookup&) = delete;
    CAddressLookup& operator=(const CAddressLookup&) = delete;

    // Readable once the answer has come.
    int Fd() const;
    bool Done() const;
    // Waits for the answer until `cancel` (a descriptor; -1: none) becomes readable or hangs up;
    // true when the answer came.
    bool WaitUnless(int cancel) const;
    // The answer once Done: no addresses when the name did not resolve.
    HostAddresses Result() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
