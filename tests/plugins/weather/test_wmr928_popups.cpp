// The weather display's pop-ups: the keys that open and close the windows, clicks into them, and
// the days the history graph asks of a history script in the test's folder. The information
// pages' texts and pictures are tested without the module in test_wmr928_info_pages.cpp.
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "weather/CWMR928GraphWindow.h"
#include "ScopedTimeZone.h"
#include "WeatherPage.h"

#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <sys/stat.h>

#include <csignal>

namespace {

// 5 March 2008, 12:00 UTC.
constexpr std::time_t kTestDay = 1204718400;

// The weather display in UTC on 5 March 2008, with a history script in the test's folder that
// notes its arguments and prints three samples.
class WeatherPopups : public WeatherPage {
protected:
    // Base set-up comes first; then the clock is pinned to kTestDay and the settings file is
    // redirected to the test folder, so the graph's history command resolves to the folder's
    // history.sh. The default script writes three samples, one of them 11.25, which the graph test
    // later finds as the maximum.
    void SetUp() override
    {
        WeatherPage::SetUp();
        // The previous time source is kept so TearDown can put it back for later tests.
        m_previousTime = a_SetTimeSource([] { return kTestDay; });
        m_previousSettings = CSettingsProfile::GetFile();
        CSettingsProfile::SetFile(folder.file("Kelo.ini"));
        CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::WEATHER_HISTORY_COMMAND.key,
                                      folder.file("history.sh") + " ");
        Script("printf '00:10:00 3.5\\n12:00:00 11.25\\n23:50:00 -2.0\\n'\n");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the display goes before the settings file and the clock
        // it read are restored.
        WeatherPage::TearDown();
        CSettingsProfile::SetFile(m_previousSettings);
        a_SetTimeSource(m_previousTime);
    }
    // The history script: notes its arguments, then runs `body`.
    void Script(const std::string& body)
    {
        // The script writes its arguments to an args file beside itself, then runs the body, so
        // calling Script again replaces what it prints but keeps the recording of each request.
        folder.write("history.sh", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\n" + body);
        ::chmod(folder.file("history.sh").c_str(), 0755);
    }
    bool AskedFor(const std::string& arguments)
    {
        // The expected text ends in a newline because echo adds one. The wait is long because the
        // script runs as a separate process.
        return pumpUntil([&] { return folder.read("args") == arguments + "\n"; }, 10000);
    }
    void Key(Qt::Key key)
    {
        // Only a release is sent, since the display turns released keys into info lines.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(weather, &release);
    }
    // Each helper returns null while its window is closed, which is how the tests see a close.
    static HWND Info() { return a_FindTopLevelWindow("WMR928INFO", "WMR928Info"); }
    static HWND Graph() { return a_FindTopLevelWindow("WMR928GRAPH", "WMR928Graph"); }
    const ScopedTimeZone utc{"UTC"};

private:
    TIMESOURCE m_previousTime;
    std::string m_previousSettings;
};

// The information window paints the page the display names (test_wmr928_info_pages.cpp).
TEST_F(WeatherPopups, KeysOneTwoTwoThreeOpenPageOneCloseItOpenPageTwoAndTheGraph)
{
    Key(Qt::Key_1);
    // A QPointer turns null once the widget is deleted, so the test can wait out the fade at 765,
    // after Info() has already stopped finding the window.
    QPointer<QWidget> first = Info();
    ASSERT_NE(first, nullptr) << testing::PrintToString(trace.lines());
    EXPECT_EQ(first->size(), QSize(540, 260));
    EXPECT_EQ(first->parentWidget(), weather);
    EXPECT_EQ(Control().InfoPage(), 1);
    const QImage pageOne = first->grab().toImage();

    Key(Qt::Key_2);
    EXPECT_EQ(Info(), nullptr) << "page 1 closes; it does not turn to page 2";
    EXPECT_TRUE(pumpUntil([&] { return first.isNull(); })) << "gone once faded out";

    Key(Qt::Key_2);
    HWND second = Info();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Control().InfoPage(), 2);
    EXPECT_NE(second->grab().toImage(), pageOne);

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
    // The info and graph windows are children of weather (see 759 and 777), so deleting the
    // display takes both with it.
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
    // The script notes its own pid, then uses exec so that the sleeping process keeps that pid.
    Script("echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 3600\n");
    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=3")), 1);
    HWND graph = Graph();
    ASSERT_NE(graph, nullptr);
    const pid_t first = takeWrittenPid(folder, "pid");
    ASSERT_NE(first, 0);
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(10, 100));
    // kill with signal 0 fails only when no such process exists; an unreaped zombie would still
    // answer 0, so this checks that the old fetch was both killed and reaped.
    EXPECT_EQ(::kill(first, 0), -1) << "killed and reaped before the new fetch began";
    const pid_t second = takeWrittenPid(folder, "pid");
    ASSERT_NE(second, 0);
    delete weather;
    EXPECT_EQ(::kill(second, 0), -1) << "killed and joined as the window went";
}

}  // namespace
