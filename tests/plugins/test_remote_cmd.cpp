// The remote-command list: parsing the main command's output, folding, and, placed from project
// lines with real scripts in the test's folder, the check cycle on the framework's tick count,
// failures, the time limit, the end of the control, and command lines that a shell would expand.
#include "CRemoteCmdList.h"
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "ControlPage.h"
#include "REMOTECMDPROPERTIES.h"
#include "SplitCommandLine.h"

#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace {

// Both lines share the key "Monday", so one header and two messages result, and the remote prefix
// "/srv/msg/" of each path is swapped for the local "/mnt/share/"; the lines end in "\r\n", unlike
// those of Lines, so both endings are parsed.
const char kSample[] = "Monday 10:15 4711 0815 /srv/msg/P1 320000\r\n"
                       "Monday 11:02 4712 0815 /srv/msg/P2 0\r\n";

// The key changes every ten lines (Day0 for 0..9, Day1 for 10..19), so 150 lines give 15 groups,
// and each path ends in its line's index, which shows where a cut fell.
std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Day" + std::to_string(i / 10) + " 10:00 a b /srv/msg/m" + std::to_string(i) + " 16000\n";
    return text;
}

}  // namespace

TEST(RemoteCmdList, ParsesGroupsMessagesAndPrefixes)
{
    CRemoteCmdList list;
    // The arguments are the command's output, the remote prefix and the local prefix that replaces
    // it.
    list.Parse(kSample, "/srv/msg/", "/mnt/share/");
    const auto& rows = list.Messages();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, REMOTECMDMESSAGE::HEADER);
    EXPECT_EQ(rows[0].key, "Monday");
    EXPECT_EQ(rows[1].Height(), 50);
    EXPECT_EQ(rows[1].text1, "10:15");
    EXPECT_EQ(rows[1].text2, "4711");
    EXPECT_EQ(rows[1].text3, "0815");
    EXPECT_EQ(rows[1].length, 320000);
    EXPECT_EQ(rows[1].path, "/mnt/share/P1");
    EXPECT_EQ(rows[2].Height(), 25);
    EXPECT_EQ(rows[2].path, "/mnt/share/P2");
    // Rows under the 50-pixel title: header 50..75, first message 75..125, second 125..150.
    int top = 0;
    // HitTest returns the row index and, through the optional pointer, the row's top.
    EXPECT_EQ(list.HitTest(124, &top), 1);
    EXPECT_EQ(top, 75);
    EXPECT_EQ(list.HitTest(149), 2);
    // 150 is the bottom edge of the last row and so lies below every row.
    EXPECT_EQ(list.HitTest(150), -1);

    // Of 150 messages only MAX_MESSAGES are kept, counted from the first: the last kept is m100,
    // the rest are dropped.
    list.Parse(Lines(150), "", "");
    EXPECT_EQ(std::count_if(list.Messages().begin(), list.Messages().end(),
                            [](const REMOTECMDMESSAGE& m) { return m.kind == REMOTECMDMESSAGE::MESSAGE; }),
              CRemoteCmdList::MAX_MESSAGES);
    EXPECT_EQ(list.Messages().back().path, "/srv/msg/m100");

    // A one-word line still gives a header and a message, with that word in both text1 and text3.
    list.Parse("single\n", "", "");
    ASSERT_EQ(list.Messages().size(), 2u);
    EXPECT_EQ(list.Messages()[1].text1, "single");
    EXPECT_EQ(list.Messages()[1].text3, "single");
}

TEST(RemoteCmdList, HeaderFoldsEveryMessageOfItsKey)
{
    CRemoteCmdList list;
    // Key A comes back after B, and each run of a key gets its own header.
    list.Parse("A 1 2 3\nB 1 2 3\nA 4 5 6\n", "", "");
    ASSERT_EQ(list.Messages().size(), 6u);  // A, a1, B, b1, A, a2
    ASSERT_TRUE(list.Fold(0));
    EXPECT_FALSE(list.Messages()[1].visible);
    EXPECT_FALSE(list.Messages()[5].visible) << "a later group of the same key folds too";
    EXPECT_TRUE(list.Messages()[3].visible);
    // With a1 hidden, y 75 is the top of B's header: title 0..50, header A 50..75, header B
    // 75..100.
    EXPECT_EQ(list.HitTest(75), 2) << "folded rows take no room";
    // Folding through the second A header unfolds row 1 as well, so the fold state follows the
    // key, not the header row.
    ASSERT_TRUE(list.Fold(4));
    EXPECT_TRUE(list.Messages()[1].visible);
    EXPECT_FALSE(list.Fold(1)) << "a message is no header";
}

TEST(SplitCommandLine, QuotesGroupWordsAndNothingIsExpanded)
{
    // Each case gives a line and the words expected from it, or nullopt where the line is refused:
    // a program word starting with '-', even quoted, or a blank line.
    const struct {
        const char* line;
        std::optional<std::vector<std::string>> argv;
    } cases[] = {
        {"/bin/x a;b $(id) \"c | d\" '", std::vector<std::string>{"/bin/x", "a;b", "$(id)", "c | d", "'"}},
        {"  prog\t\"\"  ", std::vector<std::string>{"prog", ""}},
        {"-rf /", std::nullopt},
        {"\"-x\" a", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.argv) << c.line;
}

namespace {

// Points the settings at a profile in the test's folder and loads one REMOTECMD control whose
// check script prints the file "state" and whose main script adds a line to "runs", prints
// "output" and exits with the number in "status"; tests steer it by rewriting these files.
class RemoteCmdPage : public ControlPage {
protected:
    void SetUp() override
    {
        // Restored in TearDown, after the page is torn down.
        m_previousSettings = CSettingsProfile::GetFile();
        CSettingsProfile::SetFile(folder.file("Kelo.ini"));
        const char* section = CSettingsProfile::SECTION;
        CSettingsProfile::WriteString(section, KeloSupportSettings::REMOTE_PREFIX.key, "/srv/msg/");
        CSettingsProfile::WriteString(section, KeloSupportSettings::LOCAL_PREFIX.key, "/mnt/share/");
        // The scripts' time limit is far beyond what they take on any machine, however busy.
        CSettingsProfile::WriteInt(CSettingsProfile::SECTION, KeloSupportSettings::COMMAND_TIME_LIMIT.key, 3600000);
        // The prefixes and the time limit are written before the page is set up and the control
        // loaded.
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
    }
    void TearDown() override
    {
        ControlPage::TearDown();
        CSettingsProfile::SetFile(m_previousSettings);
    }

    void Script(const std::string& name, const std::string& body)
    {
        // The scripts are run directly, so each needs the shebang and the mode 0755 set below.
        folder.write(name, "#!/bin/sh\n" + body);
        ::chmod(folder.file(name).c_str(), 0755);
    }
    REMOTECMDPROPERTIES& Remote() { return *static_cast<REMOTECMDPROPERTIES*>(Object("Remote")); }

    // One timer tick at `tick`, then the wait for the command it started.
    void TickAt(uint32_t tick)
    {
        // The control's timer reads this manual tick count; pumpUntil then waits for the command
        // the tick started, so the next tick never finds it busy.
        ticks.set(tick);
        Remote().OnTimer(0, 0);
        ASSERT_TRUE(pumpUntil([&] { return !Remote().IsBusy(); }));
    }
    // A full cycle: the check, the main command if the check changed, the parse.
    void Cycle()
    {
        // Each cycle moves the clock more than one check period past the last (0 to
        // CHECK_PERIOD_MS + 1 on the first), so its first tick is always due for a check.
        next += REMOTECMDPROPERTIES::CHECK_PERIOD_MS + 1;
        TickAt(next);
        TickAt(next + 250);
        TickAt(next + 500);
    }
    int Runs()
    {
        // One line per run of the main script; before the first run the file is missing and the
        // count is 0.
        std::ifstream in(folder.file("runs"));
        return int(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }

    ManualTickSource ticks{0};
    uint32_t next = 0;
    std::string m_previousSettings;
};

}  // namespace

TEST_F(RemoteCmdPage, OnlyAChangedCheckRunsTheMainCommand)
{
    // Exactly one period after tick 0 is not enough, which is why Cycle adds 1.
    TickAt(REMOTECMDPROPERTIES::CHECK_PERIOD_MS);
    EXPECT_EQ(Remote().FileTime(), "") << "a minute has not passed";
    Cycle();
    EXPECT_EQ(Runs(), 1);
    // FileTime keeps the check's output as printed, newline included.
    EXPECT_EQ(Remote().FileTime(), "one\n");
    ASSERT_EQ(Remote().List().Messages().size(), 3u);
    EXPECT_EQ(Remote().List().Messages()[1].path, "/mnt/share/P1");

    Cycle();
    EXPECT_EQ(Runs(), 1) << "unchanged check output";

    // A new check output with 150 lines of output: the main script runs again and the list is cut
    // after m100, now with the local prefix.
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
    // The main script runs (runs becomes 2) but exits with 1, and its five lines are not parsed:
    // the three old rows stay.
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
        // x is 20 and y sits in the high word of the LPARAM.
        SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, LPARAM(20 | (y << 16)));
        SendMessage(window, WM_LBUTTONUP, 0, LPARAM(20 | (y << 16)));
    };
    root.loaded.clear();
    // y 100 lies in the first message's row, 75..125, so its local path is handed to the page as
    // "play="; y 60 lies in the Monday header, 50..75, and folds it.
    click(100);
    EXPECT_EQ(root.loaded, std::vector<std::string>{"play=/mnt/share/P1"});
    click(60);
    EXPECT_FALSE(Remote().List().Messages()[1].visible);
}

// The check outlives the test runner's time-out unless the limit kills it.
TEST_F(RemoteCmdPage, EndlessCommandIsKilledAtTheLimit)
{
    // With 400 ms the sleeping check is killed; its "started" line is dropped, and Cycle still
    // ends because the command stops being busy.
    CSettingsProfile::WriteInt(CSettingsProfile::SECTION, KeloSupportSettings::COMMAND_TIME_LIMIT.key, 400);
    Script("check.sh", "echo started; exec sleep 3600\n");
    Cycle();
    EXPECT_EQ(Remote().FileTime(), "") << "a killed check reports nothing";
}

TEST_F(RemoteCmdPage, DestroyingTheControlKillsTheChildAndJoins)
{
    // The check outlives the test runner's time-out and its limit: a destruction that waited for
    // it would not end.
    Script("check.sh", "echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 3600\n");
    // A single tick, not a Cycle, so the check is still asleep when the window is deleted.
    ticks.set(REMOTECMDPROPERTIES::CHECK_PERIOD_MS + 1);
    Remote().OnTimer(0, 0);
    const pid_t child = takeWrittenPid(folder, "pid");
    delete Window("Remote");
    // Joined: the child was killed and reaped before the window went.
    EXPECT_EQ(::kill(child, 0), -1);
}

TEST_F(RemoteCmdPage, CommandLineReachesTheProgramAsPlainArguments)
{
    // The script writes each argument in brackets on its own line, then prints x so the check has
    // output.
    Script("args.sh", "for a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/argv\"; echo x\n");
    // A relative program path lies below the program folder.
    Load("Remote*checkfile=./args.sh a;b \"$(id)\" x|y \"two words\" 'q'\n");
    Cycle();
    // No shell sees the line: double quotes group and are removed, while ';', '$(...)', '|' and
    // single quotes stay as plain characters.
    EXPECT_EQ(folder.read("argv"), "[a;b]\n[$(id)]\n[x|y]\n[two words]\n['q']\n");

    // The program word starts with '-', so the line is refused and traced instead of run.
    Load("Remote*checkfile=-" + folder.file("args.sh") + "\n");
    trace.clear();
    Cycle();
    EXPECT_TRUE(trace.contains("command line refused")) << testing::PrintToString(trace.lines());
}
