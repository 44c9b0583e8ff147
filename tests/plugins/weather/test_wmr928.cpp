// The weather display on its page: the needle on a test clock, the panel's pictures, the `info`
// command and the keyboard. Records are handed to the control as its receive thread does; the
// channel itself is tested in test_wmr928_channel.cpp, the record's store and the compass alone in
// test_wmr928_record.cpp.
#include "PeakMemory.h"
#include "QueuedCallCount.h"
#include "WeatherPage.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

// ---- the display --------------------------------------------------------------------------------

class Weather : public WeatherPage {};

TEST_F(Weather, ANewControlsNeedleTurnsFromSouthToNorthInOneHundredFifteenSteps)
{
    EXPECT_EQ(a_GetClassModule("WMR928"), a_GetModuleByName("KeloSupportLib"));
    EXPECT_EQ(Object("Weather1")->m_dwTimer, 2000u);
    EXPECT_EQ(Control().Needle().Angle(), 180.0);
    EXPECT_EQ(StepsToArrive(), 115);
    EXPECT_EQ(Control().Needle().Angle(), 0.0);
    EXPECT_TRUE(Control().Needle().Arrived());
}

TEST_F(Weather, TheNeedleTurnsTheShortWayRound)
{
    struct Case {
        uint32_t from, to;
        double first;  // the angle the needle turns from
    };
    for (const Case& c : {Case{350, 10, -10}, Case{10, 350, 370}, Case{90, 270, 90}}) {
        WMR928DATA record{};
        record.windDirection = c.from;
        Deliver(record);
        StepsToArrive();
        record.windDirection = c.to;
        Deliver(record);
        EXPECT_EQ(Control().Needle().Angle(), c.first) << c.from << " to " << c.to;
        std::vector<double> angles;
        StepsToArrive(&angles);
        ASSERT_FALSE(angles.empty());
        EXPECT_EQ(angles.back(), double(c.to));
        const double way = std::fabs(double(c.to) - c.first);
        for (double angle : angles)
            EXPECT_LE(std::fabs(angle - c.first), way) << c.from << " to " << c.to << ": " << angle;
    }
}

TEST_F(Weather, DirectionsBeyondACircleAreNormalisedAndTheAnimationEnds)
{
    StepsToArrive();
    WMR928DATA record{};
    for (uint32_t direction : {5000u, 360u, 4294967295u, 180u}) {
        record.windDirection = direction;
        Deliver(record);
        EXPECT_LE(StepsToArrive(nullptr, 201), CWMR928Needle::MAX_STEPS) << direction;
        EXPECT_FALSE(a_HasTimer(weather, WMR928PROPERTIES::NEEDLE_TIMER)) << direction;
        EXPECT_EQ(Control().Needle().Angle(), double(direction % 360)) << direction;
    }
}

TEST_F(Weather, AnIdenticalDatagramChangesNothingAndStartsNoAnimation)
{
    WMR928DATA record{};
    record.windDirection = 200;
    record.windSpeed = 2.5f;
    record.outdoor.temperature = 3.5f;
    Deliver(record);
    StepsToArrive();
    CheckTick();  // draws the changed items and clears their bits
    ASSERT_EQ(ChangeMask(), 1u << 0);  // the gauge's bit stays
    Store(Bytes(record));
    pumpUntil([] { return false; }, 50);  // a direction posted by mistake would be in by now
    EXPECT_EQ(ChangeMask(), 1u << 0);
    EXPECT_FALSE(a_HasTimer(weather, WMR928PROPERTIES::NEEDLE_TIMER));
}

TEST_F(Weather, TheForecastCodeChoosesThePicture)
{
    // The pictures' centre and a point left of the sun, as the panel shows them.
    const QPoint centre = CWMR928Panel::FORECAST.topLeft() + QPoint(64, 64);
    const QPoint left = CWMR928Panel::FORECAST.topLeft() + QPoint(30, 64);
    const QColor sun(255, 210, 31);
    struct Case {
        uint8_t code;
        QColor atCentre, atLeft;
    };
    for (const Case& c : {Case{12, sun, kFace}, Case{4, QColor(), Qt::white}}) {
        WMR928DATA record{};
        record.forecast = c.code;
        Deliver(record);
        CheckTick();
        const QImage panel = weather->grab().toImage();
        if (c.atCentre.isValid()) {
            EXPECT_EQ(panel.pixelColor(centre), c.atCentre) << int(c.code);
        } else {
            EXPECT_NE(panel.pixelColor(centre), sun) << int(c.code);
        }
        EXPECT_EQ(panel.pixelColor(left), c.atLeft) << int(c.code);
    }
}

TEST_F(Weather, PanelShowsTheValuesWhereTheyChanged)
{
    WMR928DATA record{};
    record.outdoor.temperature = -3.5f;
    record.pressure = 1013;
    Deliver(record);
    const QImage before = weather->grab().toImage();
    const QRect outdoor(180, 50, 120, 20);
    const QRect indoor(180, 75, 120, 20);
    CheckTick();
    const QImage after = weather->grab().toImage();
    EXPECT_NE(before.copy(outdoor), after.copy(outdoor));
    EXPECT_EQ(before.copy(indoor), after.copy(indoor));
    // Nothing changed since: a further check draws no value again.
    EXPECT_EQ(ChangeMask() & ~1u, 0u);
}

TEST_F(Weather, ALargeControlShowsItsFaceAroundItsItems)
{
    Load("control=0x00000000 WMR928 \"Wide\" 0x50000000 10,10,600x500\n");
    const QSize items = CWMR928Panel::EXTENT.size();
    const QImage wide = Window("Wide")->grab().toImage();
    ASSERT_EQ(wide.size(), QSize(600, 500));
    EXPECT_EQ(wide.copy(0, 0, 430, 400), weather->grab().toImage()) << "the 430x400 control's whole face";
    for (const QPoint point : {QPoint(599, 0), QPoint(0, 499), QPoint(599, 499), QPoint(items.width(), 20)})
        EXPECT_EQ(wide.pixelColor(point), kFace) << point.x() << "," << point.y();
}

// A panel keeps no picture: fifty displays of 430 x 400, each painted, cost no more than fifty of
// one pixel (their threads and windows alike), where a picture of their items would take 637 KiB
// each.
TEST_F(Weather, DisplaysKeepNoPictureOfTheirPanel)
{
    constexpr int kDisplays = 50;
    QImage canvas(430, 400, QImage::Format_RGB32);
    const auto growth = [&](const std::string& name, const std::string& size) {
        std::string lines;
        for (int i = 0; i < kDisplays; ++i)
            lines += "control=0x00000000 WMR928 \"" + name + std::to_string(i) + "\" 0x50000000 10,10," + size + "\n";
        ResetPeak();
        const long before = PeakKiB();
        Load(lines);
        for (int i = 0; i < kDisplays; ++i)
            Window((name + std::to_string(i)).c_str())->render(&canvas);
        return PeakKiB() - before;
    };
    const long small = growth("Small", "1x1");
    EXPECT_LT(growth("Large", "430x400") - small, kDisplays * 637 / 4);
}

TEST_F(Weather, InfoTogglesItsWindowsAndRefusesOtherPages)
{
    const auto line = [&](const std::string& text) {
        const std::string full = "Weather1*" + text;
        return root.OnLoad(0, reinterpret_cast<long>(full.c_str()));
    };
    EXPECT_EQ(line("info=1"), 1);
    EXPECT_NE(a_FindTopLevelWindow("WMR928INFO", "WMR928Info"), nullptr);
    EXPECT_EQ(line("info=3"), 1);
    EXPECT_NE(a_FindTopLevelWindow("WMR928GRAPH", "WMR928Graph"), nullptr);
    trace.clear();
    EXPECT_EQ(line("info=7"), 0);
    EXPECT_TRUE(trace.contains("Error reading line info=7"));
    EXPECT_EQ(Control().InfoPage(), 7);  // kept all the same
    EXPECT_EQ(line("info=sunny"), 0);
    EXPECT_EQ(Control().InfoPage(), 7);
    EXPECT_EQ(line("click=info=1"), 0);
    EXPECT_TRUE(trace.contains("WMR928 Keyword not found: click"));
    // A get gives nothing.
    std::array<char, REQUEST_TEXT_SIZE> buffer{};
    REQUESTITEM get{REQ_GET, 0, TYPE_TEXT, 0, buffer.data()};
    get.pKeyword = "info";
    EXPECT_EQ(SendMessage(weather, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&get)), 0);
    EXPECT_STREQ(buffer.data(), "");
}

TEST_F(Weather, ReleasedKeysBecomeInfoLinesAndAPressTakesTheFocus)
{
    window->show();
    weather->show();  // the page shows its layers' controls
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }));
    SendMessage(weather, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(weather->hasFocus());

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* line;
        int page;
    };
    for (const Case& c : {Case{Qt::Key_2, Qt::NoModifier, nullptr, 2}, Case{Qt::Key_3, Qt::NoModifier, nullptr, 3},
                          Case{Qt::Key_A, Qt::NoModifier, "Error reading line info=A", 3},
                          Case{Qt::Key_1, Qt::KeypadModifier, "Error reading line info=a", 3}}) {
        trace.clear();
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        QCoreApplication::sendEvent(weather, &release);
        EXPECT_EQ(Control().InfoPage(), c.page) << c.key;
        if (c.line) {
            EXPECT_TRUE(trace.contains(c.line)) << c.line;
        }
    }
    // In design mode the press goes to the page, and the focus stays where it is.
    weather->clearFocus();
    Object("Weather1")->m_nEditMark = 1;
    SendMessage(weather, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_FALSE(weather->hasFocus());
}

TEST_F(Weather, TheReceiveThreadHandsTheDirectionToTheUserInterfaceThread)
{
    StepsToArrive();
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        WMR928DATA record{};
        for (uint32_t i = 1; i <= 200; ++i) {
            record.windDirection = i % 2 ? 90 : 270;
            record.outdoor.temperature = float(i);
            record.forecast = uint8_t(i);
            Store(Bytes(record));
        }
        done = true;
    });
    // Meanwhile the user-interface thread draws what changed and steps the needle.
    while (!done) {
        CheckTick();
        clock.advance(1);
        a_RunWindowTimers();
        QCoreApplication::processEvents();
    }
    receiver.join();
    ASSERT_TRUE(pumpUntil([&] { return Control().Needle().Target() == 270; }));
    EXPECT_TRUE(a_HasTimer(weather, WMR928PROPERTIES::NEEDLE_TIMER));
    EXPECT_FALSE(trace.contains("off the user-interface thread"));
    EXPECT_EQ(Record().outdoor.temperature, 200.0f);
}

// A flood of datagrams while the user-interface thread does not run leaves one hand-over in its
// queue, and it carries the newest direction; the next datagram after it is served posts again.
TEST_F(Weather, AFloodOfDirectionsLeavesOneHandOverWithTheNewest)
{
    WMR928PROPERTIES& control = Control();
    StepsToArrive();
    QCoreApplication::processEvents();
    QueuedCallCount served;
    for (uint32_t round = 1; round <= 2; ++round) {
        std::thread receiver([&] {
            WMR928DATA record{};
            for (uint32_t i = 1; i <= 5000; ++i) {
                record.windDirection = (i * 7 + round) % 360;
                Store(control, Bytes(record));
            }
        });
        receiver.join();
        served.count = 0;
        QCoreApplication::processEvents();
        EXPECT_EQ(served.count, 1) << "round " << round;
        EXPECT_EQ(control.Needle().Target(), (5000 * 7 + round) % 360) << "round " << round;
    }
}

}  // namespace
