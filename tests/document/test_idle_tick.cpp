// The idle tick on a fake clock: spool files 10 s apart, each deleted; a macro that queues
// itself runs once per tick and the tick returns; the overload flag thins out the framework's
// idle service on every third tick.
#include "DocumentTestFixture.h"

#include <filesystem>

using namespace doctest;

namespace {

size_t Count(const TraceCollector& trace, const std::string& text)
{
    size_t n = 0;
    for (const std::string& line : trace.lines())
        n += line.find(text) != std::string::npos;
    return n;
}

class IdleTick : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        CPNDoc::SetTickSource([this] { return m_now; });
        CPNDoc::SetCpuTimeSource([this] { return m_cpu; });
    }
    void TickAt(uint32_t now)
    {
        m_now = now;
        Doc().ProcessIdle();
    }
    uint32_t m_now = 0;
    uint64_t m_cpu = 0;
};

TEST_F(IdleTick, SpoolFilesRunTenSecondsApartAndAreDeleted)
{
    Doc().OnNewDocument();
    m_folder.write("Spool/a.pn", "F1=first\r\n");
    m_folder.write("Spool/b.pn", "F1=second\r\n");
    m_folder.write("Spool/notes.txt", "F2=never\r\n");
    auto remaining = [&] {
        size_t n = 0;
        for (const char* name : {"Spool/a.pn", "Spool/b.pn"})
            n += std::filesystem::exists(m_folder.file(name));
        return n;
    };
    TickAt(10000);
    EXPECT_EQ(remaining(), 2u);
    TickAt(10001);
    EXPECT_EQ(remaining(), 1u);
    const std::string first = Doc().GetFunctionKeyText(0);
    EXPECT_TRUE(first == "first" || first == "second") << first;
    for (uint32_t now = 10021; now <= 20001; now += 20)
        TickAt(now);
    EXPECT_EQ(remaining(), 1u);
    TickAt(20002);
    EXPECT_EQ(remaining(), 0u);
    EXPECT_NE(Doc().GetFunctionKeyText(0), first);
    EXPECT_TRUE(std::filesystem::exists(m_folder.file("Spool/notes.txt")));
    EXPECT_EQ(Doc().GetFunctionKeyText(1), "");
}

TEST_F(IdleTick, TheSpoolClockSurvivesTheWrapOfTheTickCount)
{
    Doc().OnNewDocument();
    TickAt(0xFFFFF000u);  // the first check
    m_folder.write("Spool/a.pn", "F1=after the wrap\r\n");
    TickAt(0xFFFFFFF0u);
    EXPECT_EQ(Doc().GetFunctionKeyText(0), "");
    TickAt(10000u);  // 4096 + 10000 ms after the last check, across the wrap
    EXPECT_EQ(Doc().GetFunctionKeyText(0), "after the wrap");
}

TEST_F(IdleTick, AMacroThatQueuesItselfRunsOncePerTick)
{
    Doc().OnNewDocument();
    m_folder.write("Temp/macro.asc", "\"Again\" 3 macro=3\r\n");
    Load("macro=3");
    for (uint32_t tick = 1; tick <= 5; ++tick) {
        TickAt(20000 + tick * 20);
        EXPECT_EQ(Count(m_trace, "start macro 3"), tick);
    }
    // The keyword refuses what is no number.
    EXPECT_EQ(Doc().OnLoad(0, reinterpret_cast<long>("macro=three")), 0);
}

// The tick's timing alone, on a fake clock and a fake CPU time.
struct LoadStep {
    uint64_t cpuUsed;     // 100-ns units used during the group's 1.25 s
    const char* pattern;  // per tick: 'x' the idle service ran, '.' it was left out
};

TEST(IdleTickTiming, OverloadSkipsTheIdleServiceOnEveryThirdTickFromTheMeasurement)
{
    CIdleTick tick;
    uint64_t cpu = 50000000;  // used before the first tick: no load of the last second
    uint32_t now = 1000;
    // Ticks 250 ms apart; the CPU is measured on the first tick of every group of five.
    auto group = [&](uint64_t used) {
        std::string pattern;
        for (int i = 0; i < 5; ++i) {
            now += 250;
            bool ran = false;
            CIdleTick::Steps steps;
            steps.idleService = [&] { ran = true; };
            tick.Run(now, [&] { return cpu; }, steps);
            pattern += ran ? 'x' : '.';
            cpu += used / 5;
        }
        return pattern;
    };
    const LoadStep groups[] = {
        {8000000, "xxxxx"},  // the first measurement only takes the baseline
        {8000000, ".xx.x"},  // 0.8 s measured: overloaded, ticks 0 and 3 after it are left out
        {6000000, ".xx.x"},  // 0.8 s again
        {4000000, ".xx.x"},  // 0.6 s: stays overloaded until the use falls below 0.5 s
        {4000000, "xxxxx"},  // 0.4 s: cleared
    };
    for (const LoadStep& step : groups)
        EXPECT_EQ(group(step.cpuUsed), step.pattern) << step.cpuUsed;
    EXPECT_FALSE(tick.IsOverloaded());
}

TEST(IdleTickTiming, AutomationRunsOncePerNewMillisecond)
{
    CIdleTick tick;
    int automation = 0;
    int watchdog = 0;
    CIdleTick::Steps steps;
    steps.automation = [&] { ++automation; };
    steps.watchdog = [&] { ++watchdog; };
    for (uint32_t now : {5u, 5u, 6u, 6u, 7u})
        tick.Run(now, [] { return uint64_t(0); }, steps);
    EXPECT_EQ(automation, 3);
    EXPECT_EQ(watchdog, 0);
    tick.Run(120001, [] { return uint64_t(0); }, steps);
    tick.Run(200000, [] { return uint64_t(0); }, steps);
    EXPECT_EQ(watchdog, 1);
    tick.Run(240002, [] { return uint64_t(0); }, steps);
    EXPECT_EQ(watchdog, 2);
}

}  // namespace
