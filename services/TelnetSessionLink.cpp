/*
 * Carries one line at a time between a session thread and the user-interface thread over a
 * descriptor of its own. The reply is written without blocking, and what the socket refuses stays
 * as the rest. The wake event fires only for that rest or when a return was asked for, and
 * SendRest flushes the rest first.
 */
#include "TelnetSessionLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

// F_DUPFD_CLOEXEC gives a new descriptor for the same connection; on failure it is -1 and IsOpen
// reports false.
TelnetSessionLink::TelnetSessionLink(int fd) : m_socket(::fcntl(fd, F_DUPFD_CLOEXEC, 0)) {}

void TelnetSessionLink::Hand(const std::string& line)
{
    m_line = line;
    // Stored last, after the line is written.
    m_out.store(true);
}

short TelnetSessionLink::Wait(short events, int timeoutMs)
{
    pollfd watched[2] = {{m_socket.Fd(), events, 0}, {m_woken.Fd(), POLLIN, 0}};
    if (::poll(watched, 2, timeoutMs) <= 0)
        return 0;
    if (watched[1].revents)
        m_woken.Reset();
    return watched[0].revents;
}

bool TelnetSessionLink::SendRest()
{
    if (Out() || m_rest.empty())
        return true;
    const bool sent = m_socket.SendAll(m_rest);
    m_rest.clear();
    return sent;
}

void TelnetSessionLink::Reply(const std::string& reply)
{
    size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::send(m_socket.Fd(), reply.data() + sent, reply.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    // Keeps the bytes from offset `sent` on: with 10 of 25 bytes taken, bytes 10 to 24 become the
    // rest.
    m_rest.assign(reply, sent);
    const bool wake = !m_rest.empty();
    // The session may hand its next line from here on; it looks at the rest first.
    m_out.store(false);
    if (wake || m_wakeOnReturn.load())
        m_woken.Set();
}
