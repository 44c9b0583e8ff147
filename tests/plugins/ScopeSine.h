#pragma once
// A full-scale sine on one bin of the scope's transform, which takes every second sample of a
// 4096-sample buffer (2048 points).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

inline std::vector<int16_t> ScopeSine(int bin, size_t length)
{
    std::vector<int16_t> s(length);
    for (size_t n = 0; n < length; ++n)
        s[n] = int16_t(std::lround(32767 * std::sin(2 * std::numbers::pi * bin * double(n) / 2048)));
    return s;
}
