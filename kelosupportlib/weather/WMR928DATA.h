#pragma once
// The weather station's record as its gateway sends it: 460 bytes, little-endian, the whole state
// of the station. Times are seconds since 1 January 1970 UTC. The weather display keeps a copy;
// its information pages and history graph read that copy.

#include <bit>
#include <cstddef>
#include <cstdint>

// One temperature and humidity sensor (outdoor, sensor 2, sensor 3).
struct WMR928SENSOR {
    uint32_t status;  // bits 0-2
    float temperature;
    int32_t humidity;
    int32_t dewPoint;
    float lowest;
    float highest;
    int32_t lowestTime;
    int32_t highestTime;
    uint8_t notRead[4];
};

struct WMR928DATA {
    // wind
    uint32_t windStatus;  // bits 0-4
    uint32_t windDirection;  // degrees, 0 north, clockwise
    float windSpeed;         // m/s
    float windSpeedMean;     // m/s
    int32_t windChill;
    float windSpeedMax;
    int32_t windSpeedMaxTime;
    uint8_t notRead28[4];
    // rain
    uint32_t rainStatus;  // bits 0-3
    int32_t rainRate;     // mm/h
    float rainTotal;
    float rainYesterday;
    int32_t rainTotalStartMinute;
    int32_t rainTotalStartHour;
    int32_t rainTotalStartDay;
    int32_t rainTotalStartMonth;
    int32_t rainTotalStartYear;
    float rainMax;
    int32_t rainMaxTime;
    float rainAtDayStart;
    float rainAtMonthStart;
    float rainAtWeekStart;
    float rainAtYearStart;
    uint8_t notRead92[40];
    WMR928SENSOR sensor2;  // cellar
    WMR928SENSOR sensor3;  // bedroom
    WMR928SENSOR outdoor;
    uint8_t notRead240[132];
    // clocks
    uint32_t minuteStatus;  // bit 0
    int32_t minuteMinutes;
    uint8_t notRead380[4];
    uint32_t clockStatus;  // bit 0
    int32_t clockMinute;
    int32_t clockHour;
    int32_t clockDay;
    int32_t clockMonth;
    int32_t clockYear;
    uint8_t notRead408[4];
    // indoor unit
    uint32_t indoorStatus;  // bits 0-2
    int32_t indoorHumidity;
    int32_t indoorDewPoint;
    int32_t pressure;  // mbar
    float seaLevelPressure;
    float indoorTemperature;
    uint8_t forecast;  // 2 cloudy, 3 rainy, 6 half cloudy, 12 sunny, any other unknown
    uint8_t notRead437[3];
    float indoorLowest;
    float indoorHighest;
    int32_t indoorLowestTime;
    int32_t indoorHighestTime;
    uint8_t notRead456[4];
};

static_assert(std::endian::native == std::endian::little, "the record is read as it lies in memory");
static_assert(sizeof(WMR928DATA) == 460);
static_assert(offsetof(WMR928DATA, rainStatus) == 32);
static_assert(offsetof(WMR928DATA, sensor2) == 132);
static_assert(offsetof(WMR928DATA, sensor3) == 168);
static_assert(offsetof(WMR928DATA, outdoor) == 204);
static_assert(offsetof(WMR928DATA, minuteStatus) == 372);
static_assert(offsetof(WMR928DATA, clockStatus) == 384);
static_assert(offsetof(WMR928DATA, indoorStatus) == 412);
static_assert(offsetof(WMR928DATA, forecast) == 436);
static_assert(offsetof(WMR928DATA, indoorLowest) == 440);
