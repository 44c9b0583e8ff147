#pragma once
// Writes every byte to a file descriptor, going on after short writes and interrupted calls.

#include <cerrno>
#include <cstddef>
#include <unistd.h>

inline bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
