#pragma once
// A pin manager's answer to a get or set command: the first 5 bytes of a received block, its code
// and the pin states (little-endian).

#include <cstddef>
#include <cstdint>
#include <optional>

struct XPORTREPLY {
    static constexpr size_t kSize = 5;

    uint8_t code = 0;
    uint32_t states = 0;

    // The reply a received block begins with; none when the block is short or starts otherwise.
    static std::optional<XPORTREPLY> FromBlock(const uint8_t* block, size_t size);
};
