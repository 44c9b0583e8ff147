// Bit sets of up to 32 bits (layer sets) and their text form: "1,2,5" or, read leniently,
// "1-3;5 7" and "NONE".

#include "basalt.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr int MAX_BITS = 32;

uint32_t Load(const void* set)
{
    uint32_t bits = 0;
    // memcpy reads exactly four bytes from any address, whatever nbits says, without needing the
    // set to be aligned.
    memcpy(&bits, set, sizeof bits);
    return bits;
}

void Store(void* set, uint32_t bits)
{
    memcpy(set, &bits, sizeof bits);
}

int ClampBits(int nbits)
{
    return std::clamp(nbits, 0, MAX_BITS);
}

bool IsListSeparator(char c)
{
    return c == ',' || c == ';' || c == ' ' || c == '\t';
}

// A non-negative decimal number; huge numbers are capped, they lie outside every set anyway.
bool ReadNumber(const char*& p, long long& value)
{
    if (*p < '0' || *p > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    value = strtoll(p, &end, 10);
    // The cap is harmless because any number this large lies above bit 31, and SetRange clamps it
    // to the set anyway.
    constexpr long long cap = 1LL << 40;
    if (errno == ERANGE || value > cap)
        value = cap;
    p = end;
    return true;
}

// Sets the bits of the numbers first..last that lie inside the set; the rest is ignored.
void SetRange(uint32_t& bits, long long first, long long last, int nbits, int base)
{
    if (first > last)
        std::swap(first, last);
    // Numbers become bit positions by subtracting base, then are clipped to 0..nbits-1. For
    // example, base 1, nbits 4 and "2-9" give low 1 and high min(8,3)=3, so bits 1 to 3 are set.
    long long low = std::max(first - base, 0LL);
    long long high = std::min(last - base, (long long)nbits - 1);
    for (long long bit = low; bit <= high; ++bit)
        bits |= uint32_t(1) << bit;
}

bool IsNone(const char* text)
{
    while (IsListSeparator(*text))
        ++text;
    size_t length = strlen(text);
    while (length && IsListSeparator(text[length - 1]))
        --length;
    // Null text, text of separators only, and "NONE" in any letter case all mean the empty set.
    return length == 0 || (length == 4 && strncasecmp(text, "NONE", 4) == 0);
}

} // namespace

int getonebit(const void* set, int bit)
{
    if (!set || bit < 0 || bit >= MAX_BITS)
        return 0;
    return (Load(set) >> bit) & 1u;
}

void setonebit(void* set, int bit, int value)
{
    if (!set || bit < 0 || bit >= MAX_BITS)
        return;
    uint32_t bits = Load(set);
    if (value)
        bits |= uint32_t(1) << bit;
    else
        bits &= ~(uint32_t(1) << bit);
    Store(set, bits);
}

int findbitset(const void* set, int nbits, int start)
{
    if (!set)
        return -1;
    uint32_t bits = Load(set);
    // A negative start counts from bit 0, and nbits is clamped to 32.
    for (int bit = std::max(start, 0); bit < ClampBits(nbits); ++bit)
        if ((bits >> bit) & 1u)
            return bit;
    return -1;
}

std::string print_list_based_char(const void* set, int nbits, int base, char form)
{
    std::string text;
    if (!set)
        return text;
    // The walk visits set bits in ascending order, so the text is ascending and shifted by base;
    // bits 0 and 2 with base 1 give "1,3".
    for (int bit = findbitset(set, nbits, 0); bit >= 0; bit = findbitset(set, nbits, bit + 1)) {
        if (!text.empty())
            text += ',';
        text += std::to_string(bit + base);
    }
    return text;
}

int put_list_based_char(const char* text, void* set, int nbits, int base, char form)
{
    if (!set)
        return 0;
    nbits = ClampBits(nbits);
    uint32_t bits = Load(set);
    // nbits 32 is handled on its own because shifting a 32-bit value by 32 is undefined; nbits 5
    // gives the mask 0x1F.
    uint32_t used = nbits == MAX_BITS ? ~uint32_t(0) : (uint32_t(1) << nbits) - 1;
    // Only the first nbits are cleared before parsing, so the text replaces them while the higher
    // bits are kept.
    bits &= ~used;

    if (text && !IsNone(text)) {
        const char* p = text;
        while (*p) {
            if (IsListSeparator(*p)) {
                ++p;
                continue;
            }
            long long first = 0, last = 0;
            // A token that does not start with a digit is skipped up to the next separator. In
            // "1,x2,3" only 1 and 3 are set, and in "-3" the whole token is skipped.
            if (!ReadNumber(p, first)) {
                TRACE("put_list_based_char: unexpected text in list: %s\n", text);
                while (*p && !IsListSeparator(*p))
                    ++p;
                continue;
            }
            last = first;
            if (*p == '-') {
                ++p;
                // A dash with no number after it falls back to a single number, so "3-" sets only
                // 3.
                if (!ReadNumber(p, last)) {
                    TRACE("put_list_based_char: incomplete range in list: %s\n", text);
                    last = first;
                }
            }
            SetRange(bits, first, last, nbits, base);
        }
    }
    Store(set, bits);
    // The count covers only the bits inside the first nbits, taken after the whole set is stored
    // back.
    return __builtin_popcount(bits & used);
}
