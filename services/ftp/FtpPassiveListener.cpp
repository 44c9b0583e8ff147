/*
 * Opens one passive listening socket, registered with the connection registry so the server's stop
 * reaches it, and waits for a single data connection from the client's address until a deadline
 * fixed at construction. Open tries the configured ports from a random start; Accept closes the
 * listener after the first accepted peer or when waiting ends, so each listener yields at most one
 * connection.
 */
#include "FtpPassiveListener.h"

#include "FtpConnectionRegistry.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

std::string Dotted(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

} // namespace

CFtpPassiveListener::CFtpPassiveListener(CFtpConnectionRegistry& registry, std::chrono::milliseconds lifetime)
    : m_registry(registry), m_end(Clock::now() + lifetime)
{
}

CFtpPassiveListener::~CFtpPassiveListener()
{
    Close();
}

void CFtpPassiveListener::Close()
{
    if (!m_socket.IsOpen())
        return;
    m_registry.Remove(m_socket.Fd());
    m_socket.Close();
}

bool CFtpPassiveListener::Open(const sockaddr_in& local, const FtpPortRange& ports)
{
    // Port 0 lets the kernel choose any free port.
    if (ports.Any())
        return Listen(local, 0);
    // Each session starts at a port of its own, so that sessions side by side rarely try the same.
    const unsigned count = unsigned(ports.last - ports.first) + 1;
    // E.g. 50000-50009 gives count 10; start 7 tries 50007 to 50009, then 50000 to 50006, each
    // port once.
    const unsigned start = std::random_device{}() % count;
    for (unsigned i = 0; i < count; ++i) {
        if (Listen(local, uint16_t(ports.first + (start + i) % count)))
            return true;
    }
    TRACE("ftp: no free passive port in %u-%u\n", unsigned(ports.first), unsigned(ports.last));
    return false;
}

bool CFtpPassiveListener::Listen(const sockaddr_in& local, uint16_t port)
{
    CSocket socket = CSocket::Listen(Dotted(local.sin_addr), port, 4);
    if (!socket.IsOpen() || !m_registry.Add(socket.Fd()))
        return false;
    m_socket = std::move(socket);
    m_address = local;
    // Read back from the socket, since port 0 gets its number only at bind.
    m_address.sin_port = htons(m_socket.LocalPort());
    return true;
}

bool CFtpPassiveListener::Expired(Clock::time_point now) const
{
    return now >= m_end;
}

CSocket CFtpPassiveListener::Accept(const in_addr& peer)
{
    while (m_socket.IsOpen()) {
        // Recomputed each pass, so refused connections never stretch the lifetime.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now());
        if (m_registry.WaitFor(m_socket.Fd(), POLLIN, left) != ConnectionWait::Ready)
            break;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        CSocket client(::accept4(m_socket.Fd(), reinterpret_cast<sockaddr*>(&from), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!client.IsOpen()) {
            // The pending connection vanished or was not there yet; keep waiting.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            break;
        }
        if (from.sin_family == AF_INET && from.sin_addr.s_addr == peer.s_addr) {
            Close();
            return client;
        }
        // The refused socket is dropped here; a trace is written only when the registry's
        // PassiveRefusals count returns nonzero.
        if (m_registry.PassiveRefusals().Count(from.sin_addr.s_addr))
            TRACE("ftp: passive data connection from %s refused: not the client's address\n",
                  Dotted(from.sin_addr).c_str());
    }
    Close();
    return {};
}
