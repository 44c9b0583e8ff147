/*
 * Fills 16 bytes with OpenSSL's RAND_bytes, which signals success with 1, and writes each byte as
 * two lower-case hex digits, high nibble first: 0xa7 gives "a7".
 */
#include "WebSessionId.h"

#include <openssl/rand.h>

#include <array>

std::optional<std::string> NewWebSessionId()
{
    std::array<unsigned char, 16> bits{};
    if (RAND_bytes(bits.data(), int(bits.size())) != 1)
        return std::nullopt;
    static const char DIGITS[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bits) {
        id += DIGITS[byte >> 4];
        id += DIGITS[byte & 0xf];
    }
    return id;
}
