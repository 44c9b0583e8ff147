// The pin controller on a page against a fake module on the module's own port. The port is bound
// in a network namespace of the test's own (the runner sets KELONET_PIN_NAMESPACE), elsewhere the
// suite is skipped.
#include "ControlPage.h"
#include "FakePinServer.h"
#include "NetworkNamespace.h"
#include "WaitLog.h"
#include "network/XPORTCTRLPROPERTIES.h"

#include <QImage>
#include <QPixmap>

#include <optional>

namespace {

constexpr uint32_t kStart = 100000;
const QRgb kLit = qRgb(0, 176, 0);
const QRgb kWhite = qRgb(255, 255, 255);
// The middles of the indicators of pins 1, 2 and 3.
const QPoint kPinMiddles[] = {{9, 10}, {23, 10}, {37, 10}};

class XPortCtrlPage : public ControlPage {
protected:
    void SetUp() override
    {
        SKIP_OUTSIDE_NETWORK_NAMESPACE();  // binds the module's fixed port
        ControlPage::SetUp();
        ASSERT_TRUE(server.emplace(CXPortWorker::kPort, "0.0.0.0").Listening());
        Load("control=0x00000000 XPORTCTRL \"Pins\" 0x50000000 10,10,46x20\n");
        pins = Window("Pins");
        ASSERT_NE(pins, nullptr) << testing::PrintToString(trace.lines());
        log.Watch(static_cast<XPORTCTRLPROPERTIES*>(Object("Pins"))->Worker(), false);
    }

    void Connect(const char* host = "127.0.0.1")
    {
        Load(std::string("Pins*ip=") + host + "\n");
        ASSERT_TRUE(server->Accept());
        ASSERT_TRUE(log.PassPauseAfterConnect());
    }

    void Timer() { SendMessage(pins, WM_TIMER, 0, 0); }

    // The colours of the three indicators' middles as the control paints itself now.
    std::vector<QRgb> PinColours()
    {
        const QImage face = pins->grab().toImage();
        std::vector<QRgb> colours;
        for (const QPoint& middle : kPinMiddles)
            colours.push_back((face.pixel(middle) & 0xffffff) | 0xff000000);
        return colours;
    }

    ManualTickSource ticks{kStart};
    std::optional<FakePinServer> server;
    WaitLog log{ticks};
    HWND pins = nullptr;
    FakePinServer::Frame frame;
};

TEST_F(XPortCtrlPage, PropertiesSendTheSetCommandForPinsOneToThree)
{
    const std::pair<const char*, FakePinServer::Frame> cases[] = {
        {"5", {0x1B, 7, 0, 0, 0, 5, 0, 0, 0}},
        {"12", {0x1B, 7, 0, 0, 0, 4, 0, 0, 0}},
    };
    Connect();
    for (const auto& [value, expected] : cases) {
        Load(std::string("Pins*properties=") + value + "\n");
        ASSERT_TRUE(server->Read(frame)) << value;
        EXPECT_EQ(frame, expected) << value;
        server->Send({0x1B, expected[5], 0, 0, 0});
    }
}

TEST_F(XPortCtrlPage, PollsEveryTwoSecondsAndShowsTheReportedPins)
{
    const FakePinServer::Frame poll{0x13, 0, 0, 0, 0, 0, 0, 0, 0};
    Connect();
    Timer();
    ASSERT_TRUE(server->Read(frame));
    EXPECT_EQ(frame, poll);
    server->Send({0x13, 3, 0, 0, 0});

    // The next poll goes out only once the reply is in: the timer after it has the report.
    ticks.advance(XPORTCTRLPROPERTIES::kPollMs + 1);
    Timer();
    ASSERT_TRUE(server->Read(frame));
    EXPECT_EQ(frame, poll);
    ticks.advance(1001);
    Timer();
    EXPECT_EQ(PinColours(), (std::vector<QRgb>{kLit, kLit, kWhite}));
}

TEST_F(XPortCtrlPage, EmptyIpEndsTheWorkerAndLeavesTheIndicatorsOff)
{
    Connect();
    Load("Pins*properties=7\n");
    ASSERT_TRUE(server->Read(frame));
    EXPECT_EQ(PinColours(), (std::vector<QRgb>{kLit, kLit, kLit}));

    Load("Pins*ip=\n");
    EXPECT_TRUE(server->Closed());
    EXPECT_EQ(PinColours(), (std::vector<QRgb>{kWhite, kWhite, kWhite}));
    const QImage face = pins->grab().toImage();
    EXPECT_EQ(face.pixel(4, 10) & 0xffffff, kWhite & 0xffffff) << "an indicator's outline is drawn";
    // The worker's code is the module's, reached through the loaded module.
    auto running = LoadedModuleEntry<bool (*)(XPORTCTRLPROPERTIES*)>("KeloSupportLib", "XPortWorkerRunningOfModule");
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running(static_cast<XPORTCTRLPROPERTIES*>(Object("Pins"))));
}

TEST_F(XPortCtrlPage, ANewIpReconnectsToIt)
{
    Connect();
    EXPECT_EQ(server->LocalAddress(), "127.0.0.1");
    Load("Pins*ip=127.0.0.2\n");
    EXPECT_TRUE(server->Closed());
    ASSERT_TRUE(server->Accept());
    EXPECT_EQ(server->LocalAddress(), "127.0.0.2");
}

TEST_F(XPortCtrlPage, DestroyingTheControlJoinsItsWorker)
{
    Connect();
    delete pins;
    // The worker closed its connection before the window was gone.
    EXPECT_TRUE(server->Closed(0));
}

}  // namespace
