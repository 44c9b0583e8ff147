// Heating controllers and their gateway on the multicast channel: datagrams received, changes and
// polls sent on the timer tick, two controls on one port. The controls bind the channel's own
// port, so these tests run only in a network namespace of their own
// (tests/e2e/test_channel_netns.sh), where the loopback interface is the channel's.
#include "FakeHeatingGateway.h"
#include "HeatingControlPage.h"
#include "house/LOGAMATICPROPERTIES.h"
#include "NetworkNamespace.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <dirent.h>

#include <atomic>
#include <cstdlib>
#include <random>

namespace {

using Gateway = FakeHeatingGateway;

const Gateway::Value kCounter{0xD9, 0x86, 0x04, 0x00};  // 296665 minutes

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

class LogamaticChannel : public HeatingControlPage {
protected:
    void SetUp() override
    {
        SKIP_OUTSIDE_CHANNEL_NAMESPACE();
        UseLoopbackChannel(folder.file("Kelo.ini"));
        HeatingControlPage::SetUp();
        gateway = std::make_unique<Gateway>();
        ASSERT_TRUE(gateway->IsBound());
        // The control's channel is up once it has taken a datagram.
        ASSERT_TRUE(Deliver(Gateway::AllPoints({{1, {0xFB}}, {4, kCounter}, {11, {0x81, 133}}}), "data.aussen", "-5"));
        // The first tick after the control was made checks for silence: heard just now.
        TickAt(0);
        ASSERT_TRUE(GatewayHolds(0));
    }
    void TearDown() override
    {
        gateway.reset();
        HeatingControlPage::TearDown();
    }

    // Sends the datagram until the keyword of the control reads the text.
    bool Deliver(const Gateway::Datagram& datagram, const char* keyword, const std::string& text,
                 HWND control = nullptr)
    {
        HWND target = control ? control : heat;
        for (;;) {  // a datagram lost on the way is sent again
            gateway->Send(datagram);
            if (pumpUntil([&] { return Text(target, keyword) == text; }, 100))
                return true;
        }
    }
    // One timer tick of the control at `ms` after the clock's start.
    void TickAt(uint32_t ms, HWND control = nullptr)
    {
        clock.set(kStart + ms);
        SendMessage(control ? control : heat, WM_TIMER, 0, 0);
    }
    // Waits for the gateway to hold `count` datagrams from the controls; false when more came.
    bool GatewayHolds(size_t count)
    {
        pumpUntil([&] { return gateway->ReceivedCount() >= count; });
        // A datagram sent is on the loopback at once; a further one would be in by now.
        pumpUntil([] { return false; }, 50);
        return gateway->ReceivedCount() == count;
    }

    static constexpr uint32_t kStart = 1000000;
    ManualTickSource clock{kStart};
    std::unique_ptr<Gateway> gateway;
};

TEST_F(LogamaticChannel, AGatewayDatagramGivesTheValues)
{
    EXPECT_EQ(Integer("data.aussen"), -5);
    EXPECT_EQ(Text("data.brennerlaufzeit"), "4944:25");
    EXPECT_EQ(Text("data.restmenge"), "1861.0");
    EXPECT_FLOAT_EQ(Real("data.restmenge"), 1861.0f);
    EXPECT_EQ(Text("data.hk1.sp1"), "Fr 1 22:10");
    EXPECT_TRUE(trace.contains("logamatic recvfrom 384 bytes received (127.0.0.1)"));
}

TEST_F(LogamaticChannel, OtherLengthsChangeNothingAndDoNotCountAsHeard)
{
    Gateway::Datagram longer = Gateway::AllPoints({{1, {3}}});
    Gateway::Datagram shorter(longer.begin(), longer.end() - 1);
    longer.push_back(0);
    // The last receive was at the clock's start; more than 15 s later the control polls.
    TickAt(15001);
    ASSERT_TRUE(GatewayHolds(1));
    trace.clear();
    for (const Gateway::Datagram* datagram : {&shorter, &longer})
        gateway->Send(*datagram);
    ASSERT_TRUE(pumpUntil([&] { return trace.contains("logamatic recvfrom 385 bytes"); }));
    EXPECT_TRUE(trace.contains("logamatic recvfrom 383 bytes"));
    EXPECT_EQ(Integer("data.aussen"), -5);
    TickAt(30002);
    EXPECT_TRUE(GatewayHolds(2));
    EXPECT_TRUE(trace.contains("Logamatic 30002"));
}

TEST_F(LogamaticChannel, ChangesGoOutOnTheNextChangeTick)
{
    ASSERT_EQ(Line("data.hk1.sp1=Fr 1 22:10"), 1);
    ASSERT_EQ(Line("data.zirkulation=Ein"), 1);
    TickAt(10000);  // heard within 15 s: no check, the changes go out
    ASSERT_TRUE(GatewayHolds(1));
    const Gateway::Datagram sent = gateway->Received()[0];
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent, (Gateway::Datagram{11, 0, 0x81, 133, 0, 0, 0, 0, 46, 0, 0, 0, 0, 0, 0, 7}));
    // Nothing marked: no datagram on the next change tick.
    TickAt(10001);
    EXPECT_TRUE(GatewayHolds(1));
    ASSERT_EQ(Line("data.zirkulationszeit=20"), 1);
    ASSERT_EQ(Line("data.hk2.sp2=xx 1 6:30"), 1);
    TickAt(10002);
    ASSERT_TRUE(GatewayHolds(2));
    EXPECT_EQ(gateway->Received()[1], (Gateway::Datagram{27, 0, 0, 0, 0xC3, 39, 0, 0, 48, 0, 0x84, 0x03, 0, 0, 0, 0}));
}

// The set point changed on the console outlasts the gateway's records, which still carry the old
// one, until its change datagram goes out with the value set and the block's other bytes as
// received; then the gateway's records are taken again. Two changes before one send go out once,
// with the newer value.
TEST_F(LogamaticChannel, AChangedSetPointOutlastsTheGatewaysRecordsUntilItIsSent)
{
    const auto block = [](uint8_t summer) { return Gateway::Value{0x11, summer, 0x22, 0x33, 0x44, 0x55}; };
    // The gateway sends its record each second from `first` to `last`, with the summer switch-over
    // at `summer`; once the control has taken it (the hot-water reading counts the seconds), the
    // keyword reads `reads`.
    const auto everySecond = [&](uint32_t first, uint32_t last, uint8_t summer, const char* reads) {
        for (uint32_t second = first; second <= last; ++second) {
            clock.set(kStart + second * 1000);
            const uint8_t count = uint8_t(second % 200 + 1);
            gateway->Send(Gateway::AllPoints({{10, block(summer)}, {43, {count}}}));
            if (!pumpUntil([&] { return Text("data.warmwasserist") == std::to_string(count); }))
                return false;
            EXPECT_EQ(Text("data.hk1.sommerab"), reads) << "second " << second;
        }
        return true;
    };
    ASSERT_TRUE(everySecond(1, 2, 18, "18"));
    ASSERT_EQ(Line("data.hk1.sommerab=22"), 1);
    ASSERT_TRUE(everySecond(3, 9, 18, "22"));
    TickAt(10000);  // the change tick
    ASSERT_TRUE(GatewayHolds(1));
    EXPECT_EQ(gateway->Received()[0], (Gateway::Datagram{10, 0, 0x11, 22, 0x22, 0x33, 0x44, 0x55}));
    ASSERT_TRUE(everySecond(11, 12, 22, "22"));
    ASSERT_TRUE(everySecond(13, 14, 19, "19")) << "changed at the gateway: taken as before";

    ASSERT_EQ(Line("data.hk1.sommerab=20"), 1);
    ASSERT_TRUE(everySecond(15, 17, 19, "20"));
    ASSERT_EQ(Line("data.hk1.sommerab=21"), 1);
    ASSERT_TRUE(everySecond(18, 19, 19, "21"));
    TickAt(20000);  // the silence check: heard, nothing is sent
    ASSERT_TRUE(everySecond(21, 29, 19, "21"));
    TickAt(30000);
    ASSERT_TRUE(GatewayHolds(2));
    EXPECT_EQ(gateway->Received()[1], (Gateway::Datagram{10, 0, 0x11, 21, 0x22, 0x33, 0x44, 0x55}));
    ASSERT_TRUE(everySecond(31, 32, 21, "21"));
    EXPECT_TRUE(GatewayHolds(2));
}

TEST_F(LogamaticChannel, ASilentGatewayIsPolledEveryTwentySeconds)
{
    ASSERT_EQ(Line("data.warmwasser=1"), 1);
    // Tick 1 sends the change; ticks 2, 4 and 6 find the gateway silent (checks at 20, 40, 60 s)
    // and poll; ticks 3 and 5 have nothing to send.
    const size_t holds[] = {1, 2, 2, 3, 3, 4};
    for (uint32_t tick = 1; tick <= 6; ++tick) {
        TickAt(tick * 10000);
        EXPECT_TRUE(GatewayHolds(holds[tick - 1])) << "tick " << tick << ": " << gateway->ReceivedCount();
    }
    const auto sent = gateway->Received();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].size(), 8u);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_TRUE(sent[i].empty()) << i;

    // A pending change rides on the poll; none goes out while the control holds the mouse.
    window->show();
    heat->grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), heat);
    ASSERT_EQ(Line("data.warmwasser=0"), 1);
    for (uint32_t tick = 7; tick <= 10; ++tick)
        TickAt(tick * 10000);
    EXPECT_TRUE(GatewayHolds(4));
    heat->releaseMouse();
    TickAt(110000);
    ASSERT_TRUE(GatewayHolds(5));
    EXPECT_EQ(gateway->Received()[4].size(), 8u);
    EXPECT_EQ(gateway->Received()[4][0], 42);
}

TEST_F(LogamaticChannel, RandomDatagramsChangeNothingButWhatTheyMayChange)
{
    const std::vector<std::string> keywords = {"data.aussen",      "data.brennerlaufzeit", "data.hk1.sp1",
                                               "data.zirkulation", "data.restmenge",       "data.warmwasserist"};
    std::vector<std::string> before;
    for (const std::string& keyword : keywords)
        before.push_back(Text(keyword.c_str()));
    std::mt19937 random(20);
    for (int i = 0; i < 10000; ++i) {
        Gateway::Datagram datagram(i % 4 == 0 ? 384 : random() % 1100);
        for (uint8_t& byte : datagram)
            byte = uint8_t(random());
        if (datagram.size() == 384) {
            for (size_t at = 0; at < datagram.size(); at += 8)
                datagram[at] = uint8_t(49 + random() % 207);  // numbered past the points, or 0
            if (i % 2)
                datagram[0] = 0;
        }
        gateway->Send(datagram);
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    // Datagrams on one socket are taken in order: once this one is in, the others were.
    Gateway::Datagram last = Gateway::AllPoints({{1, {0xFB}}, {4, kCounter}, {11, {0x81, 133}}});
    for (size_t at = 0; at < last.size(); at += 8)
        if (last[at] == 43)
            last[at + 2] = 61;
    ASSERT_TRUE(Deliver(last, "data.warmwasserist", "61"));
    for (size_t i = 0; i < keywords.size(); ++i) {
        if (keywords[i] != "data.warmwasserist") {
            EXPECT_EQ(Text(keywords[i].c_str()), before[i]) << keywords[i];
        }
    }
}

TEST_F(LogamaticChannel, TwoControlsTakeEveryDatagramAndEndTheirThreads)
{
    const int running = ThreadCount();  // with the first control's and the gateway's
    Load("control=0x00000000 LOGAMATIC \"Heat2\" 0x50000000 90,10,64x64\n");
    HWND second = Window("Heat2");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Deliver(Gateway::AllPoints({{1, {0x05}}}), "data.aussen", "5", second));
    EXPECT_TRUE(pumpUntil([&] { return Text("data.aussen") == "5"; }));

    // One goes while datagrams arrive; the other keeps taking them.
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        const Gateway::Datagram datagram = Gateway::AllPoints({{1, {0x06}}, {43, {50}}});
        while (sending)
            gateway->Send(datagram);
    });
    ASSERT_TRUE(pumpUntil([&] { return Text(second, "data.aussen") == "6"; }));
    delete heat;
    heat = nullptr;
    sending = false;
    sender.join();
    EXPECT_EQ(Text(second, "data.warmwasserist"), "50");
    ASSERT_TRUE(Deliver(Gateway::AllPoints({{1, {0x07}}}), "data.aussen", "7", second));
    delete second;
    gateway.reset();
    // A joined thread leaves the task list as the kernel releases it.
    EXPECT_TRUE(pumpUntil([&] { return ThreadCount() == running - 2; })) << ThreadCount() << " of " << running;
}

}  // namespace

namespace {

// The control on its page and its pop-up with the gateway's figures, on a real display
// (tests/e2e/test_channel_screenshots.sh): the pictures stay in KELONET_SCREENSHOT_DIR.
class LogamaticPicture : public LogamaticChannel {};

TEST_F(LogamaticPicture, ControlAndPopup)
{
    const char* folderOut = std::getenv("KELONET_SCREENSHOT_DIR");
    if (!folderOut)
        GTEST_SKIP() << "takes its pictures under tests/e2e/test_channel_screenshots.sh";
    folder.write("Bitmaps/demo_heating.png", ReadFile(KELONET_SOURCE_DIR "/programfolder/Bitmaps/demo_heating.png"));
    ASSERT_EQ(Line("bitmap=Bitmaps\\demo_heating.png"), 1);
    const Gateway::Value counter{0x68, 0x29};  // 10600 minutes
    const Gateway::Value today{0x10, 0x27};    // 10000
    ASSERT_TRUE(Deliver(Gateway::AllPoints({{4, counter}, {7, today}, {8, {0x40, 0x1F}}, {6, {0xE8, 0x03}}}),
                        "data.brennerlaufzeit", "176:40"));
    std::tm date{};
    date.tm_year = 2027 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 10;
    date.tm_hour = 12;
    const std::time_t when = mktime(&date);
    const TIMESOURCE previous = a_SetTimeSource([when] { return when; });
    window->show();
    ASSERT_EQ(SetText("info", "1"), 1);
    HWND popup = a_FindTopLevelWindow("LOGAMATICINFO", "LogamaticInfo");
    ASSERT_NE(popup, nullptr);
    pumpUntil([&] { return popup->windowOpacity() >= 1.0; }, 1000);
    const QImage control = heat->grab().toImage();
    const QImage info = popup->grab().toImage();
    a_SetTimeSource(previous);
    EXPECT_EQ(info.size(), QSize(330, 140));
    // The value areas are white, the text black.
    EXPECT_EQ(info.pixelColor(300, 5), QColor(Qt::white));
    bool text = false;
    for (int x = 20; x < 200 && !text; ++x)
        for (int y = 20; y < 40 && !text; ++y)
            text = info.pixelColor(x, y).lightness() < 80;
    EXPECT_TRUE(text);
    EXPECT_TRUE(control.save(QString::fromLocal8Bit(folderOut) + "/logamatic_control.png"));
    EXPECT_TRUE(info.save(QString::fromLocal8Bit(folderOut) + "/logamatic_info.png"));
}

}  // namespace
