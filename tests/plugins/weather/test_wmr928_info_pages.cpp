// The weather display's information pages without the module: their texts from a fixed record on
// test dates, and the information window painting the page the display names from its record.
#include "ScopedTimeZone.h"
#include "TestSupport.h"
#include "weather/CWMR928InfoWindow.h"
#include "weather/WMR928InfoPages.h"
#include "weather/WMR928PROPERTIES.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// The text a page draws with its box's top left corner at (x, y); "(none)" when there is none.
QString TextAt(const WMR928INFOPAGE& page, int x, int y)
{
    for (const WMR928INFOTEXT& text : page) {
        if (text.rect.topLeft() == QPoint(x, y))
            return text.text;
    }
    return QStringLiteral("(none)");
}

WMR928DATA FixedRecord()
{
    WMR928DATA r{};
    r.windStatus = 5;
    r.windSpeedMean = 2.5f;
    r.windChill = -3;
    r.windSpeedMax = 10;
    r.windSpeedMaxTime = 0;
    r.rainStatus = 0xA;
    r.rainYesterday = 1.5f;
    r.rainTotal = 120.5f;
    r.rainTotalStartMinute = 7;
    r.rainTotalStartHour = 6;
    r.rainTotalStartDay = 1;
    r.rainTotalStartMonth = 3;
    r.rainTotalStartYear = 2008;
    r.rainAtDayStart = 118.0f;
    r.rainAtWeekStart = 110.0f;
    r.rainMax = 4.5f;
    r.rainMaxTime = -1;
    r.outdoor.dewPoint = 4;
    r.outdoor.status = 2;
    r.outdoor.lowest = -2.5f;
    r.outdoor.highest = 11.5f;
    r.outdoor.lowestTime = -1;
    r.outdoor.highestTime = 0;
    r.indoorDewPoint = 9;
    r.indoorStatus = 7;
    r.seaLevelPressure = 1012.5f;
    r.minuteMinutes = 42;
    r.minuteStatus = 1;
    r.clockDay = 3;
    r.clockMonth = 7;
    r.clockYear = 2008;
    r.clockHour = 9;
    r.clockMinute = 5;
    r.clockStatus = 0;
    return r;
}

TEST(WeatherInfoPages, PageOneFromAFixedRecord)
{
    const WMR928INFOPAGE page = WMR928InfoPage1(FixedRecord());
    struct Case {
        int x, y;
        const char* text;
    };
    for (const Case& c : {
             Case{20, 20, "Windgeschw. im Mittel:"},
             Case{220, 20, "9 km/h"},
             Case{220, 40, "-3 °C"},
             Case{430, 40, "10100"},  // wind status 5, bit 0 first
             Case{220, 60, "1.5 mm"},
             Case{220, 80, "120.5 mm"},
             Case{280, 80, "seit"},
             Case{310, 80, "06:07 01.03.2008"},
             Case{430, 80, "0101"},
             Case{20, 100, "Außensensor Taupunkt:"},
             Case{220, 100, "4 °C"},
             Case{430, 100, "010"},
             Case{430, 120, "111"},
             Case{220, 180, "1012.5 mbar"},
             Case{430, 180, "111"},  // the indoor unit's bits again
             Case{220, 200, "42"},
             Case{430, 200, "1"},
             Case{220, 220, "03.07.2008 09:05"},
             Case{430, 220, "0"},
         }) {
        EXPECT_EQ(TextAt(page, c.x, c.y), QString::fromUtf8(c.text)) << c.x << "," << c.y;
    }
}

TEST(WeatherInfoPages, PageTwoFromAFixedRecordInUtc)
{
    const ScopedTimeZone utc("UTC");
    const WMR928INFOPAGE page = WMR928InfoPage2(FixedRecord(), localNoon(2008, 3, 5));
    EXPECT_EQ(TextAt(page, 20, 20), "Regen heute:");
    EXPECT_EQ(TextAt(page, 200, 20), "2.5 mm");
    EXPECT_EQ(TextAt(page, 200, 40), "10.5 mm");
    EXPECT_EQ(TextAt(page, 200, 60), "120.5 mm");  // no month start received yet
    EXPECT_EQ(TextAt(page, 200, 100), "4.5 mm\t(31.12.1969 23:59)");
    EXPECT_EQ(TextAt(page, 200, 120), "36 km/h\t(01.01.1970 00:00)");
    EXPECT_EQ(TextAt(page, 200, 140), QString::fromUtf8("-2.5 °C ... 11.5 °C\t(31.12.1969 23:59,01.01.1970 00:00)"));
    EXPECT_EQ(TextAt(page, 200, 160), QString::fromUtf8("0.0 °C ... 0.0 °C\t(01.01.1970 00:00,01.01.1970 00:00)"));

    struct Week {
        int year, month, day;
        int week;
    };
    for (const Week& w : {Week{2023, 1, 2, 2}, Week{2023, 1, 1, 1}, Week{2024, 1, 1, 1}, Week{2024, 1, 8, 2},
                          Week{2024, 1, 7, 1}}) {
        EXPECT_EQ(TextAt(WMR928InfoPage2(FixedRecord(), localNoon(w.year, w.month, w.day)), 20, 40),
                  QString::asprintf("Regen in akt. Woche (KW %d):", w.week))
            << w.year << "-" << w.month << "-" << w.day;
    }
}

TEST(WeatherInfoPages, TimesInLocalTimeAndAFailedConversion)
{
    const ScopedTimeZone utc("UTC");
    EXPECT_EQ(FormatWMR928Time(0), "01.01.1970 00:00");
    EXPECT_EQ(FormatWMR928Time(-1), "31.12.1969 23:59");
    // Every 32-bit time converts here; only a conversion that fails shows no date.
    EXPECT_EQ(FormatWMR928Time(INT32_MIN), "13.12.1901 20:45");
    EXPECT_EQ(FormatWMR928Time(INT32_MAX), "19.01.2038 03:14");
    const LOCALTIMECONVERSION failing = [](const std::time_t*, std::tm*) -> std::tm* { return nullptr; };
    EXPECT_EQ(FormatWMR928Time(0, failing), "--.--.---- --:--");
}

// The window's client area (inside its border of one pixel) against the page painted on white,
// for a display that holds the record and names page 1, then page 2. The display is not placed:
// no receiver runs and nothing is posted.
TEST(WeatherInfoWindow, PaintsThePageTheDisplayNamesFromItsRecord)
{
    const ScopedTimeZone utc("UTC");
    const TIMESOURCE previous = a_SetTimeSource([] { return std::time_t(1204718400); });  // 5 March 2008
    TraceCollector trace;
    const WMR928DATA record = FixedRecord();
    WMR928PROPERTIES control;
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    control.StoreDatagram(bytes.data(), bytes.size());
    const auto drawn = [](auto paint) {
        QImage image(538, 258, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        paint(dc);
        return image;
    };
    // A window made after the page is named: the display opens none itself, having no window.
    const auto client = [&](int page) {
        control.ShowInfo(page);
        CWMR928InfoWindow window(nullptr, control);
        window.resize(540, 260);
        return window.grab().toImage().copy(1, 1, 538, 258).convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(client(1), drawn([&](QPainter& dc) { PaintWMR928InfoPage1(dc, record); }));
    EXPECT_EQ(client(2), drawn([&](QPainter& dc) { PaintWMR928InfoPage2(dc, record, a_GetLocalTime()); }));
    a_SetTimeSource(previous);
}

}  // namespace
