// The weather display's pop-ups: the information pages' texts from a fixed record on test dates,
// the keys that open and close the windows, clicks into them, and the days the history graph asks
// of a history script in the test's folder.
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "weather/CWMR928GraphWindow.h"
#include "ScopedTimeZone.h"
#include "weather/WMR928InfoPages.h"
#include "WeatherPage.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <sys/stat.h>

#include <climits>
#include <csignal>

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

// 5 March 2008, 12:00 UTC.
constexpr std::time_t kTestDay = 1204718400;

// The weather display in UTC on 5 March 2008, with a history script in the test's folder that
// notes its arguments and prints three samples.
class WeatherPopups : public WeatherPage {
protected:
    void SetUp() override
    {
        WeatherPage::SetUp();
        m_previousTime = a_SetTimeSource([] { return kTestDay; });
        m_previousSettings = CSettingsProfile::GetFile();
        CSettingsProfile::SetFile(folder.file("Kelo.ini"));
        CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::WEATHER_HISTORY_COMMAND.key,
                                      folder.file("history.sh") + " ");
        Script("printf '00:10:00 3.5\\n12:00:00 11.25\\n23:50:00 -2.0\\n'\n");
    }
    void TearDown() override
    {
        WeatherPage::TearDown();
        CSettingsProfile::SetFile(m_previousSettings);
        a_SetTimeSource(m_previousTime);
    }
    // The history script: notes its arguments, then runs `body`.
    void Script(const std::string& body)
    {
        folder.write("history.sh", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\n" + body);
        ::chmod(folder.file("history.sh").c_str(), 0755);
    }
    bool AskedFor(const std::string& arguments)
    {
        return pumpUntil([&] { return folder.read("args") == arguments + "\n"; }, 10000);
    }
    void Key(Qt::Key key)
    {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(weather, &release);
    }
    static HWND Info() { return a_FindTopLevelWindow("WMR928INFO", "WMR928Info"); }
    static HWND Graph() { return a_FindTopLevelWindow("WMR928GRAPH", "WMR928Graph"); }
    // The window's client area (inside its border) as drawn.
    static QImage Client(HWND window) { return window->grab().toImage().copy(1, 1, 538, 258); }
    // A page as drawn on white into a client area.
    template <class Paint>
    static QImage Drawn(Paint paint)
    {
        QImage image(538, 258, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        paint(dc);
        return image;
    }

    const ScopedTimeZone utc{"UTC"};

private:
    TIMESOURCE m_previousTime;
    std::string m_previousSettings;
};

TEST_F(WeatherPopups, KeysOneTwoTwoThreeOpenPageOneCloseItOpenPageTwoAndTheGraph)
{
    const WMR928DATA record = FixedRecord();
    Deliver(record);
    Key(Qt::Key_1);
    QPointer<QWidget> first = Info();
    ASSERT_NE(first, nullptr) << testing::PrintToString(trace.lines());
    EXPECT_EQ(first->size(), QSize(540, 260));
    EXPECT_EQ(first->parentWidget(), weather);
    EXPECT_EQ(Client(first).convertToFormat(QImage::Format_RGB32),
              Drawn([&](QPainter& dc) { PaintWMR928InfoPage1(dc, record); }));

    Key(Qt::Key_2);
    EXPECT_EQ(Info(), nullptr) << "page 1 closes; it does not turn to page 2";
    EXPECT_TRUE(pumpUntil([&] { return first.isNull(); })) << "gone once faded out";

    Key(Qt::Key_2);
    HWND second = Info();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Client(second).convertToFormat(QImage::Format_RGB32),
              Drawn([&](QPainter& dc) { PaintWMR928InfoPage2(dc, record, a_GetLocalTime()); }));

    Key(Qt::Key_3);
    HWND graph = Graph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->size(), QSize(540, 260));
    EXPECT_EQ(graph->parentWidget(), weather);
    EXPECT_EQ(Info(), second) << "the graph opens beside the information window";
    EXPECT_TRUE(AskedFor("20080305 500"));
}

TEST_F(WeatherPopups, AClickClosesTheInfoWindowAndBothGoWithTheDisplay)
{
    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=1")), 1);
    QPointer<QWidget> info = Info();
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(Info(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return info.isNull(); }));

    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=2")), 1);
    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=3")), 1);
    info = Info();
    QPointer<QWidget> graph = Graph();
    ASSERT_TRUE(info && graph);
    QTest::mouseClick(info, Qt::RightButton, {}, QPoint(300, 200));
    EXPECT_EQ(Info(), info.data()) << "only the left button closes it";
    delete weather;
    EXPECT_TRUE(info.isNull());
    EXPECT_TRUE(graph.isNull());
}

TEST_F(WeatherPopups, GraphClicksAskForTheDayBeforeAndAfter)
{
    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=3")), 1);
    auto* graph = static_cast<CWMR928GraphWindow*>(Graph());
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(AskedFor("20080305 500"));
    ASSERT_TRUE(pumpUntil([&] { return graph->History().HasCurve(); }));
    EXPECT_EQ(graph->History().Maximum(), 11.25f);
    // The client area is 538 pixels wide: the left half ends at 269.
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(1 + 268, 100));
    EXPECT_TRUE(AskedFor("20080304 498"));
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(1 + 269, 100));
    EXPECT_TRUE(AskedFor("20080305 498"));
    EXPECT_NE(Graph(), nullptr) << "a click does not close the graph";
}

TEST_F(WeatherPopups, AClickWhileAFetchRunsKillsTheOlderOneAndTheWindowTheNewer)
{
    Script("echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 3600\n");
    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=3")), 1);
    HWND graph = Graph();
    ASSERT_NE(graph, nullptr);
    const pid_t first = takeWrittenPid(folder, "pid");
    ASSERT_NE(first, 0);
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_EQ(::kill(first, 0), -1) << "killed and reaped before the new fetch began";
    const pid_t second = takeWrittenPid(folder, "pid");
    ASSERT_NE(second, 0);
    delete weather;
    EXPECT_EQ(::kill(second, 0), -1) << "killed and joined as the window went";
}

}  // namespace
