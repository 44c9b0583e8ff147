// The solar, photovoltaic and meter displays and their gateways on the multicast channel: records
// received, datagrams of other sizes ignored, polls while a device is silent, random datagrams.
// The displays bind their kinds' own ports, so these tests run only in a network namespace of
// their own (tests/e2e/test_channel_netns.sh), where the loopback interface is the channel's.
#include "FakeHeatingGateway.h"
#include "HouseDisplayPage.h"
#include "NetworkNamespace.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

using Gateway = FakeHeatingGateway;

// One networked kind: its display, its gateway's port, the size it accepts and its trace name.
struct Kind {
    const char* control;
    uint16_t port;
    size_t size;
    const char* received;  // the receive trace's start
    const char* silence;   // the silence trace's start
    const char* keyword;   // a keyword that every accepted record of the tests changes
};

const Kind kKinds[] = {
    {"Solar1", 1500, 30, "solar recvfrom", "Solar ", "data.laufzeit"},
    {"Pv1", 1503, 80, "pv recvfrom", "PV ", "data.netzleistung"},
    {"Meter1", 1504, 64, "strom recvfrom", "STROM ", "data.stromverbrauch"},
};

class HouseChannel : public HouseDisplayPage {
protected:
    void SetUp() override
    {
        SKIP_OUTSIDE_CHANNEL_NAMESPACE();
        UseLoopbackChannel(folder.file("Kelo.ini"));
        HouseDisplayPage::SetUp();
        for (const Kind& kind : kKinds) {
            gateways[kind.control] = std::make_unique<Gateway>(kind.port);
            ASSERT_TRUE(gateways[kind.control]->IsBound()) << kind.port;
        }
        // The channels are up once each display has taken a datagram.
        ASSERT_TRUE(Deliver(kKinds[0], SolarEdgeCases(), "01:15"));
        ASSERT_TRUE(Deliver(kKinds[1], InverterRecord(), "1717 W"));
        ASSERT_TRUE(Deliver(kKinds[2], MeterRecord(), "12345.7 kWh"));
    }
    void TearDown() override
    {
        gateways.clear();
        HouseDisplayPage::TearDown();
    }

    Gateway& GatewayOf(const Kind& kind) { return *gateways.at(kind.control); }

    // Sends the datagram until the kind's keyword reads the text.
    bool Deliver(const Kind& kind, const Datagram& datagram, const std::string& text)
    {
        for (;;) {  // a datagram lost on the way is sent again
            GatewayOf(kind).Send(datagram);
            if (pumpUntil([&] { return Text(Window(kind.control), kind.keyword) == text; }, 100))
                return true;
        }
    }
    // Sends datagrams that the kind does not accept, then a marker of the greatest size until its
    // trace is in: datagrams on one socket are taken in order, so the others were taken before.
    bool SendUnaccepted(const Kind& kind, const std::vector<Datagram>& datagrams)
    {
        for (size_t i = 0; i < datagrams.size(); ++i) {
            GatewayOf(kind).Send(datagrams[i]);
            if (i % 200 == 0)
                QCoreApplication::processEvents();
        }
        const std::string marker = std::string(kind.received) + " 1024 bytes";
        for (;;) {  // a datagram lost on the way is sent again
            GatewayOf(kind).Send(Datagram(1024, 0x55));
            if (pumpUntil([&] { return trace.contains(marker); }, 100))
                return true;
        }
    }
    // One timer tick of the display at `ms` after the clock's start.
    void TickAt(const Kind& kind, uint32_t ms)
    {
        clock.set(kStart + ms);
        SendMessage(Window(kind.control), WM_TIMER, 0, 0);
    }
    // Waits for the gateway to hold `count` datagrams from the displays; false when more came.
    bool GatewayHolds(const Kind& kind, size_t count)
    {
        pumpUntil([&] { return GatewayOf(kind).ReceivedCount() >= count; });
        pumpUntil([] { return false; }, 50);
        return GatewayOf(kind).ReceivedCount() == count;
    }
    // Every keyword's text of the four displays.
    std::map<std::string, std::string> Readings()
    {
        std::map<std::string, std::string> readings;
        for (const char* name : {"Solar1", "Parser1", "Pv1", "Meter1"}) {
            HOSTINFO* object = Object(name);
            for (const char* keyword : {"data.laufzeit", "data.kollektortemp", "data.solarpumpe", "data.speichertemp",
                                        "data.tagesgesamtzeit", "data.energie", "data.netzleistung",
                                        "data.netzspannung", "data.netzstrom", "data.run", "data.status",
                                        "data.string1.spannung", "data.string1.strom", "data.string2.spannung",
                                        "data.string2.strom", "data.stromverbrauch"})
                readings[std::string(name) + "*" + keyword] = Text(object->m_hWnd, keyword);
        }
        return readings;
    }

    static constexpr uint32_t kStart = 1000000;
    ManualTickSource clock{kStart};
    std::map<std::string, std::unique_ptr<Gateway>> gateways;
};

TEST_F(HouseChannel, OneDatagramPerKindGivesTheValues)
{
    EXPECT_EQ(Text(solar, "data.laufzeit"), "01:15");
    EXPECT_EQ(Text(solar, "data.solarpumpe"), "Ein");
    EXPECT_EQ(Text(solar, "data.kollektortemp"), "-5 \u00B0C");
    EXPECT_EQ(Text(pv, "data.string2.strom"), "3.25 A");
    EXPECT_EQ(Real(pv, "data.string2.strom"), 3.25f);
    EXPECT_EQ(Text(pv, "data.string1.strom"), "1.5 A");
    EXPECT_EQ(Text(pv, "data.energie"), "1234.6 kWh");
    EXPECT_EQ(Real(meter, "data.stromverbrauch"), 12345.67f);
    EXPECT_EQ(Text(meter, "data.run"), "online");
    for (const char* received : {"solar recvfrom 30 bytes received (127.0.0.1)",
                                 "pv recvfrom 80 bytes received (127.0.0.1)",
                                 "strom recvfrom 64 bytes received (127.0.0.1)"})
        EXPECT_TRUE(trace.contains(received)) << received;
    // The serial parser hears nothing of it.
    EXPECT_EQ(Text(parser, "data.solarpumpe"), "Aus");
    EXPECT_EQ(Text(parser, "data.laufzeit"), "00:00");
    EXPECT_EQ(Text(parser, "data.tagesgesamtzeit"), "0:00:00");
}

TEST_F(HouseChannel, OneByteMoreOrLessChangesNothingAndIsNotHeard)
{
    const Datagram accepted[] = {SolarRecords({{1, 1}, {2, 2}, {3, 0}, {4, 4}, {5, 5}}), InverterRecord(),
                                 MeterRecord()};
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        const Kind& kind = kKinds[k];
        SCOPED_TRACE(kind.control);
        TickAt(kind, 0);  // heard at the clock's start
        ASSERT_TRUE(GatewayHolds(kind, 0));
        Datagram longer = accepted[k];
        for (uint8_t& byte : longer)
            byte ^= 0x0F;
        Datagram shorter(longer.begin(), longer.end() - 1);
        longer.push_back(0);
        const auto before = Readings();
        // Were they taken, the device would count as heard 10 s after its last record.
        clock.set(kStart + 10000);
        ASSERT_TRUE(SendUnaccepted(kind, {shorter, longer}));
        EXPECT_TRUE(trace.contains(std::string(kind.received) + " " + std::to_string(kind.size - 1) + " bytes"));
        EXPECT_TRUE(trace.contains(std::string(kind.received) + " " + std::to_string(kind.size + 1) + " bytes"));
        EXPECT_EQ(Readings(), before);
        trace.clear();
        TickAt(kind, 15001);
        EXPECT_TRUE(GatewayHolds(kind, 1));
        EXPECT_TRUE(trace.contains(std::string(kind.silence) + "15001")) << testing::PrintToString(trace.lines());
        clock.set(kStart);
    }
}

TEST_F(HouseChannel, ASilentInverterIsPolledAtMostEveryFifteenSecondsAndNotWhileHeld)
{
    const Kind& kind = kKinds[1];
    // Ticks: the first check hears the record; then a poll on each check more than 15 s apart.
    const std::pair<uint32_t, size_t> ticks[] = {{0, 0}, {15001, 1}, {20000, 1}, {30001, 1}, {30002, 2}};
    for (const auto& [ms, holds] : ticks) {
        TickAt(kind, ms);
        EXPECT_TRUE(GatewayHolds(kind, holds)) << ms << ": " << GatewayOf(kind).ReceivedCount();
    }
    for (const Gateway::Datagram& poll : GatewayOf(kind).Received())
        EXPECT_TRUE(poll.empty());
    window->show();
    pv->grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), pv);
    TickAt(kind, 50000);
    EXPECT_TRUE(GatewayHolds(kind, 2));
    pv->releaseMouse();
    TickAt(kind, 50001);
    EXPECT_TRUE(GatewayHolds(kind, 3));
}

TEST_F(HouseChannel, RandomDatagramsChangeNothingButWhatTheyMayChange)
{
    std::mt19937 random(35);
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.control);
        // Any size but the accepted one changes nothing.
        std::vector<Datagram> others;
        for (int i = 0; i < 3000; ++i) {
            Datagram datagram(random() % 1024);
            if (datagram.size() == kind.size)
                datagram.push_back(0);
            for (uint8_t& byte : datagram)
                byte = uint8_t(random());
            others.push_back(std::move(datagram));
        }
        const auto before = Readings();
        ASSERT_TRUE(SendUnaccepted(kind, others));
        EXPECT_EQ(Readings(), before);
        // Records of the accepted size with any bytes, solar records numbered past the points
        // among them, are taken without harm; a known record after them reads as it should.
        for (int i = 0; i < 3000; ++i) {
            Datagram datagram(kind.size);
            for (uint8_t& byte : datagram)
                byte = uint8_t(random());
            GatewayOf(kind).Send(datagram);
            if (i % 200 == 0)
                QCoreApplication::processEvents();
        }
        // All of them are taken before the next kind reads its "before".
        trace.clear();
        ASSERT_TRUE(SendUnaccepted(kind, {}));
    }
    EXPECT_TRUE(Deliver(kKinds[0], SolarEdgeCases(), "01:15"));
    EXPECT_EQ(Text(solar, "data.tagesgesamtzeit"), "1:02:05");
    EXPECT_TRUE(Deliver(kKinds[1], InverterRecord(), "1717 W"));
    EXPECT_EQ(Text(pv, "data.energie"), "1234.6 kWh");
    EXPECT_TRUE(Deliver(kKinds[2], MeterRecord(), "12345.7 kWh"));
    EXPECT_EQ(Text(parser, "data.solarpumpe"), "Aus");
}

// The four displays with their pictures on their page, fed by the gateways, on a real display
// (tests/e2e/test_channel_screenshots.sh): the picture stays in KELONET_SCREENSHOT_DIR.
class HousePicture : public HouseChannel {};

TEST_F(HousePicture, FourDisplays)
{
    const char* folderOut = std::getenv("KELONET_SCREENSHOT_DIR");
    if (!folderOut)
        GTEST_SKIP() << "takes its picture under tests/e2e/test_channel_screenshots.sh";
    const std::pair<const char*, const char*> pictures[] = {
        {"Solar1", "demo_solar.png"}, {"Parser1", "demo_serial_parser.png"},
        {"Pv1", "demo_pv.png"},       {"Meter1", "demo_meter.png"}};
    for (const auto& [name, picture] : pictures) {
        folder.write(std::string("Bitmaps/") + picture,
                     ReadFile(std::string(KELONET_SOURCE_DIR "/programfolder/Bitmaps/") + picture));
        ASSERT_EQ(Line(std::string(name) + "*bitmap=Bitmaps\\" + picture), 1) << name;
    }
    window->show();
    // The displays side by side as they stand on the page.
    QImage page(300, 90, QImage::Format_RGB32);
    page.fill(QColor(0xd8, 0xe8, 0xe0));
    QPainter painter(&page);
    for (HWND display : {solar, parser, pv, meter}) {
        const QImage face = display->grab().toImage();
        painter.drawImage(display->pos(), face);
        // Each display shows its picture, not a plain face.
        std::set<QRgb> colours;
        for (int y = 0; y < face.height(); y += 4)
            for (int x = 0; x < face.width(); x += 4)
                colours.insert(face.pixel(x, y));
        EXPECT_GE(colours.size(), 3u) << display->objectName().toStdString();
    }
    painter.end();
    EXPECT_TRUE(page.save(QString::fromLocal8Bit(folderOut) + "/house_displays.png"));
}

}  // namespace
