#include "PrefaultedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <memory>

namespace {

// Below this a few page traps cost less than the call.
constexpr size_t MIN_SIZE = 64 * 1024;

}  // namespace

void PrefaultForWrite(void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    if (!data || size < MIN_SIZE)
        return;
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    // The whole pages inside the range; the parts of the first and last page fault as they are met.
    void* start = data;
    size_t space = size;
    if (!std::align(page, page, start, space))
        return;
    madvise(start, space & ~(page - 1), MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}
