// The weather history's core, driven directly with a history script in the test's folder: the
// command line for a day, reading samples, the curve with its extremes and scale, failures, and
// fetches that are overtaken or outlived.
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "weather/CWeatherHistory.h"
#include "weather/PaintWMR928Graph.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <sys/stat.h>

#include <cmath>
#include <future>
#include <optional>

namespace {

// The graph window's client area drawn on white.
QImage Painted(const CWeatherHistory& history)
{
    QImage image(540, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    PaintWMR928Graph(dc, history, image.size());
    return image;
}

// Some pixel within 2 pixels of (x, y) is mostly red.
bool RedNear(const QImage& image, int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(x + dx, y + dy);
            if (c.red() > 200 && c.green() < 150 && c.blue() < 150)
                return true;
        }
    return false;
}

// 5 March 2008, 12:00 UTC.
constexpr std::time_t kTestDay = 1204718400;

class WeatherHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousTime = a_SetTimeSource([] { return kTestDay; });
        m_previousSettings = CSettingsProfile::GetFile();
        CSettingsProfile::SetFile(folder.file("Kelo.ini"));
        CSettingsProfile::WriteInt(CSettingsProfile::SECTION, KeloSupportSettings::COMMAND_TIME_LIMIT.key, 60000);
        CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::WEATHER_HISTORY_COMMAND.key,
                                      folder.file("history.sh") + " ");
        Script("echo \"$@\" > \"$(dirname \"$0\")/args\"\n"
               "printf '00:10:00 3.5\\n12:00:00 11.25\\nno sample here\\n23:50:00 -2.0'\n");
    }
    void TearDown() override
    {
        CSettingsProfile::SetFile(m_previousSettings);
        a_SetTimeSource(m_previousTime);
    }
    void Script(const std::string& body)
    {
        folder.write("history.sh", "#!/bin/sh\n" + body);
        ::chmod(folder.file("history.sh").c_str(), 0755);
    }
    // Fetches and waits for the completion; false when the fetch did not start.
    bool FetchCompleted(CWeatherHistory& history, int points)
    {
        if (!history.Fetch(points))
            return false;
        completions.get_future().wait();
        completions = std::promise<void>();
        history.Rebuild();
        return true;
    }
    bool WaitUntilIdle(const CWeatherHistory& history)
    {
        return pumpUntil([&] { return !history.IsFetching(); });
    }

    const ScopedTimeZone utc{"UTC"};
    TempProgramFolder folder;
    std::promise<void> completions;
    CWeatherHistory::Completed completed = [this] { completions.set_value(); };

private:
    TIMESOURCE m_previousTime;
    std::string m_previousSettings;
};

}  // namespace

TEST_F(WeatherHistory, ScriptOutputBecomesTheDaysCurve)
{
    CWeatherHistory history(completed);
    EXPECT_FALSE(history.HasCurve());
    ASSERT_TRUE(FetchCompleted(history, 500));
    EXPECT_EQ(folder.read("args"), "20080305 500\n");
    ASSERT_EQ(history.Points().size(), 3u);
    EXPECT_EQ(history.Points()[0].x, 600);
    EXPECT_EQ(history.Points()[1].x, 43200);
    EXPECT_EQ(history.Points()[2].x, 85800);
    EXPECT_EQ(history.Maximum(), 11.25f);
    EXPECT_EQ(history.MaximumTime(), 12 * 3600);
    EXPECT_EQ(history.Minimum(), -2.0f);
    EXPECT_EQ(history.MinimumTime(), 23 * 3600 + 50 * 60);
    EXPECT_EQ(history.GetScale().bottom, -3);
    EXPECT_EQ(history.GetScale().top, 12);
    // 500 x 220 pixels for 86,400 s and 15 degrees, from (20, 240).
    const QImage image = Painted(history);
    EXPECT_TRUE(RedNear(image, 270, 31)) << "the curve through 12:00, 11.25";
    EXPECT_TRUE(RedNear(image, 517, 225)) << "the curve through 23:50, -2.0";

    history.MoveDays(-1);
    ASSERT_TRUE(FetchCompleted(history, 498));
    EXPECT_EQ(folder.read("args"), "20080304 498\n");
}

TEST(WeatherHistorySamples, OnlyFiniteTimeValueLinesAreSamples)
{
    const auto samples =
        CWeatherHistory::ParseSamples("7:5:3 1\nheader\n\n1:0:0 nan\n2:0:0 inf\n3:0:0 -inf\n4:0:0 2.5");
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].hour, 7);
    EXPECT_EQ(samples[0].minute, 5);
    EXPECT_EQ(samples[0].second, 3);
    EXPECT_EQ(samples[0].value, 1.0f);
    EXPECT_EQ(samples[1].SecondOfDay(), 4 * 3600);
}

// The fields of a line may be any int: every line whose four fields read stays a sample, and its
// second of the day is the whole-number one, never an overflow.
TEST_F(WeatherHistory, HugeTimeFieldsKeepTheirSamplesAndExactSeconds)
{
    struct Case {
        const char* line;
        int64_t second;
    };
    const Case cases[] = {
        {"23333333:0:0 1", 83999998800},
        {"2147483647:2147483647:2147483647 2", 7861937631667},
        {"-2147483648:-2147483648:-2147483648 3", -7861937635328},
        {"1:2:3 4", 3723},
    };
    std::string output;
    for (const Case& c : cases)
        output += std::string(c.line) + "\n";
    const auto samples = CWeatherHistory::ParseSamples(output);
    ASSERT_EQ(samples.size(), std::size(cases));
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].SecondOfDay(), cases[i].second) << cases[i].line;

    // The curve takes them as they are; the marks keep the exact seconds.
    Script("printf '23333333:0:0 9\\n-2147483648:0:0 -9\\n'\n");
    CWeatherHistory history(completed);
    ASSERT_TRUE(FetchCompleted(history, 500));
    ASSERT_EQ(history.Points().size(), 2u);
    EXPECT_EQ(history.MaximumTime(), 83999998800);
    EXPECT_EQ(history.MinimumTime(), int64_t(-2147483648LL) * 3600);
    EXPECT_EQ(history.Points()[0].x, float(83999998800));
    Painted(history);
}

TEST_F(WeatherHistory, AbsurdSamplesKeepTheScaleBounded)
{
    Script("echo '01:00:00 1e30'; echo '02:00:00 -3e38'; echo '03:00:00 nan'\n");
    CWeatherHistory history(completed);
    ASSERT_TRUE(FetchCompleted(history, 500));
    EXPECT_EQ(history.Points().size(), 2u);
    EXPECT_EQ(history.GetScale().top, CWeatherHistory::SCALE_LIMIT);
    EXPECT_EQ(history.GetScale().bottom, -CWeatherHistory::SCALE_LIMIT);
    // Drawn on an unbounded scale, its grid of a line per degree would take billions of lines.
    const QImage image = Painted(history);
    EXPECT_TRUE(RedNear(image, 20 + 3600 * 500 / 86400, 20)) << "drawn at the top edge";
}

TEST_F(WeatherHistory, FailingCommandKeepsThePreviousCurve)
{
    CWeatherHistory history(completed);
    ASSERT_TRUE(FetchCompleted(history, 500));
    Script("echo '01:00:00 40'; exit 1\n");
    ASSERT_TRUE(history.Fetch(500));
    ASSERT_TRUE(WaitUntilIdle(history));
    history.Rebuild();
    EXPECT_EQ(history.Points().size(), 3u);
    EXPECT_EQ(history.Maximum(), 11.25f);
}

TEST_F(WeatherHistory, NewFetchOrTheEndKillsTheOlderOne)
{
    // The command outlives the test runner's time-out: a fetch or an end that waited for it
    // would not end.
    Script("echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 3600\n");
    std::optional<CWeatherHistory> history;
    history.emplace(completed);
    ASSERT_TRUE(history->Fetch(500));
    const pid_t first = takeWrittenPid(folder, "pid");
    ASSERT_NE(first, 0);
    ASSERT_TRUE(history->Fetch(500));
    EXPECT_EQ(::kill(first, 0), -1) << "killed and reaped before the new fetch began";
    const pid_t second = takeWrittenPid(folder, "pid");
    ASSERT_NE(second, 0);
    history.reset();
    EXPECT_EQ(::kill(second, 0), -1) << "killed and joined by the destructor";
}

TEST_F(WeatherHistory, NoCommandWithoutASettingOrWithAnOptionForAProgram)
{
    CWeatherHistory history(completed);
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::WEATHER_HISTORY_COMMAND.key, "");
    EXPECT_FALSE(history.Fetch(500));
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::WEATHER_HISTORY_COMMAND.key, "-x ");
    EXPECT_FALSE(history.Fetch(500));
}
