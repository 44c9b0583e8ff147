// The heating controller's data image, its change datagram, the switch-point texts and the
// consumption pop-up's figures, without a window or a network.
#include "house/CLogamaticData.h"
#include "house/CLogamaticInfoWindow.h"
#include "FakeHeatingGateway.h"
#include "TestSupport.h"
#include "WeekNumber.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using Gateway = FakeHeatingGateway;

class LogamaticData : public ::testing::Test {
protected:
    // The marks are class-wide (Mark, ClearMarks and AnyMarked are static), so each test starts
    // and ends with none; otherwise one test's marks would turn up in the next test's change
    // datagram.
    void SetUp() override { CLogamaticData::ClearMarks(); }
    void TearDown() override { CLogamaticData::ClearMarks(); }

    // The records of a change datagram: point number and value bytes.
    static std::vector<std::pair<int, Gateway::Value>> Records(const std::vector<uint8_t>& datagram)
    {
        std::vector<std::pair<int, Gateway::Value>> records;
        // Each record is 8 bytes: the point number, a byte that must be zero, then six value
        // bytes. A trailing piece shorter than 8 bytes is not read.
        for (size_t at = 0; at + 8 <= datagram.size(); at += 8) {
            Gateway::Value value{};
            std::copy(&datagram[at + 2], &datagram[at + 8], value.begin());
            records.emplace_back(datagram[at], value);
            EXPECT_EQ(datagram[at + 1], 0);
        }
        return records;
    }

    CLogamaticData data;
    TraceCollector trace;
};

TEST_F(LogamaticData, StoresEveryRecordUnderItsOwnNumberInAnyOrder)
{
    const Gateway::Value counter{0xD9, 0x86, 0x04, 0x00};  // 296665
    // Each seed gives AllPoints another record order, so storing has to go by each record's
    // number, not by its position.
    for (unsigned seed : {1u, 7u, 42u}) {
        CLogamaticData image;
        image.Store(
            Gateway::AllPoints({{1, {0xFB}}, {4, counter}, {11, {0x81, 133, 0xC2, 0, 3, 4}}, {48, {0x84, 3}}}, seed)
                .data(),
            CLogamaticData::DATAGRAM_SIZE);
        // 0xFB read as a signed byte is -5.
        EXPECT_EQ(int8_t(image.Byte(CLogamaticData::AussenTemperatur, 0)), -5);
        EXPECT_EQ(image.Int32(CLogamaticData::Brennerlaufzeit), 296665);
        EXPECT_EQ(image.Byte(CLogamaticData::HK1Sp1, 0), 0x81);
        EXPECT_EQ(image.Byte(CLogamaticData::HK1Sp1, 1), 133);
        EXPECT_EQ(image.Byte(CLogamaticData::HK1Sp1, 5), 4);
        // Point 48's bytes 0x84, 0x03 read little-endian give 0x0384 = 900, just as the counter's
        // four bytes give 0x0486D9 = 296665.
        EXPECT_EQ(image.Int32(CLogamaticData::Zirkulationszeit), 900);
    }
    // Storing a gateway image marks nothing.
    EXPECT_FALSE(CLogamaticData::AnyMarked());
}

TEST_F(LogamaticData, RecordsNumberedOutsideThePointsAreIgnoredAndTraced)
{
    Gateway::Datagram datagram = Gateway::AllPoints({{1, {7}}, {43, {55}}});
    for (size_t at = 0; at < datagram.size(); at += 8) {
        if (datagram[at] == 1)
            datagram[at] = 0;  // 0 and 200 would land before and far past the table
        else if (datagram[at] == 43)
            datagram[at] = 200;
    }
    // Only the two renumbered points stay at zero, and each of the out-of-table numbers is traced
    // as ignored.
    data.Store(datagram.data(), datagram.size());
    EXPECT_EQ(data.Byte(CLogamaticData::AussenTemperatur, 0), 0);
    EXPECT_EQ(data.Byte(CLogamaticData::WarmwasserIst, 0), 0);
    EXPECT_TRUE(trace.contains("Logamatic record 0 ignored"));
    EXPECT_TRUE(trace.contains("Logamatic record 200 ignored"));
    // Another length is no gateway datagram.
    const Gateway::Datagram valid = Gateway::AllPoints({{1, {7}}});
    // Even point 1's valid record is not taken, so a wrong length refuses the whole buffer rather
    // than reading it up to its end.
    data.Store(valid.data(), 383);
    EXPECT_EQ(data.Byte(CLogamaticData::AussenTemperatur, 0), 0);
}

TEST_F(LogamaticData, ChangeDatagramCarriesTheMarkedPointsInTableOrder)
{
    data.SetByte(CLogamaticData::Zirkulation, 5, 7);
    data.SetByte(CLogamaticData::HK1Sp1, 0, 0x81);
    data.SetByte(CLogamaticData::HK1Sp1, 1, 133);
    data.SetByte(CLogamaticData::WarmwasserMin, 0, 40);  // marked, but never sent
    // Records come out in table order (11 before 46), not in the order the bytes were set.
    // WarmwasserMin gets no record, yet no mark is left afterwards.
    const auto records = Records(data.TakeChanges());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, 11);
    // Bytes that were not set stay zero in the record.
    EXPECT_EQ(records[0].second, (Gateway::Value{0x81, 133, 0, 0, 0, 0}));
    EXPECT_EQ(records[1].first, 46);
    EXPECT_EQ(records[1].second, (Gateway::Value{0, 0, 0, 0, 0, 7}));
    EXPECT_FALSE(CLogamaticData::AnyMarked());
    // Taking the changes clears the marks, so a second call has nothing to send.
    EXPECT_TRUE(data.TakeChanges().empty());
}

TEST_F(LogamaticData, HotWaterAndCirculationShareTheirBlock)
{
    // Byte 3 is set through the hot-water point and byte 5 through circulation, yet records 42 and
    // 46 both carry {0,0,0,1,0,3}: the two points read and write one block.
    data.SetByte(CLogamaticData::Warmwasser, 3, 1);
    data.SetByte(CLogamaticData::Zirkulation, 5, 3);
    const auto records = Records(data.TakeChanges());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, 42);
    EXPECT_EQ(records[1].first, 46);
    EXPECT_EQ(records[0].second, records[1].second);
    EXPECT_EQ(records[0].second, (Gateway::Value{0, 0, 0, 1, 0, 3}));
}

// The gateway keeps sending its old values until it has a change: a marked point (and the block it
// shares) keeps the value set against its records until the change datagram is built, while the
// other points are taken; after that the records are taken again.
TEST_F(LogamaticData, AChangeHoldsItsPointAgainstTheGatewayUntilItsDatagram)
{
    const Gateway::Value summer{0x11, 18, 0x22, 0x33, 0x44, 0x55};
    const Gateway::Value hotWater{0, 0, 0, 1, 0, 2};
    // Each image has the same summer and hot-water blocks and only a new actual value at point 43.
    // Any value that differs after a Store therefore shows which points were held.
    const auto gateway = [&](uint8_t actual) {
        return Gateway::AllPoints({{10, summer}, {42, hotWater}, {46, hotWater}, {43, {actual}}});
    };
    data.Store(gateway(50).data(), CLogamaticData::DATAGRAM_SIZE);
    data.SetByte(CLogamaticData::HK1Sommerab, 1, 22);
    data.SetByte(CLogamaticData::Zirkulation, 5, 7);
    // Between SetByte and TakeChanges, this Store keeps byte 1 of point 10 at 22 and byte 5 of the
    // shared block at 7. Point 43 still takes the new 51.
    data.Store(gateway(51).data(), CLogamaticData::DATAGRAM_SIZE);
    EXPECT_EQ(data.Byte(CLogamaticData::HK1Sommerab, 1), 22);
    EXPECT_EQ(data.Byte(CLogamaticData::Zirkulation, 5), 7) << "the record of the point sharing the block";
    EXPECT_EQ(data.Byte(CLogamaticData::WarmwasserIst, 0), 51);

    const auto records = Records(data.TakeChanges());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, 10);
    // The whole six-byte value goes out: the gateway's untouched bytes surround the changed byte
    // 1.
    EXPECT_EQ(records[0].second, (Gateway::Value{0x11, 22, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(records[1].first, 46);
    EXPECT_EQ(records[1].second, (Gateway::Value{0, 0, 0, 1, 0, 7}));
    EXPECT_TRUE(data.TakeChanges().empty());
    // With the marks taken, the gateway's 18 and 2 overwrite the local values again.
    data.Store(gateway(52).data(), CLogamaticData::DATAGRAM_SIZE);
    EXPECT_EQ(data.Byte(CLogamaticData::HK1Sommerab, 1), 18);
    EXPECT_EQ(data.Byte(CLogamaticData::Zirkulation, 5), 2);
}

TEST_F(LogamaticData, AFullDatagramLeavesTheRestMarkedForTheNext)
{
    int sendable = 0;
    // Points are numbered from 1, while LogamaticDataPoints is indexed from 0.
    for (int point = 1; point <= CLogamaticData::POINTS; ++point) {
        CLogamaticData::Mark(point);
        sendable += CLogamaticData::LogamaticDataPoints[size_t(point - 1)].sendWidth ? 1 : 0;
    }
    ASSERT_EQ(sendable, 34);
    const auto first = Records(data.TakeChanges());
    // One datagram holds at most 32 records. The first 32 sendable points run from 10 to 45, which
    // leaves 46 and 48 for the next call.
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.front().first, 10);
    EXPECT_EQ(first.back().first, 45);
    EXPECT_FALSE(CLogamaticData::IsMarked(44));  // passed on the way, not sent
    EXPECT_TRUE(CLogamaticData::IsMarked(46));
    const auto second = Records(data.TakeChanges());
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].first, 46);
    EXPECT_EQ(second[1].first, 48);
    EXPECT_FALSE(CLogamaticData::AnyMarked());
}

TEST(LogamaticSwitchPoint, TextsAndTheirBytes)
{
    struct Case {
        uint8_t day, time;
        const char* text;
    };
    // The time byte counts ten-minute steps: 39 is 6:30, 133 is 22:10 and 143 is 23:50. In these
    // cases the day name follows the upper bits of the day byte (0x00 Mo, 0x20 Di, 0x80 Fr, 0xC0
    // So), and the 1 or 0 follows its lowest bit.
    for (const Case& c : {Case{0x01, 39, "Mo 1  6:30"}, Case{0xC2, 0, "- 0  0:00"}, Case{0x81, 133, "Fr 1 22:10"},
                          Case{0x20, 0, "Di 0  0:00"}, Case{0xC0, 143, "So 0 23:50"}, Case{0x10, 6, "* 0  1:00"}})
        EXPECT_EQ(SwitchPointText(c.day, c.time), c.text) << int(c.day);

    struct Parse {
        const char* text;
        uint8_t day, time;
    };
    // Hours and minutes from a console may be any int: the ten-minute steps are those of
    // whole-number arithmetic kept to 8 bits, never an overflow.
    for (const Parse& c :
         {Parse{"Fr 1 22:10", 0x81, 133}, Parse{"freitag 0 6:30", 0x80, 39}, Parse{"xx 1 6:30", 0xC3, 39},
          Parse{"Mo", 0x00, 0}, Parse{"sa 1", 0xA1, 0}, Parse{"DO 0 12:00", 0x60, 72},
          Parse{"Mo 1 99999999:0", 0x01, 250}, Parse{"Mo 1 2147483647:2147483647", 0x01, 198},
          Parse{"Mo 1 -2147483648:-2147483648", 0x01, 52}, Parse{"Mo 1 0:2147483647", 0x01, 204},
          Parse{"Mo 1 -1:0", 0x01, 250}}) {
        // Both outputs start at 0x55, so an output that is never written would show. Worked wraps:
        // 99999999 hours times 6 is 599999994, whose low 8 bits are 250, and -1 hour gives -6,
        // also 250. Minutes are divided by 10 toward zero, so -2147483648 gives -214748364, whose
        // low 8 bits are 52. The unknown day xx gives 0xC2, plus bit 0 from the 1.
        uint8_t day = 0x55;
        uint8_t time = 0x55;
        ASSERT_TRUE(ParseSwitchPoint(c.text, day, time)) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
    }
    uint8_t day = 0;
    uint8_t time = 0;
    // Empty or blank text has no day and is refused.
    EXPECT_FALSE(ParseSwitchPoint("", day, time));
    EXPECT_FALSE(ParseSwitchPoint("   ", day, time));
}

TEST(LogamaticFigures, RemainingFuelAndConsumption)
{
    EXPECT_FLOAT_EQ(Restmenge(0), 0.0f);
    // Thirty more counts leave one litre less: 296665 gives 1861 and 296695 gives 1860.
    EXPECT_FLOAT_EQ(Restmenge(296665), 1861.0f);
    EXPECT_FLOAT_EQ(Restmenge(296695), 1860.0f);
    // 600 counts past the reading give 20.0 l. A zero counter gives 0, while a counter below the
    // reading gives a negative figure instead of being clamped.
    EXPECT_FLOAT_EQ(LogamaticConsumptionSince(10600, 10000), 20.0f);
    EXPECT_FLOAT_EQ(LogamaticConsumptionSince(0, 10000), 0.0f);
    EXPECT_FLOAT_EQ(LogamaticConsumptionSince(10000, 10600), -20.0f);
}

TEST(LogamaticFigures, WeekNumbers)
{
    auto week = [](int year, int month, int day) { return WeekNumber(localNoon(year, month, day)); };
    // Weeks turn on Monday, and week 1 is the one that holds the first of January even when that
    // day is a Friday. So the last day of a year can fall in week 53.
    EXPECT_EQ(week(2027, 1, 1), 1);  // a Friday
    EXPECT_EQ(week(2027, 1, 3), 1);  // the first Sunday
    EXPECT_EQ(week(2027, 1, 4), 2);  // the Monday after
    EXPECT_EQ(week(2024, 1, 1), 1);  // a Monday
    EXPECT_EQ(week(2024, 1, 7), 1);
    EXPECT_EQ(week(2024, 1, 8), 2);
    EXPECT_EQ(week(2026, 12, 31), 53);
}

// The pop-up's lines on a date the framework's time source gives.
TEST(LogamaticInfo, LinesOnATestDate)
{
    std::tm newYear{};
    newYear.tm_year = 2027 - 1900;
    newYear.tm_mday = 1;
    newYear.tm_hour = 10;
    const std::time_t when = mktime(&newYear);
    // Every local time now comes from this fixed moment on the year's first day, until the
    // previous source is put back at the end.
    const TIMESOURCE previous = a_SetTimeSource([when] { return when; });

    CLogamaticData data;
    auto lines = LogamaticInfoLines(data, a_GetLocalTime());
    EXPECT_EQ(lines[1].label, "Verbrauch in dieser Woche (KW 1):");
    for (const LogamaticInfoLine& line : lines)
        EXPECT_EQ(line.value, "0.0 l") << line.label;

    const Gateway::Value counter{0x68, 0x29};  // 10600
    const Gateway::Value day{0x10, 0x27};      // 10000
    // Point 4 holds the counter at 10600 and point 7 the day's reading at 10000. Today's line is
    // then (10600 - 10000) / 30 = 20.0 l. The week's reading is unset, so the week and the total
    // come to 10600 / 30 = 353.3 l.
    data.Store(Gateway::AllPoints({{4, counter}, {7, day}, {5, counter}}).data(), CLogamaticData::DATAGRAM_SIZE);
    lines = LogamaticInfoLines(data, a_GetLocalTime());
    EXPECT_EQ(lines[0].label, "Verbrauch heute:");
    EXPECT_EQ(lines[0].value, "20.0 l");
    EXPECT_EQ(lines[1].value, "353.3 l");  // the week's reading is still 0
    EXPECT_EQ(lines[3].value, "0.0 l");
    EXPECT_EQ(lines[4].label, "Gesamtverbrauch:");
    EXPECT_EQ(lines[4].value, "353.3 l");
    // Restored so that later tests get the time source they had before.
    a_SetTimeSource(previous);
}

}  // namespace
