// The weather display and its station's gateway on the multicast channel: records received,
// datagrams of other sizes ignored, polls after silence, and random datagrams. The control binds
// the channel's own port, so these tests run only in a network namespace of their own
// (tests/e2e/test_channel_netns.sh), where the loopback interface is the channel's.
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "weather/CWMR928GraphWindow.h"
#include "weather/CWMR928InfoWindow.h"
#include "FakeHeatingGateway.h"
#include "NetworkNamespace.h"
#include "WeatherPage.h"

#include <QCoreApplication>
#include <QImage>

#include <sys/stat.h>

#include <cstdlib>
#include <random>

namespace {

using Gateway = FakeHeatingGateway;

// The weather station's port on the channel.
constexpr uint16_t kWeatherPort = 1502;

class WeatherChannel : public WeatherPage {
protected:
    void SetUp() override
    {
        SKIP_OUTSIDE_CHANNEL_NAMESPACE();
        UseLoopbackChannel(folder.file("Kelo.ini"));
        WeatherPage::SetUp();
        gateway = std::make_unique<Gateway>(kWeatherPort);
        ASSERT_TRUE(gateway->IsBound());
        record.outdoor.temperature = 4.5f;
        record.pressure = 1013;
        record.windDirection = 90;
        ASSERT_TRUE(Send(record));
    }
    void TearDown() override
    {
        gateway.reset();
        WeatherPage::TearDown();
    }

    // Sends the record until the control holds it.
    bool Send(const WMR928DATA& sent)
    {
        const std::vector<uint8_t> bytes = Bytes(sent);
        for (;;) {  // a datagram lost on the way is sent again
            gateway->Send(bytes);
            if (pumpUntil([&] { return Bytes(Record()) == bytes; }, 100))
                return true;
        }
    }
    // Waits for the gateway to hold `count` datagrams from the control; false when more came.
    bool GatewayHolds(size_t count)
    {
        pumpUntil([&] { return gateway->ReceivedCount() >= count; });
        pumpUntil([] { return false; }, 50);  // a further one would be in by now
        return gateway->ReceivedCount() == count;
    }
    // One timer tick of the control at `ms` after the clock's start.
    void TickAt(uint32_t ms)
    {
        clock.set(kStart + ms);
        SendMessage(weather, WM_TIMER, 0, 0);
    }

    WMR928DATA record{};
    std::unique_ptr<Gateway> gateway;
};

TEST_F(WeatherChannel, ARecordFromTheGatewayReachesThePanelAndTheNeedle)
{
    EXPECT_TRUE(trace.contains("wmr928 recvfrom 460 bytes received (127.0.0.1)"));
    ASSERT_TRUE(pumpUntil([&] { return Control().Needle().Target() == 90; }));
    EXPECT_LE(StepsToArrive(), CWMR928Needle::MAX_STEPS);
    EXPECT_EQ(Control().Needle().Angle(), 90.0);
    EXPECT_NE(ChangeMask() & (1u << CWMR928Data::OutdoorTemperature), 0u);
    TickAt(5001);
    EXPECT_EQ(ChangeMask(), 1u << 0);
}

TEST_F(WeatherChannel, OtherSizesChangeNothingAndDoNotCountAsHeard)
{
    std::vector<uint8_t> longer = Bytes(record);
    longer[208] = 0x41;  // another outdoor temperature
    std::vector<uint8_t> shorter(longer.begin(), longer.end() - 1);
    longer.push_back(0);
    TickAt(4000);  // heard at the start: no poll
    ASSERT_TRUE(GatewayHolds(0));
    trace.clear();
    gateway->Send(shorter);
    gateway->Send(longer);
    ASSERT_TRUE(pumpUntil([&] { return trace.contains("wmr928 recvfrom 461 bytes"); }));
    EXPECT_TRUE(trace.contains("wmr928 recvfrom 459 bytes"));
    EXPECT_EQ(Record().outdoor.temperature, 4.5f);
    // Silent since the start: the next check polls with an empty datagram, and traces nothing.
    TickAt(10003);
    ASSERT_TRUE(GatewayHolds(1));
    EXPECT_TRUE(gateway->Received()[0].empty());
    EXPECT_FALSE(trace.contains("WMR928 1"));
}

TEST_F(WeatherChannel, ASilentStationIsPolledOnEveryThirdTick)
{
    // The interval is 2 s; a check is due when more than 5 s have passed since the last one. The
    // first tick checks (heard at the start), then every third one finds the station silent.
    const size_t holds[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (uint32_t tick = 1; tick <= 9; ++tick) {
        TickAt(tick * 2000 + tick);
        EXPECT_TRUE(GatewayHolds(holds[tick - 1])) << "tick " << tick << ": " << gateway->ReceivedCount();
    }
}

TEST_F(WeatherChannel, RandomDatagramsChangeNothingButWhatTheyMayChange)
{
    std::mt19937 random(21);
    for (int i = 0; i < 10000; ++i) {
        std::vector<uint8_t> datagram(random() % 1100);
        if (datagram.size() == CWMR928Data::DATAGRAM_SIZE)
            datagram.push_back(0);
        for (uint8_t& byte : datagram)
            byte = uint8_t(random());
        gateway->Send(datagram);
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    // Datagrams on one socket are taken in order: once this one is in, the others were.
    WMR928DATA last = record;
    last.rainRate = 7;
    ASSERT_TRUE(Send(last));
    EXPECT_EQ(Record().outdoor.temperature, 4.5f);

    // Records of the right size with any content: every direction ends its animation.
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> datagram(CWMR928Data::DATAGRAM_SIZE);
        for (uint8_t& byte : datagram)
            byte = uint8_t(random());
        gateway->Send(datagram);
        if (i % 50 == 0) {
            QCoreApplication::processEvents();
            StepsToArrive(nullptr, CWMR928Needle::MAX_STEPS + 1);
            TickAt(5001 * uint32_t(i / 50 + 1));
        }
    }
    ASSERT_TRUE(Send(last));
    ASSERT_TRUE(pumpUntil([&] { return Control().Needle().Target() == 90; }));
    EXPECT_LE(StepsToArrive(nullptr, CWMR928Needle::MAX_STEPS + 1), CWMR928Needle::MAX_STEPS);
    EXPECT_EQ(Control().Needle().Angle(), 90.0);
}

// The display on its page with the gateway's figures, on a real display
// (tests/e2e/test_channel_screenshots.sh): the picture stays in KELONET_SCREENSHOT_DIR.
class WeatherPicture : public WeatherChannel {};

TEST_F(WeatherPicture, Display)
{
    const char* folderOut = std::getenv("KELONET_SCREENSHOT_DIR");
    if (!folderOut)
        GTEST_SKIP() << "takes its picture under tests/e2e/test_channel_screenshots.sh";
    record.outdoor.temperature = 6.5f;
    record.outdoor.humidity = 81;
    record.indoorTemperature = 21.5f;
    record.indoorHumidity = 45;
    record.sensor2.temperature = 12.5f;
    record.sensor2.humidity = 70;
    record.sensor3.temperature = 18;
    record.sensor3.humidity = 52;
    record.rainRate = 2;
    record.pressure = 1008;
    record.forecast = 6;
    record.windDirection = 292;
    record.windSpeed = 2.5f;
    ASSERT_TRUE(Send(record));
    ASSERT_TRUE(pumpUntil([&] { return Control().Needle().Target() == 292; }));
    window->show();
    weather->show();
    StepsToArrive();
    TickAt(5001);
    pumpUntil([] { return false; }, 200);
    const QImage picture = weather->grab().toImage();
    EXPECT_EQ(picture.pixelColor(5, 5), kFace);
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(folderOut) + "/wmr928_display.png"));
}

// Page 1 of the information window with the gateway's figures, and the history graph of today
// from the demo's history script.
TEST_F(WeatherPicture, InfoPageAndGraph)
{
    const char* folderOut = std::getenv("KELONET_SCREENSHOT_DIR");
    if (!folderOut)
        GTEST_SKIP() << "takes its pictures under tests/e2e/test_channel_screenshots.sh";
    folder.write("Scripts/weather_history.sh",
                 ReadFile(KELONET_SOURCE_DIR "/programfolder/Scripts/weather_history.sh"));
    ::chmod(folder.file("Scripts/weather_history.sh").c_str(), 0755);
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::WEATHER_HISTORY_COMMAND.key,
                                  "Scripts/weather_history.sh ");
    record.windStatus = 5;
    record.windSpeedMean = 2.5f;
    record.windChill = 3;
    record.rainTotal = 120.5f;
    record.rainAtDayStart = 118.0f;
    record.seaLevelPressure = 1012.5f;
    record.clockDay = 3;
    record.clockMonth = 7;
    record.clockYear = 2008;
    record.clockHour = 9;
    record.clockMinute = 5;
    ASSERT_TRUE(Send(record));
    window->show();
    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=1")), 1);
    HWND info = a_FindTopLevelWindow(CWMR928InfoWindow::CLASS_NAME, CWMR928InfoWindow::TITLE);
    ASSERT_NE(info, nullptr);
    pumpUntil([&] { return info->windowOpacity() >= 1.0; }, 1000);
    const QImage infoPicture = info->grab().toImage();
    EXPECT_EQ(infoPicture.size(), QSize(540, 260));
    EXPECT_EQ(infoPicture.pixelColor(300, 5), QColor(Qt::white));
    EXPECT_TRUE(infoPicture.save(QString::fromLocal8Bit(folderOut) + "/wmr928_info.png"));

    ASSERT_EQ(Control().OnLoad(0, reinterpret_cast<long>("info=3")), 1);
    auto* graph = static_cast<CWMR928GraphWindow*>(
        a_FindTopLevelWindow(CWMR928GraphWindow::CLASS_NAME, CWMR928GraphWindow::TITLE));
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return graph->History().HasCurve(); })) << "the demo's history script";
    EXPECT_EQ(graph->History().Points().size(), 144u);
    pumpUntil([&] { return graph->windowOpacity() >= 1.0; }, 1000);
    const QImage graphPicture = graph->grab().toImage();
    EXPECT_TRUE(graphPicture.save(QString::fromLocal8Bit(folderOut) + "/wmr928_graph.png"));
}

}  // namespace
