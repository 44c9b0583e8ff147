// The touch-display EQ editor on a page: two sections exchanged with a device's parameters, the
// EQ screen drawn on a fake display at a pseudo-terminal, touches turned into sections. The
// screen's curve point by point is tested on the drawing alone in test_touch_display_link.cpp.
#include "CSettingsProfile.h"
#include "ControlPage.h"
#include "display/EQSECTION.h"
#include "FakeTouchDisplay.h"
#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kEqSectionType = 30;
// Frames of one EQ screen: erase (3), colour (1), start and 300 lines, two boxes of 4 + 5 x 2.
constexpr size_t kScreenCommands = 3 + 1 + 1 + 300 + 2 * 14;

const Bytes kSelectFirst = {0x4B, 2, 0, 0, 0, 0, 0};
const Bytes kSelectSecond = {0x4B, 3, 0, 0, 0, 0, 0};
const Bytes kDragTo8And60 = {0x4B, 1, 0x00, 0x08, 0x00, 0x3C, 0x00};

// A device with two EQ parameters "eq1" and "eq2": it answers gets with the sections it is given
// and records the sections set on it.
class EqDevice : public HOSTINFO {
public:
    explicit EqDevice(const char* name) { SetName(name); }
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (request->dwOperation == REQ_FIND) {
            const std::string keyword = static_cast<const char*>(request->pValue);
            request->dwIndex = keyword == "eq1" ? 1 : keyword == "eq2" ? 2 : 0;
            return request->dwIndex != 0;
        }
        if (request->dwType != kEqSectionType || request->dwIndex < 1 || request->dwIndex > 2)
            return 0;
        auto* section = static_cast<EQSECTION*>(request->pValue);
        if (request->dwOperation == REQ_SET) {
            sets.emplace_back(request->dwIndex, *section);
            return 1;
        }
        const std::optional<EQSECTION>& answer = answers[request->dwIndex - 1];
        if (request->dwOperation != REQ_GET || !answer)
            return 0;
        *section = *answer;
        return 1;
    }
    std::optional<EQSECTION> answers[2];
    std::vector<std::pair<uint32_t, EQSECTION>> sets;
};

// The texts of one section's box on the screen, in the order drawn.
std::vector<std::string> BoxTexts(const std::vector<FakeTouchDisplay::Command>& screen, int box)
{
    std::vector<std::string> texts;
    for (size_t i = 305 + 14 * size_t(box); i < 305 + 14 * size_t(box + 1); ++i)
        if (screen.at(i).opcode == "DT")
            texts.push_back(screen[i].Text());
    return texts;
}

class TouchDisplayEditor : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        CSettingsProfile::SetFile(folder.file("Kelo.ini"));
        setReadTimeout = LoadedModuleEntry<long (*)(long)>("KeloSupportLib", "SerialReadTimeoutOfModule");
        ASSERT_NE(setReadTimeout, nullptr);
        previousTimeout = setReadTimeout(5000);
        a_InitializeHostinfo(nullptr, &device, &root);
        ASSERT_TRUE(a_AddHostinfo(&root, &device));
        Load("control=0x00000000 ILCD \"Lcd1\" 0x50000000 10,10,100x40\n"
             "Lcd1*function=eq1\n"
             "Lcd1*function1=eq2\n"
             "Lcd1*connection=Dev1\n");
        lcd = Window("Lcd1");
        ASSERT_NE(lcd, nullptr) << testing::PrintToString(trace.lines());
    }
    void TearDown() override
    {
        delete lcd;
        a_RemoveHostinfo(&root, &device);
        if (setReadTimeout)
            setReadTimeout(previousTimeout);
        CSettingsProfile::SetFile("");
        ControlPage::TearDown();
    }

    long SetPort(const std::string& name)
    {
        const std::string line = "port=" + name;
        return Object("Lcd1")->OnLoad(0, reinterpret_cast<long>(line.c_str()));
    }
    std::string Port()
    {
        std::string value;
        a_GetObjectText(Object("Lcd1"), "port", value);
        return value;
    }
    // One exchange with the device: the interval has passed.
    void Exchange()
    {
        ticks.advance(251);
        SendMessage(lcd, WM_TIMER, 0, 0);
    }
    // The first section chosen on the display and dragged to (8, 60): 20 Hz, 0 dB.
    static void SelectFirstAndDrag(FakeTouchDisplay& display)
    {
        display.Send(kSelectFirst);
        display.Send(kDragTo8And60);
    }
    // The screen drawn after `index` others, once all of it has come.
    std::vector<FakeTouchDisplay::Command> Screen(FakeTouchDisplay& display, size_t index = 0)
    {
        EXPECT_TRUE(display.WaitForCommands(kScreenCommands * (index + 1)));
        std::vector<FakeTouchDisplay::Command> all = display.Commands();
        if (all.size() < kScreenCommands * (index + 1))
            return {};
        return {all.begin() + long(kScreenCommands * index), all.begin() + long(kScreenCommands * (index + 1))};
    }

    ManualTickSource ticks;
    EqDevice device{"Dev1"};
    long (*setReadTimeout)(long) = nullptr;
    long previousTimeout = 1000;
    HWND lcd = nullptr;
};

TEST_F(TouchDisplayEditor, APollAnswerIsDrawnOnTheDisplay)
{
    // The reader draws a poll answer after its next read that brings nothing.
    setReadTimeout(100);
    FakeTouchDisplay display;
    ASSERT_EQ(SetPort(display.Path()), 1);
    device.answers[0] = EQSECTION{0, EQSECTION::PEQ, 1000.0f, 12.0f, 0.4f, 2};
    Exchange();

    const auto screen = Screen(display);
    ASSERT_EQ(screen.size(), kScreenCommands);
    const std::vector<std::pair<std::string, std::vector<uint16_t>>> start = {
        {"ACB", {0, 0, 0}}, {"CK", {11, 11}}, {"De", {296, 116}}, {"ACF", {0, 225, 0}}};
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_EQ(screen[i].opcode, start[i].first);
        const bool words = start[i].first == "CK" || start[i].first == "De";
        for (size_t k = 0; k < start[i].second.size(); ++k)
            EXPECT_EQ(words ? screen[i].Word(2 * k) : screen[i].arguments.at(k), start[i].second[k]) << i;
    }
    // Grid point 170 lies at 1023 Hz, just below the section's +12 dB: row (150 - 119) / 3 + 18.
    EXPECT_EQ(screen[4].opcode, "CK");
    EXPECT_EQ(screen[5 + 170].opcode, "DL");
    EXPECT_EQ(screen[5 + 170].Word(0), 180);
    EXPECT_EQ(screen[5 + 170].Word(2), 28);
    EXPECT_EQ(BoxTexts(screen, 0), (std::vector<std::string>{"PEQ", "1000.0 Hz", "12.0 dB", "12 dB", "0.4"}));
    EXPECT_EQ(BoxTexts(screen, 1), (std::vector<std::string>{"PEQ", "1000.0 Hz", "0.0 dB", "0 dB", "0.4"}));
    EXPECT_EQ(screen[305].opcode, "CK");
    EXPECT_EQ(screen[305].Word(0), 45);
    EXPECT_EQ(screen[305 + 14].Word(0), 205);
    EXPECT_EQ(screen[305 + 14 + 4].Word(0), 215);
}

TEST_F(TouchDisplayEditor, ADragMovesTheSelectedSectionWhichAloneIsSentNext)
{
    FakeTouchDisplay display;
    ASSERT_EQ(SetPort(display.Path()), 1);
    // A drag before any choice, then the second section chosen and dragged to (8, 60); the last
    // report comes in pieces behind a stray byte.
    display.Send({0x4B, 1, 0x00, 0x50, 0x00, 0x00, 0x00});
    display.Send(kSelectSecond);
    display.Send({0x06, 0x4B, 1, 0x00});
    display.Send({0x08, 0x00, 0x3C, 0x00});

    const auto screen = Screen(display);
    ASSERT_EQ(screen.size(), kScreenCommands);
    EXPECT_EQ(BoxTexts(screen, 0), (std::vector<std::string>{"PEQ", "100.0 Hz", "0.0 dB", "0 dB", "0.4"}));
    EXPECT_EQ(BoxTexts(screen, 1), (std::vector<std::string>{"PEQ", "20.0 Hz", "0.0 dB", "0 dB", "0.4"}));

    Exchange();
    ASSERT_EQ(device.sets.size(), 1u);
    EXPECT_EQ(device.sets[0].first, 2u);
    EXPECT_FLOAT_EQ(device.sets[0].second.frequency, 20.0f);
    EXPECT_FLOAT_EQ(device.sets[0].second.gain, 0.0f);
    Exchange();
    EXPECT_EQ(device.sets.size(), 1u);
}

TEST_F(TouchDisplayEditor, ADisplayThatNeverAnswersStillGetsTheWholeScreen)
{
    setReadTimeout(5);
    FakeTouchDisplay display(FakeTouchDisplay::Acknowledge::Never);
    ASSERT_EQ(SetPort(display.Path()), 1);
    SelectFirstAndDrag(display);
    EXPECT_EQ(Screen(display).size(), kScreenCommands);
}

// The stop wakes the reader's wait, whatever its time-out: an hour here, so a stop that waited it
// out would fail by the test's own time limit.
TEST_F(TouchDisplayEditor, DestroyingEndsAReaderWaitingForAnAcknowledge)
{
    setReadTimeout(3600 * 1000);
    FakeTouchDisplay display(FakeTouchDisplay::Acknowledge::Never);
    ASSERT_EQ(SetPort(display.Path()), 1);
    SelectFirstAndDrag(display);
    ASSERT_TRUE(display.WaitForCommands(1));
    delete std::exchange(lcd, nullptr);
    EXPECT_FALSE(display.WaitForCommands(2, 0ms));
}

TEST_F(TouchDisplayEditor, OnlyATerminalOpensAndTheSamePortReopensCleanly)
{
    folder.write("plain.txt", "");
    for (const std::string& name : {folder.file("plain.txt"), std::string("/dev/null")}) {
        EXPECT_EQ(SetPort(name), 1) << name;
        EXPECT_EQ(Port(), name);
    }
    EXPECT_EQ(SetPort("-x"), 0);
    EXPECT_EQ(Port(), "/dev/null");
    device.answers[0] = EQSECTION{0, EQSECTION::LOSHELV, 200.0f, 6.0f, 0.7f, 2};
    Exchange();
    EXPECT_EQ(std::filesystem::file_size(folder.file("plain.txt")), 0u);
    EXPECT_FALSE(std::filesystem::exists("-x"));

    FakeTouchDisplay display;
    ASSERT_TRUE(CSettingsProfile::WriteString(CSettingsProfile::SECTION, "COM1", display.Path()));
    for (size_t opened = 0; opened < 2; ++opened) {
        ASSERT_EQ(SetPort("COM1"), 1);
        SelectFirstAndDrag(display);
        EXPECT_EQ(BoxTexts(Screen(display, opened), 0),
                  (std::vector<std::string>{"LOSHELV", "20.0 Hz", "0.0 dB", "12 dB", "0.7"}));
    }
    // An empty name closes the port: the device is free for another owner, who takes the lock
    // a port holds on its device.
    EXPECT_EQ(SetPort(""), 1);
    EXPECT_EQ(Port(), "");
    const UniqueFd other(open(display.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(other.IsOpen());
    EXPECT_EQ(flock(other.Get(), LOCK_EX | LOCK_NB), 0);
}

}  // namespace
