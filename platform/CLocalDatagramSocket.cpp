/*
 * Builds a Unix-domain address from the stored name on each send and hands the gathered parts to
 * one non-blocking sendmsg, so a full or absent receiver costs a failed call instead of a wait.
 * Every failure bumps an atomic drop counter, and a trace line is written only when that counter
 * was still zero.
 */
#include "CLocalDatagramSocket.h"

#include "PlatformTrace.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

CLocalDatagramSocket::CLocalDatagramSocket(std::string address)
    : m_address(std::move(address)), m_socket(socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
}

bool CLocalDatagramSocket::Send(const iovec* parts, size_t count)
{
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    // An empty name, or one that does not fit sun_path with a byte to spare, counts as dropped
    // without any system call.
    if (!m_socket.IsOpen() || m_address.empty() || m_address.size() >= sizeof to.sun_path) {
        ++m_dropped;
        return false;
    }
    std::memcpy(to.sun_path, m_address.data(), m_address.size());
    if (to.sun_path[0] == '@')
        to.sun_path[0] = '\0';  // an abstract name is not terminated
    // The length covers the family field plus the name; a path also counts its terminating zero,
    // an abstract name does not. For "/tmp/s" that is the offset + 6 + 1, for "@s" the offset + 2.
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + m_address.size() + (m_address[0] == '@' ? 0 : 1));
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = size;
    message.msg_iov = const_cast<iovec*>(parts);
    message.msg_iovlen = count;
    ssize_t sent;
    do
        sent = sendmsg(m_socket.Get(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent >= 0)
        return true;
    if (m_dropped++ == 0)
        PlatformTrace("%s takes no datagram (%s): it is dropped, as are later ones it does not take\n",
                      m_address.c_str(), strerror(errno));
    return false;
}

bool CLocalDatagramSocket::Send(const std::string& datagram)
{
    // The string's bytes are wrapped as the single part without copying.
    const iovec part{const_cast<char*>(datagram.data()), datagram.size()};
    return Send(&part, 1);
}
