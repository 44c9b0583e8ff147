#pragma once
// The listening socket of one passive data connection (PASV, EPSV): it listens on the control
// connection's local address, takes one connection from the client's own host and closes. It
// lives at most its lifetime, and the server's stop shuts it down like a data connection.

#include "CSocket.h"
#include "FtpPassivePorts.h"

#include <netinet/in.h>

#include <chrono>

class CFtpConnectionRegistry;

class CFtpPassiveListener {
public:
    CFtpPassiveListener(CFtpConnectionRegistry& registry, std::chrono::milliseconds lifetime);
    ~CFtpPassiveListener();
    CFtpPassiveListener(const CFtpPassiveListener&) = delete;
    CFtpPassiveListener& operator=(const CFtpPassiveListener&) = delete;

    // Listens on `local`'s address and a free port of `ports`; false when none is free or the
    // server stops.
    bool Open(const sockaddr_in& local, const FtpPortRange& ports);
    // The address and port the client is told to connect to.
    const sockaddr_in& Address() const { return m_address; }
    // Whether its lifetime has ended at `now`.
    bool Expired(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;
    // Waits until the lifetime ends for a connection from `peer`; one from any other host is
    // closed and traced. An invalid socket when none came, or the server stops.
    CSocket Accept(const in_addr& peer);
    // Stops listening; a later Accept finds no connection.
    void Close();

private:
    bool Listen(const sockaddr_in& local, uint16_t port);

    CFtpConnectionRegistry& m_registry;
    const std::chrono::steady_clock::time_point m_end;
    CSocket m_socket;
    sockaddr_in m_address{};
};
