#pragma once
// A command to a serial-to-Ethernet module's pin manager: code, pin mask and pin states, the
// last two little-endian on the wire.

#include <array>
#include <cstddef>
#include <cstdint>

struct XPORTCOMMAND {
    static constexpr size_t kSize = 9;
    static constexpr uint8_t kGet = 0x13;
    static constexpr uint8_t kSet = 0x1B;

    uint8_t code = 0;
    uint32_t mask = 0;
    uint32_t states = 0;

    std::array<uint8_t, kSize> Bytes() const;
};
