/*
 * Thin wrappers over POSIX socket calls on the owned descriptor: a blocking full send, a
 * readability wait, an IPv4 listener, and the local and peer addresses. Failure comes back as
 * false, -1, an invalid socket, 0 or an empty string, and is not thrown.
 */
#include "CSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

void CSocket::Shutdown() const
{
    if (m_fd.IsOpen())
        ::shutdown(m_fd.Get(), SHUT_RDWR);
}

bool CSocket::SendAll(const void* data, size_t size) const
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        ssize_t n = ::send(m_fd.Get(), p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A send that takes zero bytes counts as failure too, so the loop cannot spin.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

int CSocket::WaitReadable(int timeoutMs) const
{
    pollfd pfd{m_fd.Get(), POLLIN, 0};
    for (;;) {
        int r = ::poll(&pfd, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            return 0;
        // A hang-up or error counts as readable, so the caller's next read sees the end or the
        // error.
        return (pfd.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
    }
}

CSocket CSocket::Listen(const std::string& address, uint16_t port, int backlog)
{
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen())
        return {};
    // SO_REUSEADDR lets the port be bound again while earlier connections still wait in TIME_WAIT.
    int on = 1;
    ::setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // An empty address means every IPv4 interface. On any failure here the socket is closed as `s`
    // goes out of scope.
    if (::inet_pton(AF_INET, address.empty() ? "0.0.0.0" : address.c_str(), &addr.sin_addr) != 1)
        return {};
    if (::bind(s.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return {};
    if (::listen(s.Fd(), backlog) != 0)
        return {};
    return s;
}

uint16_t CSocket::LocalPort() const
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

std::string CSocket::PeerAddress() const
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // A peer that is not IPv4 gives an empty string.
    if (::getpeername(m_fd.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return text;
}
