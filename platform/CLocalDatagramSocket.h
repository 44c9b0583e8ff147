#pragma once
// Sends datagrams to a local socket of another program (the service manager's, the system
// journal's) without ever waiting for it. A receiver that does not read fills its queue; the
// datagram that finds it full is dropped and counted, and the sender goes on: nothing outside
// the program can hold the thread that sends. Any thread; one send at a time per object.

#include "UniqueFd.h"
#include "basalt_export.h"

#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <string>

class BASALT_EXPORT CLocalDatagramSocket {
public:
    // `address` is a path, or '@' and an abstract name; an empty one sends nothing.
    explicit CLocalDatagramSocket(std::string address);

    // The parts of one datagram, sent whole or not at all; false when it was dropped (a full or
    // missing receiver, a datagram too large).
    bool Send(const iovec* parts, size_t count);
    bool Send(const std::string& datagram);
    // The datagrams dropped so far.
    uint64_t Dropped() const { return m_dropped; }
    const std::string& Address() const { return m_address; }

private:
    const std::string m_address;
    UniqueFd m_socket;
    std::atomic<uint64_t> m_dropped{0};
};
