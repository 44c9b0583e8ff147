#pragma once
// Reports changes of the computer's IPv4 address table. Open before doing what changes the
// addresses, so no change is missed; each Wait takes one burst of changes.

#include <memory>

class CAddressChangeWatch {
public:
    virtual ~CAddressChangeWatch() = default;
    // Starts listening; false (errno set) when the system refuses.
    virtual bool Open() = 0;
    // 1: the table changed; 0: time-out; -1: ended by cancelFd becoming readable, or an error.
    virtual int Wait(int timeoutMs, int cancelFd) = 0;
    virtual void Close() = 0;
};

// Listens on a netlink socket for the kernel's IPv4 address messages.
std::unique_ptr<CAddressChangeWatch> CreateAddressChangeWatch();
