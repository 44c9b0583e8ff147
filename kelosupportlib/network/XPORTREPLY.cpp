/*
 * Decodes a reply from the first five bytes of a block. Byte 0 must be the get or set code, and
 * bytes 1 to 4 give the states, lowest first. Anything after is ignored.
 */
#include "network/XPORTREPLY.h"

#include "network/XPORTCOMMAND.h"

std::optional<XPORTREPLY> XPORTREPLY::FromBlock(const uint8_t* block, size_t size)
{
    if (size < kSize || (block[0] != XPORTCOMMAND::kGet && block[0] != XPORTCOMMAND::kSet))
        return std::nullopt;
    const uint32_t states =
        uint32_t(block[1]) | uint32_t(block[2]) << 8 | uint32_t(block[3]) << 16 | uint32_t(block[4]) << 24;
    return XPORTREPLY{block[0], states};
}
