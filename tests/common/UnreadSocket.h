#pragma once
// A local datagram socket that nobody reads, standing for a service manager or a journal that
// has stopped reading: once its queue is full, a sender that waits would wait for ever.

#include "UniqueFd.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstring>
#include <string>

// Bound at `address`: a path, or '@' and an abstract name; empty when it can not be bound.
inline UniqueFd UnreadSocket(const std::string& address)
{
    UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    if (address.empty() || address.size() >= sizeof at.sun_path)
        return UniqueFd();
    std::memcpy(at.sun_path, address.data(), address.size());
    if (at.sun_path[0] == '@')
        at.sun_path[0] = '\0';
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + address.size() + (address[0] == '@' ? 0 : 1));
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&at), size) != 0)
        return UniqueFd();
    return fd;
}

// The next datagram waiting at `fd`, without waiting; "(nothing)" when none is.
inline std::string ReceiveWaiting(int fd)
{
    char buffer[65536];
    const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return got >= 0 ? std::string(buffer, size_t(got)) : std::string("(nothing)");
}
