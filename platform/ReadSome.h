#pragma once
// read(2) that goes on after an interrupted call: the bytes read, 0 at the end, -1 on an error.

#include <cerrno>
#include <cstddef>
#include <unistd.h>

inline ssize_t ReadSome(int fd, char* buffer, size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}
