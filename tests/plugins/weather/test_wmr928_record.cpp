// The weather display's parts alone: the store of the station's record and the needle's compass.
#include "weather/CWMR928Data.h"
#include "weather/CWMR928Needle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// ---- the record's store ---------------------------------------------------------------------------

TEST(WeatherRecord, AChangedFieldSetsItsBitOnce)
{
    // Each case changes one field of a zeroed record and names the change bits a first store of it
    // must report; 0 means the change is dropped or sets no bit.
    struct Case {
        const char* field;
        void (*change)(WMR928DATA&);
        uint32_t bits;
    };
    const Case cases[] = {
        {"wind speed", [](WMR928DATA& r) { r.windSpeed = 2.5f; }, 1u << 1},
        {"wind status, named bits", [](WMR928DATA& r) { r.windStatus = 0x11; }, 1u << 4},
        {"wind status, other bits", [](WMR928DATA& r) { r.windStatus = 0xE0; }, 0},
        {"rain total start day", [](WMR928DATA& r) { r.rainTotalStartDay = 3; }, 1u << 8},
        {"outdoor dew point", [](WMR928DATA& r) { r.outdoor.dewPoint = -2; }, 1u << 9},
        {"sensor 3 status", [](WMR928DATA& r) { r.sensor3.status = 4; }, 1u << 23},
        {"forecast", [](WMR928DATA& r) { r.forecast = 12; }, 1u << 28},
        {"a NaN temperature", [](WMR928DATA& r) { r.indoorTemperature = std::nanf(""); }, 0},
        {"lowest outdoor temperature", [](WMR928DATA& r) { r.outdoor.lowest = -7.5f; }, 0},
        {"bytes not read", [](WMR928DATA& r) { r.notRead240[5] = 9; }, 0},
    };
    for (const Case& c : cases) {
        CWMR928Data data;
        WMR928DATA record{};
        c.change(record);
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        // The first store reports the bits, the identical second store reports none, and the mask
        // still holds the first store's bits, so reporting a change does not clear it.
        EXPECT_EQ(data.Store(bytes.data(), bytes.size()).changed, c.bits) << c.field;
        EXPECT_EQ(data.Store(bytes.data(), bytes.size()).changed, 0u) << c.field << ", the same again";
        EXPECT_EQ(data.ChangeMask(), c.bits) << c.field;
    }
    // What is taken and what is not.
    CWMR928Data data;
    WMR928DATA record{};
    record.windStatus = 0xFF;
    record.outdoor.lowest = -7.5f;
    record.indoorTemperature = std::nanf("");
    record.notRead240[5] = 9;
    record.windDirection = 350;
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    // Several fields in one store; the direction comes back in the result on its own, apart from
    // the change bits.
    const CWMR928Data::Stored stored = data.Store(bytes.data(), bytes.size());
    EXPECT_TRUE(stored.directionChanged);
    EXPECT_EQ(stored.direction, 350u);
    const WMR928DATA copy = data.Record();
    // Only the low five bits of the wind status are kept: 0xFF reads back as 0x1F.
    EXPECT_EQ(copy.windStatus, 0x1Fu);
    EXPECT_EQ(copy.outdoor.lowest, -7.5f);
    // The NaN temperature and the unread bytes come back as 0, while the lowest temperature is
    // kept though it sets no bit.
    EXPECT_EQ(copy.indoorTemperature, 0.0f);
    EXPECT_EQ(copy.notRead240[5], 0);
    // Taking bit 4 returns it and clears only it, leaving bit 0.
    EXPECT_EQ(data.TakeChanges(1u << 4), 1u << 4);
    EXPECT_EQ(data.ChangeMask(), 1u << 0);
    // One byte more or less changes nothing.
    bytes.push_back(0);
    record.forecast = 3;
    // A buffer one byte longer, then one shorter, than the record reports no change.
    EXPECT_EQ(data.Store(bytes.data(), bytes.size()).changed, 0u);
    EXPECT_EQ(data.Store(bytes.data(), bytes.size() - 2).changed, 0u);
}

TEST(WeatherNeedle, CompassNames)
{
    // Sectors of 22.5 degrees centred on N: 11 is still N, 12 is NNO, 349 is N again. Larger
    // values wrap: 5000 is 13 turns plus 320, NW; the largest value leaves 255, WSW.
    const std::pair<uint32_t, const char*> cases[] = {{0, "N"},    {11, "N"},    {12, "NNO"}, {292, "WNW"},
                                                      {348, "NNW"}, {349, "N"},   {360, "N"},  {5000, "NW"},
                                                      {std::numeric_limits<uint32_t>::max(), "WSW"}};
    for (const auto& [direction, name] : cases)
        EXPECT_STREQ(CWMR928Needle::CompassName(direction), name) << direction;
}

}  // namespace
