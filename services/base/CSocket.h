#pragma once
// A socket descriptor that closes itself.

#include "UniqueFd.h"

#include <cstdint>
#include <string>

class CSocket {
public:
    CSocket() = default;
    explicit CSocket(int fd) : m_fd(fd) {}

    int Fd() const { return m_fd.Get(); }
    bool IsOpen() const { return m_fd.IsOpen(); }
    int Release() { return m_fd.Release(); }
    void Close() { m_fd.Reset(); }
    // Wakes a thread blocked on the socket without closing the descriptor under it.
    void Shutdown() const;

    // Writes all bytes; false when the peer is gone.
    bool SendAll(const void* data, size_t size) const;
    bool SendAll(const std::string& text) const { return SendAll(text.data(), text.size()); }
    // Waits up to timeoutMs for data: 1 readable, 0 time-out, -1 error.
    int WaitReadable(int timeoutMs) const;

    // A TCP socket listening on address:port (port 0 = any free port); invalid on failure.
    static CSocket Listen(const std::string& address, uint16_t port, int backlog = 16);
    // The local port the socket is bound to, 0 when unknown.
    uint16_t LocalPort() const;
    // The peer's IPv4 address in dotted form, empty when unknown.
    std::string PeerAddress() const;

private:
    UniqueFd m_fd;
};
