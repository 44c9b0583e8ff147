/*
 * Lays a command out as nine bytes: the code, then mask and states four bytes each, lowest byte
 * first. A mask of 0x0105 gives 05 01 00 00.
 */
#include "network/XPORTCOMMAND.h"

namespace {

void PutLittleEndian(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

}  // namespace

std::array<uint8_t, XPORTCOMMAND::kSize> XPORTCOMMAND::Bytes() const
{
    std::array<uint8_t, kSize> bytes{};
    bytes[0] = code;
    PutLittleEndian(&bytes[1], mask);
    PutLittleEndian(&bytes[5], states);
    return bytes;
}
