#pragma once
// Reads from a connected socket until `size` bytes have come or the peer ends; what came is returned.

#include <sys/socket.h>

#include <string>

inline std::string ReadExactly(int fd, size_t size)
{
    std::string received(size, '\0');
    size_t got = 0;
    ssize_t n;
    while (got < size && (n = ::recv(fd, received.data() + got, size - got, 0)) > 0)
        got += size_t(n);
    received.resize(got);
    return received;
}
