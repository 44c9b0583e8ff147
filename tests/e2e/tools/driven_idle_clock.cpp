// The idle logout's clock driven by a test, preloaded into the program (LD_PRELOAD): the file
// that $KELONET_IDLE_CLOCK names holds the milliseconds, which the test advances. A reading that
// fails keeps the one before; a pipe there is never waited on.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

__attribute__((visibility("default"))) bool IdleClockIsDriven()
{
    return true;
}

__attribute__((visibility("default"))) int64_t IdleClockMilliseconds()
{
    static int64_t reading = 0;
    const char* path = std::getenv("KELONET_IDLE_CLOCK");
    const int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0)
        return reading;
    char text[32] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    char* end = nullptr;
    const long long milliseconds = got > 0 ? std::strtoll(text, &end, 10) : 0;
    if (got > 0 && end != text)
        reading = milliseconds;
    return reading;
}
