#pragma once
// One sample of the weather history: the time of day and the temperature in degrees Celsius.

struct WMR928SAMPLE {
    int hour = 0;
    int minute = 0;
    int second = 0;
    float value = 0;

    int SecondOfDay() const { return hour * 3600 + minute * 60 + second; }
};
