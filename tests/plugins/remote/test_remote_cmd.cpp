// The remote-command list placed from project lines with real scripts in the test's folder: the
// check cycle on the framework's tick count, failures, the time limit, the end of the control, and
// command lines that a shell would expand. The list alone is tested in test_remote_cmd_list.cpp.
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "ControlPage.h"
#include "remote/REMOTECMDPROPERTIES.h"
#include "RemoteCmdOutput.h"

#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace {

class RemoteCmdPage : public ControlPage {
protected:
    void SetUp() override
    {
        m_previousSettings = CSettingsProfile::GetFile();
        CSettingsProfile::SetFile(folder.file("Kelo.ini"));
        const char* section = CSettingsProfile::SECTION;
        CSettingsProfile::WriteString(section, KeloSupportSettings::REMOTE_PREFIX.key, "/srv/msg/");
        CSettingsProfile::WriteString(section, KeloSupportSettings::LOCAL_PREFIX.key, "/mnt/share/");
        // The scripts' time limit is far beyond what they take on any machine, however busy.
        CSettingsProfile::WriteInt(CSettingsProfile::SECTION, KeloSupportSettings::COMMAND_TIME_LIMIT.key, 3600000);
        ControlPage::SetUp();
        Script("check.sh", "cat \"$(dirname \"$0\")/state\"\n");
        Script("main.sh", "echo run >> \"$(dirname \"$0\")/runs\"\ncat \"$(dirname \"$0\")/output\"\n"
                          "exit \"$(cat \"$(dirname \"$0\")/status\")\"\n");
        folder.write("state", "one\n");
        folder.write("output", kSample);
        folder.write("status", "0");
        Load("control=0x00000000 REMOTECMD \"Remote\" 0x50000000 10,10,400x300\n"
             "Remote*checkfile=" + folder.file("check.sh") + "\n" +
             "Remote*command=" + folder.file("main.sh") + "\n");
        ASSERT_NE(Object("Remote"), nullptr);
        // The control's code is the module's: it is reached through the loaded module.
        isBusy = LoadedModuleEntry<bool (*)(const REMOTECMDPROPERTIES*)>("KeloSupportLib", "RemoteCmdBusyOfModule");
        ASSERT_NE(isBusy, nullptr);
    }
    void TearDown() override
    {
        ControlPage::TearDown();
        CSettingsProfile::SetFile(m_previousSettings);
    }

    void Script(const std::string& name, const std::string& body)
    {
        folder.write(name, "#!/bin/sh\n" + body);
        ::chmod(folder.file(name).c_str(), 0755);
    }
    REMOTECMDPROPERTIES& Remote() { return *static_cast<REMOTECMDPROPERTIES*>(Object("Remote")); }

    // One timer tick at `tick`, then the wait for the command it started.
    void TickAt(uint32_t tick)
    {
        ticks.set(tick);
        Remote().OnTimer(0, 0);
        ASSERT_TRUE(pumpUntil([&] { return !isBusy(&Remote()); }));
    }
    // A full cycle: the check, the main command if the check changed, the parse.
    void Cycle()
    {
        next += REMOTECMDPROPERTIES::CHECK_PERIOD_MS + 1;
        TickAt(next);
        TickAt(next + 250);
        TickAt(next + 500);
    }
    int Runs()
    {
        std::ifstream in(folder.file("runs"));
        return int(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }

    bool (*isBusy)(const REMOTECMDPROPERTIES*) = nullptr;
    ManualTickSource ticks{0};
    uint32_t next = 0;
    std::string m_previousSettings;
};

}  // namespace

TEST_F(RemoteCmdPage, OnlyAChangedCheckRunsTheMainCommand)
{
    TickAt(REMOTECMDPROPERTIES::CHECK_PERIOD_MS);
    EXPECT_EQ(Text(Window("Remote"), "filetime"), "") << "a minute has not passed";
    Cycle();
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(Text(Window("Remote"), "filetime"), "one\n");
    ASSERT_EQ(Remote().List().Messages().size(), 3u);
    EXPECT_EQ(Remote().List().Messages()[1].path, "/mnt/share/P1");

    Cycle();
    EXPECT_EQ(Runs(), 1) << "unchanged check output";

    folder.write("state", "two\n");
    folder.write("output", Lines(150));
    Cycle();
    EXPECT_EQ(Runs(), 2);
    EXPECT_EQ(Remote().List().Messages().back().path, "/mnt/share/m100") << "101 messages, no more";
}

TEST_F(RemoteCmdPage, FailingMainCommandKeepsTheList)
{
    Cycle();
    ASSERT_EQ(Remote().List().Messages().size(), 3u);
    folder.write("state", "two\n");
    folder.write("output", Lines(5));
    folder.write("status", "1");
    Cycle();
    EXPECT_EQ(Runs(), 2);
    EXPECT_EQ(Remote().List().Messages().size(), 3u);
}

TEST_F(RemoteCmdPage, MessageClickPlaysAndHeaderClickFolds)
{
    Cycle();
    HWND window = Window("Remote");
    auto click = [&](int y) {
        SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, LPARAM(20 | (y << 16)));
        SendMessage(window, WM_LBUTTONUP, 0, LPARAM(20 | (y << 16)));
    };
    root.loaded.clear();
    click(100);
    EXPECT_EQ(root.loaded, std::vector<std::string>{"play=/mnt/share/P1"});
    click(60);
    EXPECT_FALSE(Remote().List().Messages()[1].visible);
}

// The check outlives the test runner's time-out unless the limit kills it.
TEST_F(RemoteCmdPage, EndlessCommandIsKilledAtTheLimit)
{
    CSettingsProfile::WriteInt(CSettingsProfile::SECTION, KeloSupportSettings::COMMAND_TIME_LIMIT.key, 400);
    Script("check.sh", "echo started; exec sleep 3600\n");
    Cycle();
    EXPECT_EQ(Text(Window("Remote"), "filetime"), "") << "a killed check reports nothing";
}

TEST_F(RemoteCmdPage, DestroyingTheControlKillsTheChildAndJoins)
{
    // The check outlives the test runner's time-out and its limit: a destruction that waited for
    // it would not end.
    Script("check.sh", "echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 3600\n");
    ticks.set(REMOTECMDPROPERTIES::CHECK_PERIOD_MS + 1);
    Remote().OnTimer(0, 0);
    const pid_t child = takeWrittenPid(folder, "pid");
    delete Window("Remote");
    // Joined: the child was killed and reaped before the window went.
    EXPECT_EQ(::kill(child, 0), -1);
}

TEST_F(RemoteCmdPage, CommandLineReachesTheProgramAsPlainArguments)
{
    Script("args.sh", "for a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/argv\"; echo x\n");
    // A relative program path lies below the program folder.
    Load("Remote*checkfile=./args.sh a;b \"$(id)\" x|y \"two words\" 'q'\n");
    Cycle();
    EXPECT_EQ(folder.read("argv"), "[a;b]\n[$(id)]\n[x|y]\n[two words]\n['q']\n");

    Load("Remote*checkfile=-" + folder.file("args.sh") + "\n");
    trace.clear();
    Cycle();
    EXPECT_TRUE(trace.contains("command line refused")) << testing::PrintToString(trace.lines());
}
