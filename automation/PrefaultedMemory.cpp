#include "PrefaultedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Below this a few page traps cost less than the call.
constexpr size_t MIN_SIZE = 64 * 1024;

}  // namespace

void PrefaultForWrite(void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    if (!data || size < MIN_SIZE)
        return;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = uintptr_t(data) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size + page - 1) & ~(page - 1);
    // The pages around the range belong to the same mapping; populating leaves their contents.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}
