// The serial line to the touch display: port names and opening, the command frames with their
// acknowledges, and the touch reports taken from the byte stream.
#include "CDeviceWorker.h"
#include "display/CILCDReportBuffer.h"
#include "display/CILCDWriter.h"
#include "display/CSerialPort.h"
#include "display/DrawILCDCurve.h"
#include "CSettingsProfile.h"
#include "CStopEvent.h"
#include "FakeTouchDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <filesystem>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Sets the read time-out of the ports opened while it lives.
class ReadTimeout {
public:
    explicit ReadTimeout(std::chrono::milliseconds timeout) : m_previous(CSerialPort::SetReadTimeout(timeout)) {}
    ~ReadTimeout() { CSerialPort::SetReadTimeout(m_previous); }

private:
    std::chrono::milliseconds m_previous;
};

class SerialPortNames : public ::testing::Test {
protected:
    void SetUp() override { CSettingsProfile::SetFile(folder.file("Kelo.ini")); }
    void TearDown() override { CSettingsProfile::SetFile(""); }
    TempProgramFolder folder;
    TraceCollector trace;
};

TEST_F(SerialPortNames, PlainPathsPassAndComNamesMapToDevices)
{
    ASSERT_TRUE(CSettingsProfile::WriteString(CSettingsProfile::SECTION, "COM4", "/dev/ttyUSB1"));
    const struct {
        const char* name;
        std::optional<std::string> device;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {R"(\\.\COM3)", "/dev/ttyS2"},
        {"COM4", "/dev/ttyUSB1"},
        {"COM0", "COM0"},
        {"", std::nullopt},
        {"-x", std::nullopt},
        {"/dev/tty\nS0", std::nullopt},
        {"a\"b", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSerialPort::DevicePath(c.name), c.device) << c.name;
}

TEST_F(SerialPortNames, OnlyATerminalNotHeldElsewhereOpens)
{
    folder.write("plain.txt", "");
    CSerialPort port;
    for (const std::string& name : {folder.file("plain.txt"), std::string("/dev/null"), folder.file("missing"),
                                    std::string("-x")}) {
        EXPECT_FALSE(port.Open(name)) << name;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(port.Write(Bytes{1, 2}.data(), 2));
    }
    EXPECT_EQ(std::filesystem::file_size(folder.file("plain.txt")), 0u);
    EXPECT_FALSE(std::filesystem::exists("-x"));

    FakeTouchDisplay display;
    ASSERT_TRUE(port.Open(display.Path()));
    CSerialPort second;
    EXPECT_FALSE(second.Open(display.Path()));
    EXPECT_TRUE(trace.contains("in use by another owner"));
    port.Close();
    EXPECT_TRUE(second.Open(display.Path()));
}

TEST_F(SerialPortNames, ComNameOpensTheMappedDeviceRawAndRestoresItsSettings)
{
    FakeTouchDisplay display;
    termios cooked{};
    ASSERT_EQ(tcgetattr(display.Terminal(), &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_iflag |= ICRNL;
    cooked.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(tcsetattr(display.Terminal(), TCSANOW, &cooked), 0);
    ASSERT_TRUE(CSettingsProfile::WriteString(CSettingsProfile::SECTION, "COM1", display.Path()));

    CSerialPort port;
    ASSERT_TRUE(port.Open("COM1"));
    termios raw{};
    ASSERT_EQ(tcgetattr(display.Terminal(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&cooked));
    EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB | CSTOPB), cooked.c_cflag & (CSIZE | PARENB | CSTOPB));

    port.Close();
    termios restored{};
    ASSERT_EQ(tcgetattr(display.Terminal(), &restored), 0);
    EXPECT_EQ(restored.c_lflag & (ICANON | ECHO), ICANON | ECHO);
}

TEST(SerialPortRead, ReturnsWhatCameOrNothingAfterTheTimeOut)
{
    ReadTimeout timeout(50ms);
    FakeTouchDisplay display;
    CSerialPort port;
    ASSERT_TRUE(port.Open(display.Path()));
    uint8_t bytes[20];
    // That the read waits for its time-out shows the cancel test below, with an hour's time-out.
    EXPECT_EQ(port.Read(bytes, sizeof bytes), 0u);
    display.Send({'K', 1, 0, 8});
    EXPECT_EQ(port.Read(bytes, sizeof bytes), 4u);
}

// ---- frames ---------------------------------------------------------------------------------

// The reader's stop signal ends the port's waits for bytes and for room, whatever the time-out;
// once it is cleared the port works as before.
TEST(SerialPortRead, ACancelEndsTheWaitsForBytesAndForRoom)
{
    ReadTimeout timeout(std::chrono::hours(1));
    FakeTouchDisplay display;
    CSerialPort port;
    ASSERT_TRUE(port.Open(display.Path()));
    CStopEvent cancel;
    port.SetCancel(cancel.Fd());
    // The line held by flow control takes no byte.
    ASSERT_EQ(tcflow(display.Terminal(), TCOOFF), 0);
    cancel.Set();
    uint8_t byte = 0;
    EXPECT_EQ(port.Read(&byte, 1), 0u);
    const Bytes frame = {0xAA, 'C', 'K', 0, 1, 0, 2};
    EXPECT_FALSE(port.Write(frame.data(), frame.size()));

    ASSERT_EQ(tcflow(display.Terminal(), TCOON), 0);
    cancel.Reset();
    EXPECT_TRUE(port.Write(frame.data(), frame.size()));
    EXPECT_EQ(port.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, FakeTouchDisplay::ACK);
}

TEST(TouchDisplayFrames, EscapingDoublesEveryLaterFrameStartInPlace)
{
    const struct {
        Bytes in;
        Bytes out;
    } cases[] = {
        {{0xAA, 0x43, 0x4B}, {0xAA, 0x43, 0x4B}},
        {{0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}},
        {{0xAA, 0x01, 0xAA, 0xAA, 0x02}, {0xAA, 0x01, 0xAA, 0xAA, 0xAA, 0xAA, 0x02}},
    };
    for (const auto& c : cases) {
        Bytes frame = c.in;
        frame.resize(2 * frame.size());
        frame.resize(EscapeILCDCommand(frame.data(), c.in.size()));
        EXPECT_EQ(frame, c.out);
    }
}

class TouchDisplayWriter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(port.Open(display.Path())); }
    // Bytes still waiting at the port: acknowledges nobody read.
    int Unread() const
    {
        int count = -1;
        ioctl(display.Terminal(), FIONREAD, &count);
        return count;
    }

    // A read that waits for an acknowledge that does not come outlasts the test runner's time-out.
    ReadTimeout timeout{1h};
    FakeTouchDisplay display;
    CSerialPort port;
    CDeviceWorker reader;  // the writing thread's stand-in: only its stop is asked
    CILCDWriter writer{port, reader};
};

TEST_F(TouchDisplayWriter, EveryOpcodeGoesOutByteForByteWithOneAcknowledgeEach)
{
    writer.CK(170, 170);
    writer.DT("1000.0 Hz");
    writer.ACB(0, 0xAA, 255);
    writer.ACF(0, 225, 0);
    writer.De(296, 116);
    writer.DL(0x1AA, 0xAA00);
    writer.DR(9, 90, 80);
    writer.DT("");
    // One read per acknowledge (a second read would not end), and every acknowledge read.
    EXPECT_EQ(Unread(), 0);

    const std::vector<Bytes> frames = {
        {0xAA, 0x43, 0x4B, 0x00, 0xAA, 0xAA, 0x00, 0xAA, 0xAA},
        {0xAA, 0x44, 0x54, '1', '0', '0', '0', '.', '0', ' ', 'H', 'z', 0},
        {0xAA, 0x41, 0x43, 0x42, 0x00, 0xAA, 0xAA, 0xFF},
        {0xAA, 0x41, 0x43, 0x46, 0x00, 0xE1, 0x00},
        {0xAA, 0x44, 0x65, 0x01, 0x28, 0x00, 0x74},
        {0xAA, 0x44, 0x4C, 0x01, 0xAA, 0xAA, 0xAA, 0xAA, 0x00},
        {0xAA, 0x44, 0x52, 0x09, 0x00, 0x5A, 0x00, 0x50},
        {0xAA, 0x44, 0x54, 0x00},
    };
    ASSERT_TRUE(display.WaitForCommands(frames.size()));
    const auto commands = display.Commands();
    ASSERT_EQ(commands.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(commands[i].bytes, frames[i]) << i;
    EXPECT_EQ(commands[1].Text(), "1000.0 Hz");
}

TEST_F(TouchDisplayWriter, AStopEndsTheCommandsAndTheirAcknowledges)
{
    writer.CK(1, 2);
    reader.RequestStop();
    writer.CK(3, 4);  // would not end if it waited for an acknowledge
    writer.DT("x");
    ASSERT_TRUE(display.WaitForCommands(1));
    EXPECT_FALSE(display.WaitForCommands(2, 100ms));
}

// The EQ screen's curve: one line per grid point of the response, at a third of its height below
// the screen's top rows; a peak of +12 dB with a flat second section.
TEST_F(TouchDisplayWriter, TheCurveGoesOutAPointAColumnAtAThirdOfItsHeight)
{
    FILTERRESPONSE response;
    response.Init(300, 48000);
    response.AddSection(EQSECTION{0, EQSECTION::PEQ, 1000.0f, 12.0f, 0.4f, 2});
    response.AddSection(EQSECTION{0, EQSECTION::PEQ, 1000.0f, 0.0f, 0.4f, 0});
    DrawILCDCurve(writer, response);
    // Erase (3), colour, the start point, then the lines.
    ASSERT_TRUE(display.WaitForCommands(5 + 300));
    const auto commands = display.Commands();
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(commands[size_t(5 + i)].opcode, "DL") << i;
        ASSERT_EQ(commands[size_t(5 + i)].Word(2), response.Points()[size_t(i)].y / 3 + 18) << i;
    }
}

// ---- touch reports --------------------------------------------------------------------------

TEST(TouchReports, CompleteReportsAreTakenFromPiecesAndStrayBytesDropped)
{
    const Bytes drag = {0x4B, 0x01, 0x00, 0x08, 0x00, 0x3C, 0x00};
    const Bytes select = {0x4B, 0x03, 0xFF, 0xFE, 0x01, 0x00, 0x07};
    CILCDReportBuffer reports;
    // Split across reads, behind late acknowledges and a 'K' that begins no report.
    const std::vector<Bytes> pieces = {{0x06, 0x06, 0x4B}, {0x4B, 0x01, 0x00}, {0x08, 0x00, 0x3C}, {0x00}};
    std::vector<std::optional<ILCDTOUCH>> taken;
    for (const Bytes& piece : pieces) {
        reports.Append(piece.data(), piece.size());
        taken.push_back(reports.Next());
    }
    EXPECT_FALSE(taken[0] || taken[1] || taken[2]);
    ASSERT_TRUE(taken[3]);
    EXPECT_EQ(taken[3]->kind, ILCDTOUCH::Drag);
    EXPECT_EQ(taken[3]->x, 8);
    EXPECT_EQ(taken[3]->y, 60);
    EXPECT_EQ(reports.Dropped(), 3u);

    // Two reports in one read: both are taken, in order; x and y are signed.
    Bytes both = select;
    both.insert(both.end(), drag.begin(), drag.end());
    reports.Append(both.data(), both.size());
    const auto first = reports.Next();
    const auto second = reports.Next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->kind, ILCDTOUCH::SelectSecond);
    EXPECT_EQ(first->x, -2);
    EXPECT_EQ(first->y, 256);
    EXPECT_EQ(second->kind, ILCDTOUCH::Drag);
    EXPECT_FALSE(reports.Next());
}

TEST(TouchReports, UnknownKindsAreDropped)
{
    CILCDReportBuffer reports;
    for (uint8_t kind : {0, 4, 0x4B}) {
        const Bytes report = {0x4B, kind, 0, 1, 0, 2, 0};
        reports.Append(report.data(), report.size());
        EXPECT_FALSE(reports.Next()) << int(kind);
    }
}

}  // namespace
