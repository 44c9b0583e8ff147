/*
 * Hashes a C string to 32 bits, masked to the width asked for, and hands out increasing stamps
 * shared by the whole process. The hash starts from the length, then mixes each 4-byte group as
 * two 16-bit halves, then the 1 to 3 tail bytes, then a final avalanche.
 */
#include "CHashTable.h"

#include <atomic>
#include <cstring>

namespace {

uint32_t Read16(const char* p)
{
    // Bytes are assembled low byte first, independent of the platform's byte order.
    return uint32_t(uint8_t(p[0])) | (uint32_t(uint8_t(p[1])) << 8);
}

// Tail bytes are taken as signed chars, widened to 32 bits; the object table's layout on disk
// and across modules depends on this exact value.
uint32_t SignedByte(char c)
{
    return uint32_t(int32_t(static_cast<signed char>(c)));
}

} // namespace

uint32_t HashString(const char* key, int bits)
{
    // A null or empty key gives 0 without any mixing.
    if (!key)
        return 0;
    size_t length = strlen(key);
    if (length == 0)
        return 0;

    uint32_t h = uint32_t(length);
    const char* p = key;
    for (size_t groups = length / 4; groups > 0; --groups, p += 4) {
        h += Read16(p);
        uint32_t t = (Read16(p + 2) << 11) ^ h;
        h = (h << 16) ^ t;
        h += h >> 11;
    }

    switch (length % 4) {
    case 3:
        h += Read16(p);
        h ^= h << 16;
        h ^= SignedByte(p[2]) << 18;
        h += h >> 11;
        break;
    case 2:
        h += Read16(p);
        h ^= h << 11;
        h += h >> 17;
        break;
    case 1:
        h += SignedByte(p[0]);
        h ^= h << 10;
        h += h >> 1;
        break;
    default:
        break;
    }

    h ^= h << 3;
    h += h >> 5;
    h ^= h << 4;
    h += h >> 17;
    h ^= h << 25;
    h += h >> 6;

    // A width of 0 or less gives 0, and 32 or more gives the whole hash; a width of 8 keeps h &
    // 0xFF.
    if (bits <= 0)
        return 0;
    if (bits >= 32)
        return h;
    return h & ((uint32_t(1) << bits) - 1);
}

uint64_t NextHashTableStamp()
{
    // Counting starts at 1, so no stamp is 0. The atomic fetch_add gives each caller a different
    // stamp, even across threads.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
