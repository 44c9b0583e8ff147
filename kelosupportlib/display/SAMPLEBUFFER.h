#pragma once
// The sample buffer a producer hands out on a get request of data type 37 (TYPE_SAMPLES): `count` signed 16-bit
// samples at `samples`, readable until the next request.

#include <cstdint>

struct SAMPLEBUFFER {
    uint32_t count = 0;
    const int16_t* samples = nullptr;
};
