#pragma once
// A serial-to-Ethernet module's pin-manager port for the pin controller's tests: it listens on
// loopback, takes one connection at a time and lets the test read the 9-byte commands and send
// replies. The time limits are bounds for failing tests, not waits that tests count on.

#include "TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FakePinServer {
public:
    using Frame = std::array<uint8_t, 9>;

    // Port 0 takes a free port; `address` "0.0.0.0" listens on every local address. A
    // `receiveBuffer` above 0 shrinks the connections' receive buffers (the system's least size
    // at most), so that a module that reads nothing makes the controller's sends wait soon.
    explicit FakePinServer(uint16_t port = 0, const char* address = "127.0.0.1", int receiveBuffer = 0)
    {
        m_listener.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        setsockopt(m_listener.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (receiveBuffer > 0)
            setsockopt(m_listener.fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address, &at.sin_addr);
        m_listening = bind(m_listener.fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                      listen(m_listener.fd, 4) == 0;
        socklen_t length = sizeof at;
        getsockname(m_listener.fd, reinterpret_cast<sockaddr*>(&at), &length);
        m_port = ntohs(at.sin_port);
    }

    bool Listening() const { return m_listening; }
    uint16_t Port() const { return m_port; }
    int Connections() const { return m_connections; }

    // Takes the next connection in place of the current one.
    bool Accept(int timeoutMs = UNTIL_DONE)
    {
        if (!Readable(m_listener.fd, timeoutMs))
            return false;
        m_peer.Reset(accept4(m_listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
        m_connections += m_peer.fd >= 0;
        return m_peer.fd >= 0;
    }

    // The local address the controller connected to.
    std::string LocalAddress() const
    {
        sockaddr_in at{};
        socklen_t length = sizeof at;
        char text[INET_ADDRSTRLEN] = "";
        if (getsockname(m_peer.fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
            inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
        return text;
    }

    // The next command; all zero bytes and false when the peer closed (or none came within the
    // time-out, when one is given).
    bool Read(Frame& frame, int timeoutMs = UNTIL_DONE)
    {
        frame = {};
        for (size_t got = 0; got < frame.size();) {
            if (!Readable(m_peer.fd, timeoutMs))
                return false;
            const ssize_t n = recv(m_peer.fd, frame.data() + got, frame.size() - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    // True when no byte is waiting now (loopback delivers what was sent at once).
    bool Quiet() const { return !Readable(m_peer.fd, 0); }

    void Send(const std::vector<uint8_t>& bytes) const
    {
        (void)send(m_peer.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // True when the controller closed the connection (within the time-out, when one is given),
    // or had already.
    bool Closed(int timeoutMs = UNTIL_DONE) const
    {
        uint8_t byte = 0;
        while (Readable(m_peer.fd, timeoutMs)) {
            const ssize_t n = recv(m_peer.fd, &byte, 1, 0);
            if (n <= 0)
                return true;
        }
        return false;
    }

private:
    struct Fd {
        int fd = -1;
        Fd() = default;
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        ~Fd() { Reset(-1); }
        void Reset(int next)
        {
            if (fd >= 0)
                close(fd);
            fd = next;
        }
    };

    static bool Readable(int fd, int timeoutMs)
    {
        pollfd one{fd, POLLIN, 0};
        return fd >= 0 && poll(&one, 1, timeoutMs) > 0;
    }

    Fd m_listener;
    Fd m_peer;
    bool m_listening = false;
    uint16_t m_port = 0;
    int m_connections = 0;
};
