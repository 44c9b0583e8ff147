// The idle service's object timers: what a pass ticks when handlers change the page under it.

#include "IdleTimers.h"
#include "StopCheck.h"
#include "TestObjects.h"
#include "TestSupport.h"
#include "basalt.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <new>
#include <string>
#include <vector>

// This thread's allocations while a test counts them. The thread sanitizer follows memory handed
// between threads through its own operator new: there this program keeps the standard one.
namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
#if defined(__SANITIZE_THREAD__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
#endif
}  // namespace

#if !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size)
{
    t_allocations += t_counting;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace {

// An object without a window whose tick runs what the test gives it.
class TimedObject : public HOSTINFO {
public:
    TimedObject(const std::string& name, uint32_t interval)
    {
        SetName(name.c_str());
        m_dwTimer = interval;
    }
    long OnTimer(UINT, long) override
    {
        ++ticks;
        if (onTick)
            onTick();
        return 0;
    }
    int ticks = 0;
    std::function<void()> onTick;
};

// Answers the object protocol for a window handle and counts the ticks it is sent.
class TickCounter : public CObjectWindow {
public:
    explicit TickCounter(QWidget* handle) : CObjectWindow(handle) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        ticks += message == WM_TIMER;
        return 0;
    }
    int ticks = 0;
};

class IdleTimers : public ::testing::Test {
protected:
    ~IdleTimers() override
    {
        for (TimedObject& object : objects)
            a_CleanHostinfo(&object);
    }
    TimedObject& Add(const std::string& name, uint32_t interval)
    {
        TimedObject& object = objects.emplace_back(name, interval);
        EXPECT_TRUE(a_AddHostinfo(&root, &object));
        return object;
    }
    void Pass(uint32_t after = 0)
    {
        clock.advance(after);
        a_OnIdle(&root, &root, 0, 0);
    }

    ManualTickSource clock{0xFFFFFF00u};
    TestRoot root;
    std::deque<TimedObject> objects;
};

TEST_F(IdleTimers, AHandlerThatRemovesObjectsStopsTheirTicksAtOnce)
{
    TimedObject& first = Add("First", 40);
    TimedObject& second = Add("Second", 40);
    TimedObject& self = Add("Self", 40);
    first.onTick = [&] {
        a_RemoveHostinfo(&root, &second);  // due in the same pass, after this one
        a_CleanHostinfo(&second);
    };
    self.onTick = [&] { a_RemoveHostinfo(&root, &self); };
    Pass();
    Pass(40);
    EXPECT_EQ(first.ticks, 1);
    EXPECT_EQ(second.ticks, 0);
    EXPECT_EQ(self.ticks, 1);
    Pass(40);
    EXPECT_EQ(first.ticks, 2);
    EXPECT_EQ(second.ticks, 0);
    EXPECT_EQ(self.ticks, 1);
}

// The removed object was due in an earlier pass, at the place another object holds in this one.
TEST_F(IdleTimers, RemovingAnObjectNotDueNowKeepsTheOthersTicks)
{
    Add("Early", 15);
    TimedObject& removed = Add("Removed", 15);
    TimedObject& remover = Add("Remover", 20);
    TimedObject& other = Add("Other", 20);
    remover.onTick = [&] {
        a_RemoveHostinfo(&root, &removed);
        a_CleanHostinfo(&removed);
    };
    Pass();
    Pass(15);
    Pass(5);
    EXPECT_EQ(remover.ticks, 1);
    EXPECT_EQ(other.ticks, 1);
    Pass(10);
    EXPECT_EQ(removed.ticks, 1);
}

TEST_F(IdleTimers, AnObjectEnteredDuringAPassStartsItsIntervalOnTheNext)
{
    TimedObject& maker = Add("Maker", 40);
    TimedObject* made = nullptr;
    maker.onTick = [&] {
        if (!made)
            made = &Add("Made", 10);
    };
    Pass();
    Pass(40);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ticks, 0);
    Pass(5);  // starts here
    Pass(9);
    EXPECT_EQ(made->ticks, 0);
    Pass(1);
    EXPECT_EQ(made->ticks, 1);
}

// An interval changed by a handler, by the property page or by a stop and a start.
TEST_F(IdleTimers, AChangedIntervalCountsFromTheLastTick)
{
    TimedObject& slow = Add("Slow", 100);
    TimedObject& other = Add("Other", 40);
    other.onTick = [&] { slow.m_dwTimer = 0; };  // stopped before its turn in the same pass
    Pass();
    Pass(100);
    EXPECT_EQ(other.ticks, 1);
    EXPECT_EQ(slow.ticks, 0) << "stopped during the pass, before its turn";

    other.onTick = nullptr;
    slow.m_dwTimer = 100;  // a restarted timer starts at the next pass
    Pass();
    slow.m_dwTimer = 30;   // shorter: due 30 after that start, not 100
    Pass(29);
    EXPECT_EQ(slow.ticks, 0);
    Pass(1);
    EXPECT_EQ(slow.ticks, 1);
    slow.onTick = [&] { slow.m_dwTimer = 60; };  // a handler sets its own next interval
    Pass(30);
    EXPECT_EQ(slow.ticks, 2);
    Pass(59);
    EXPECT_EQ(slow.ticks, 2);
    Pass(1);
    EXPECT_EQ(slow.ticks, 3);
}

TEST_F(IdleTimers, IntervalsRunOnAcrossTheWrapOfTheTickCount)
{
    TimedObject& object = Add("Wrapping", 300);
    Pass();  // 0xFFFFFF00: the next tick is due 44 ms after the wrap
    Pass(299);
    EXPECT_EQ(object.ticks, 0);
    Pass(1);
    EXPECT_EQ(object.ticks, 1);
    Pass(300);
    EXPECT_EQ(object.ticks, 2);
}

// A pass ticks the earliest due first, and timers due at one time in the order they were entered,
// however they came to be due then.
TEST_F(IdleTimers, DueTimersTickEarliestFirstThenInEntryOrder)
{
    std::vector<std::string> order;
    TimedObject& first = Add("First", 50);
    TimedObject& second = Add("Second", 40);
    second.onTick = [&] { order.push_back("Second"); };
    first.onTick = [&] {
        order.push_back("First");
        first.m_dwTimer = 40;  // due with Second from now on, which was put there first
    };
    Pass();
    Pass(50);
    EXPECT_EQ(order, (std::vector<std::string>{"Second", "First"}));
    Pass(40);
    EXPECT_EQ(order, (std::vector<std::string>{"Second", "First", "First", "Second"}));
}

// A pass looks at the timers that are due, however many wait.
TEST_F(IdleTimers, APassLooksOnlyAtTheDueTimers)
{
    for (int i = 0; i < 500; ++i)
        Add("Waiting" + std::to_string(i), 10000);
    TimedObject& fast = Add("Fast", 20);
    Pass();  // all start here
    const uint64_t before = a_IdleTimerVisits();
    for (int i = 0; i < 10; ++i)
        Pass(20);
    EXPECT_EQ(fast.ticks, 10);
    EXPECT_EQ(a_IdleTimerVisits() - before, 10u);
}

// A large page's timers start and tick without the passes allocating: their room is made while
// the page is built. Timers of several intervals fall due at more times; once those lists have
// grown through a few rounds of the intervals, they are kept and reused.
TEST_F(IdleTimers, PassesOfALargePageAllocateNothing)
{
    if (!kCountsAllocations)
        GTEST_SKIP() << "allocations are not counted under the thread sanitizer";
    for (int i = 0; i < 2000; ++i)
        Add("Timed" + std::to_string(i), 40);
    t_counting = true;
    t_allocations = 0;
    Pass();
    for (int i = 0; i < 12; ++i)
        Pass(20);
    EXPECT_EQ(t_allocations, 0);
    t_counting = false;
    EXPECT_EQ(objects.back().ticks, 6);

    for (int i = 0; i < 1000; ++i)
        Add("Other" + std::to_string(i), 60 + 20 * (i % 2));
    for (int i = 0; i < 36; ++i)
        Pass(20);
    t_counting = true;
    t_allocations = 0;
    for (int i = 0; i < 24; ++i)
        Pass(20);
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
}

// The stop is taken between events only: a pass that ran on once the program is being stopped
// would hold the stop for the rest of the page's ticks, as long as the page is large. The pass
// ends instead, and the timers it left tick at the next pass as if it had run to its end.
TEST_F(IdleTimers, APassEndsOnceTheProgramIsBeingStopped)
{
    static bool stopping = false;  // read by the installed check, which takes no state
    SetStopCheck([] { return stopping; });
    struct Case {
        const char* name;
        int stopAtTick;  // the tick during which the stop is asked; 0: before the pass; -1: never
        std::vector<int> ticks;
        uint64_t visits;  // timers the pass looked at
    };
    const Case cases[] = {
        {"never asked", -1, {1, 1, 1, 1}, 4},
        {"asked by the second tick", 2, {1, 1, 0, 0}, 4},
        {"asked before the pass", 0, {0, 0, 0, 0}, 0},
    };
    for (int i = 0; i < 4; ++i)
        Add("Timed" + std::to_string(i), 40);
    Pass();  // all start here
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        int tick = 0;
        for (TimedObject& object : objects) {
            object.ticks = 0;
            object.onTick = [&] { stopping = stopping || ++tick == row.stopAtTick; };
        }
        stopping = row.stopAtTick == 0;
        const uint64_t before = a_IdleTimerVisits();
        Pass(40);
        std::vector<int> ticks;
        for (const TimedObject& object : objects)
            ticks.push_back(object.ticks);
        EXPECT_EQ(ticks, row.ticks);
        EXPECT_EQ(a_IdleTimerVisits() - before, row.visits);

        stopping = false;
        Pass(40);
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i].ticks, row.ticks[i] + 1) << objects[i].GetName();
    }
    SetStopCheck(nullptr);
}

TEST_F(IdleTimers, ATableEmptiedAtOnceTicksNothingAfterwards)
{
    TimedObject& object = Add("Object", 20);
    Pass();
    root.table.RemoveAll(false);
    Pass(20);
    EXPECT_EQ(object.ticks, 0);
    ASSERT_TRUE(a_AddHostinfo(&root, &object));  // entered again: starts afresh
    Pass();
    Pass(20);
    EXPECT_EQ(object.ticks, 1);
}

// A windowed object's tick goes to the object window its handle has at that pass, however often
// the same handle was ticked before.
TEST_F(IdleTimers, TicksGoToTheWindowTheHandleHasNow)
{
    QWidget handle;
    TickCounter first(&handle);
    TimedObject& object = Add("Windowed", 20);
    object.m_hWnd = &handle;
    Pass();
    Pass(20);
    EXPECT_EQ(first.ticks, 1);
    {
        TickCounter second(&handle);  // takes the handle over
        Pass(20);
        EXPECT_EQ(second.ticks, 1);
        EXPECT_EQ(first.ticks, 1);
    }
    Pass(20);  // the handle answers nothing now
    EXPECT_EQ(first.ticks, 1);
    EXPECT_EQ(object.ticks, 0) << "a windowed object hears its ticks through its window only";
    object.m_hWnd = nullptr;
}

// A handle that had no object window when its timer began gets its ticks once it has one.
TEST_F(IdleTimers, AHandleThatGetsItsObjectWindowLateGetsItsTicks)
{
    QWidget handle;
    TimedObject& object = objects.emplace_back("Late", 20);
    object.m_hWnd = &handle;
    ASSERT_TRUE(a_AddHostinfo(&root, &object));
    Pass();
    Pass(20);
    TickCounter late(&handle);
    Pass(20);
    EXPECT_EQ(late.ticks, 1);
    object.m_hWnd = nullptr;
}

}  // namespace
