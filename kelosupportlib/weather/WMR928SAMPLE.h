#pragma once
// One sample of the weather history: the time of day and the temperature in degrees Celsius.

#include <cstdint>

struct WMR928SAMPLE {
    int hour = 0;
    int minute = 0;
    int second = 0;
    float value = 0;

    // The fields are read from a command's output as they stand, any int: counted in 64 bits, the
    // second never overflows.
    int64_t SecondOfDay() const { return int64_t(hour) * 3600 + int64_t(minute) * 60 + second; }
};
