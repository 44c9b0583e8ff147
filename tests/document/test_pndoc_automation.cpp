// The document's automation steps of the idle tick: macros, conditions and triggers read from the
// project's temporary folder, the macro queue drained outside its lock, and a whole calendar run
// on a clock stepped second by second.
#include "../automation/AutomationTestSupport.h"
#include "CPNDoc.h"
#include "CRootWindow.h"
#include "RootWindowProc.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// An object whose command runs a piece of test code: queue a macro, stop the scheduler.
class ActionObject : public HOSTINFO {
public:
    // Counts the call before running the action, so an action that stops the scheduler is still
    // counted; returns 1 whether or not an action is set.
    long OnLoad(UINT, long) override
    {
        ++runs;
        if (action)
            action();
        return 1;
    }
    std::function<void()> action;
    int runs = 0;
};

// Registers its object under the given name as a child of root for the window's lifetime, and
// answers WM_APP_GETHOSTINFO with that object, so the object can be reached from the window.
class ActionWindow : public QWidget, public CObjectWindow {
public:
    ActionWindow(HOSTINFO* root, const char* name) : CObjectWindow(this)
    {
        object.SetName(name);
        a_InitializeHostinfo(this, &object, root);
        a_AddHostinfo(root, &object);
    }
    ~ActionWindow() override { a_RemoveHostinfo(object.m_pParent, &object); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        return message == WM_APP_GETHOSTINFO ? reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&object)) : 0;
    }
    ActionObject object;
};

// Counts trace lines that contain the text, not occurrences: a line holding it twice counts once.
size_t Count(const TraceCollector& trace, const std::string& text)
{
    const auto lines = trace.lines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

class DocumentAutomation : public ::testing::Test {
protected:
    // The automation files live under Temp in the temporary program folder.
    void Write(const std::string& name, const std::string& content) { m_folder.write("Temp/" + name, content); }

    // The automation steps of one idle tick, in the tick's order.
    void IdleTick()
    {
        m_doc.ReloadConditions();
        m_doc.EvaluateTriggers();
        m_doc.ProcessMacros();
    }

    SchedulerContext& Scheduler() { return m_doc.GetSchedulerContext(); }

    // The folder, trace and clock are declared before the document, so they are built before it
    // and outlive it; the two gain objects are built after the document and destroyed before it.
    TempProgramFolder m_folder;
    TraceCollector m_trace;
    ManualClock m_clock{Utc(2024, 12, 23)};
    CPNDoc m_doc;
    CRootWindow m_rootWindow{&m_doc, RootWindowProc(m_doc)};
    std::unique_ptr<GainWindow> m_obj1 = std::make_unique<GainWindow>(&m_doc, "Obj1");
    std::unique_ptr<GainWindow> m_obj2 = std::make_unique<GainWindow>(&m_doc, "Obj2");
};

// ---- the whole road ----------------------------------------------------------------------------

// Christmas Eve and Christmas Day run the holiday's day program, the 26th the standard one; the
// morning macro lowers Obj1's gain below the condition's limit, and the trigger raises the alarm.
// Day programs run at UTC seconds of day; the zone with daylight saving must change nothing.
TEST_F(DocumentAutomation, ACalendarRunStartsEachMacroAtItsTimesAndTheTriggerOnce)
{
    ScopedTimeZone zone(BERLIN);
    Write("macro.asc", "\"Morning\" 5 Obj1*gain=-10\r\n\"Alarm\" 7 Obj2*gain=-20\r\n");
    Write("timeschedule/dayprog_std.asc", "08:00:00 5\r\n");
    Write("timeschedule/holiday.asc", "RANGE2 24.12.24 xmas\r\n");
    Write("timeschedule/dayprog_xmas.asc", "09:00:00 7\r\n");
    Write("condition.asc", "\"Gain low\" 1 x LOWER Obj1*gain=-5\r\n");
    Write("trigger.asc", "\"Low gain alarm\" 1 7 0\r\n");

    SchedulerStart(&Scheduler(), false);
    // Each pass steps the clock one second and runs the scheduler's tick before the idle tick.
    for (int64_t now = Utc(2024, 12, 24, 7); now <= Utc(2024, 12, 26, 8, 1); ++now) {
        m_clock.Set(now);
        SchedulerTick(&Scheduler());
        IdleTick();
    }

    // At 08:00:00 of the third day the trigger is evaluated before macro 5 lowers Obj1 to -10, so
    // the condition turns true only at the next second, and the trigger's macro 7 sets Obj2 at
    // 08:00:01.
    EXPECT_EQ(m_obj1->object.sets, (std::vector<int64_t>{Utc(2024, 12, 26, 8)}));
    EXPECT_EQ(m_obj2->object.sets, (std::vector<int64_t>{Utc(2024, 12, 24, 9), Utc(2024, 12, 25, 9),
                                                         Utc(2024, 12, 26, 8, 0, 1)}));
    EXPECT_EQ(m_obj1->object.gain, -10);
    EXPECT_EQ(m_obj2->object.gain, -20);
    EXPECT_EQ(Count(m_trace, "storing macro 7 from trigger"), 1u);
    EXPECT_EQ(Count(m_trace, "start macro 5"), 1u);
    // Macro 7 starts twice from the holiday day program and once from the trigger.
    EXPECT_EQ(Count(m_trace, "start macro 7"), 3u);
}

// ---- the macro queue ---------------------------------------------------------------------------

TEST_F(DocumentAutomation, AMacroThatQueuesItselfRunsOncePerTick)
{
    ActionWindow requeue(&m_doc, "Requeue");
    // The action pushes macro 3 while macro 3 runs.
    requeue.object.action = [] { PushMacro(3, MACRO_FROM_KEYWORD); };
    Write("macro.asc", "\"Again\" 3 Requeue*go=1\n");
    SchedulerStart(&Scheduler(), false);
    PushMacro(3, MACRO_FROM_KEYWORD);
    for (int tick = 1; tick <= 3; ++tick) {
        // Each call runs only the entries queued before it began, so the entry pushed during the
        // run waits for the next call and the queue is never empty.
        m_doc.ProcessMacros();
        EXPECT_EQ(requeue.object.runs, tick);
    }
    EXPECT_TRUE(HasMacroQueue(&Scheduler()));
    SchedulerStop(&Scheduler());
}

TEST_F(DocumentAutomation, AMacroMayStopTheRunningSchedulerWhileItPushes)
{
    ScopedTimeZone zone(UTC_ZONE);
    ActionWindow stopper(&m_doc, "Stopper");
    stopper.object.action = [this] { SchedulerStop(&Scheduler()); };
    // The worker pushes macro 1 at every second of the minute, so it competes for the lock.
    std::string appointments;
    for (int second = 0; second < 50; ++second)
        appointments += "MINUTELY 00:00:" + std::to_string(second) + " 1.1.24 1\n";
    Write("timeschedule/appoint.asc", appointments);
    Write("macro.asc", "\"Gain\" 1 Obj1*gain=1\n\"Stop\" 4 Stopper*go=1\n\"After\" 6 Obj2*gain=6\n");
    SchedulerStart(&Scheduler());
    // Advances one second per pass and drains the queue until macro 1 has set Obj1 three times, so
    // the worker is pushing while ProcessMacros takes the queue.
    ASSERT_TRUE(pumpUntil([&] {
        m_clock.Advance(1);
        m_doc.ProcessMacros();
        return m_obj1->object.sets.size() >= 3;
    }));
    PushMacro(4, MACRO_FROM_KEYWORD);
    PushMacro(6, MACRO_FROM_KEYWORD);
    // Macro 4 stops the scheduler partway through the drained entries; macro 6, taken in the same
    // drain, still sets Obj2.
    m_doc.ProcessMacros();
    EXPECT_EQ(stopper.object.runs, 1);
    EXPECT_FALSE(Scheduler().IsRunning());
    EXPECT_EQ(m_obj2->object.gain, 6) << "entries taken before the stop still run";
    PushMacro(4, MACRO_FROM_KEYWORD);
    m_doc.ProcessMacros();
    EXPECT_EQ(stopper.object.runs, 1) << "no queue after the stop";
}

TEST_F(DocumentAutomation, AQueuedNumberWithoutMacroOnlyTraces)
{
    Write("macro.asc", "\"Zero\" 0 Obj1*gain=3\n");
    SchedulerStart(&Scheduler(), false);
    // 42 names no macro in the file, and 0 names one that never runs; both are still traced as
    // started.
    PushMacro(42, MACRO_FROM_KEYWORD);
    PushMacro(0, MACRO_FROM_KEYWORD);
    m_doc.ProcessMacros();
    EXPECT_TRUE(m_trace.contains("start macro 42"));
    EXPECT_TRUE(m_trace.contains("start macro 0"));
    EXPECT_TRUE(m_obj1->object.sets.empty()) << "a macro numbered 0 never runs";
}

TEST_F(DocumentAutomation, AnEditedMacroFileIsUsedAtTheNextTickEvenWithinOneSecond)
{
    const std::string path = m_folder.file("Temp/macro.asc");
    auto writeAt = [&](const std::string& content, long nanoseconds) {
        Write("macro.asc", content);
        // Access and modification times are set to one fixed second, differing only in the
        // nanoseconds of the modification time.
        const timespec times[2] = {{1700000000, 0}, {1700000000, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    struct Step {
        const char* content;
        long nanoseconds;
        int gain;  // what macro 1 sets afterwards
    } steps[] = {
        {"\"M\" 1 Obj1*gain=1\n", 100, 1},
        {"\"M\" 1 Obj1*gain=2\n", 200, 2},    // same second, same size
        {"\"M\" 1 Obj1*gain=33\n", 200, 33},  // same time, other size
    };
    SchedulerStart(&Scheduler(), false);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.content);
        // The second step changes only the nanoseconds and the third only the size (33 is one
        // digit longer), so a change in either must make the next ProcessMacros read the file
        // again.
        writeAt(s.content, s.nanoseconds);
        PushMacro(1, MACRO_FROM_KEYWORD);
        m_doc.ProcessMacros();
        EXPECT_EQ(m_obj1->object.gain, s.gain);
    }
    std::filesystem::remove(path);
    PushMacro(1, MACRO_FROM_KEYWORD);
    m_doc.ProcessMacros();
    EXPECT_EQ(m_doc.GetMacroList().size(), 1u) << "a missing file keeps the list";
}

// ---- conditions and triggers -------------------------------------------------------------------

TEST_F(DocumentAutomation, TriggersQueueTheMacroOfTheNewState)
{
    Write("macro.asc", "\"On\" 10 Obj2*gain=1\n\"Off\" 11 Obj2*gain=0\n");
    Write("condition.asc", "\"Five\" 1 x EQUAL Obj1*gain=5\n");
    Write("trigger.asc", "\"Five on\" 1 10 11\n");
    SchedulerStart(&Scheduler(), false);
    IdleTick();  // reads the files; the new trigger file is not evaluated in this tick
    m_obj1->object.gain = 5;
    IdleTick();
    // The condition turns true, the trigger queues macro 10, and that macro sets Obj2 to 1.
    EXPECT_EQ(m_obj2->object.gain, 1) << "the macro runs in the same tick";
    IdleTick();
    m_obj1->object.gain = 6;
    IdleTick();
    EXPECT_EQ(m_obj2->object.gain, 0);
    // The unchanged tick in between queues nothing, so only the two changes of state set Obj2.
    EXPECT_EQ(m_obj2->object.sets.size(), 2u);
}

TEST_F(DocumentAutomation, AConditionAlreadyTrueFiresAtItsFirstEvaluationOnly)
{
    m_obj1->object.gain = 5;
    Write("condition.asc", "\"Five\" 1 x EQUAL Obj1*gain=5\n");
    Write("trigger.asc", "\"Five on\" 1 10 11\n");
    SchedulerStart(&Scheduler(), false);
    IdleTick();  // reads both files and evaluates
    // The condition is true from its first evaluation, so the trigger fires at once; later ticks
    // see no change of state and store nothing.
    EXPECT_EQ(Count(m_trace, "storing macro 10 from trigger"), 1u);
    IdleTick();
    IdleTick();
    EXPECT_EQ(Count(m_trace, "storing macro 10 from trigger"), 1u);
}

TEST_F(DocumentAutomation, ChangingOnlyTheTriggerFileKeepsConditionsAndTheirStates)
{
    Write("condition.asc", "\"Five\" 1 x EQUAL Obj1*gain=5\n");
    Write("trigger.asc", "\"Five on\" 1 10 11\n");
    SchedulerStart(&Scheduler(), false);
    IdleTick();
    m_obj1->object.gain = 5;
    IdleTick();
    const Condition* before = &m_doc.GetConditionList().at(0);
    ASSERT_EQ(before->state, 1);

    Write("trigger.asc", "\"Five on, other macros\" 1 20 21\n");
    m_obj1->object.gain = 6;
    IdleTick();
    EXPECT_EQ(m_doc.GetTriggerList().at(0).macroWhenFalse, 21);
    // Only the trigger file changed, so the condition list is not refilled: the same element keeps
    // its address and its true state.
    EXPECT_EQ(&m_doc.GetConditionList().at(0), before);
    EXPECT_EQ(before->state, 1) << "nothing is evaluated in the tick that reads the triggers";
    IdleTick();
    // The tick after the reading evaluates the condition, now false, and stores the new false
    // macro 21.
    EXPECT_TRUE(m_trace.contains("storing macro 21 from trigger"));
}

// A reload refills the lists in the memory of the last reading: shorter files leave nothing of
// the longer ones, and every condition starts false again, so one already true fires anew.
TEST_F(DocumentAutomation, ReloadedShorterFilesStartEveryConditionAnew)
{
    m_obj1->object.gain = 5;
    Write("condition.asc", "\"Five\" 1 x EQUAL Obj1*gain=5\n\"Six\" 2 x EQUAL Obj1*gain=6\n"
                           "\"Seven with a long name\" 3 x EQUAL Obj1*gain=7\n");
    Write("trigger.asc", "\"Five on\" 1 10 11\n\"Six on\" 2 12 13\n\"Seven on\" 3 14 15\n");
    SchedulerStart(&Scheduler(), false);
    IdleTick();
    EXPECT_EQ(Count(m_trace, "storing macro 10 from trigger"), 1u);

    Write("condition.asc", "\"Five again\" 1 x EQUAL Obj1*gain=5\n");
    Write("trigger.asc", "\"t\" 1 10 11\n");
    // Both files shrank to one line; the lists hold only the new entries, and the trigger points
    // at the first condition.
    IdleTick();
    ASSERT_EQ(m_doc.GetConditionList().size(), 1u);
    EXPECT_EQ(m_doc.GetConditionList()[0].name, "Five again");
    ASSERT_EQ(m_doc.GetTriggerList().size(), 1u);
    EXPECT_EQ(m_doc.GetTriggerList()[0].name, "t");
    EXPECT_EQ(m_doc.GetTriggerList()[0].condition, &m_doc.GetConditionList()[0]);
    // The reloaded condition starts false and Obj1 is still 5, so macro 10 is stored a second
    // time.
    EXPECT_EQ(Count(m_trace, "storing macro 10 from trigger"), 2u);
    SchedulerStop(&Scheduler());
}

// The tick that reads the conditions reads the triggers with them, and only then: every read of
// the trigger file traces its one erratic line.
TEST_F(DocumentAutomation, AConditionReloadReadsTheTriggerFileOnce)
{
    Write("condition.asc", "\"Zero\" 1 x EQUAL Obj1*gain=0\n");
    Write("trigger.asc", "\"t\" 1 10 11\nerratic\n");
    // The skipped second line is traced on every read, so counting it counts the reads of the
    // trigger file.
    const char* read = "trigger line 2 skipped";
    IdleTick();
    IdleTick();
    // Two ticks with unchanged files read the trigger file once.
    EXPECT_EQ(Count(m_trace, read), 1u);

    Write("condition.asc", "\"Zero\" 1 x EQUAL Obj1*gain=0\n\"One\" 2 x EQUAL Obj1*gain=1\n");
    IdleTick();
    IdleTick();
    // Changing only the condition file makes the trigger file be read again.
    EXPECT_EQ(Count(m_trace, read), 2u);
}

TEST_F(DocumentAutomation, NothingIsEvaluatedWithoutTriggerFileAndNothingReadWithoutConditionFile)
{
    SchedulerStart(&Scheduler(), false);
    // With no condition file, nothing is read.
    IdleTick();
    EXPECT_TRUE(m_doc.GetConditionList().empty());

    Write("condition.asc", "\"Zero\" 1 x EQUAL Obj1*gain=0\n");
    IdleTick();
    IdleTick();
    ASSERT_EQ(m_doc.GetConditionList().size(), 1u);
    EXPECT_EQ(m_doc.GetConditionList()[0].state, 0) << "no trigger file: no evaluation";

    Write("trigger.asc", "\"t\" 1 10 11\n");
    IdleTick();
    IdleTick();
    // Gain 0 makes the condition true once a trigger file exists.
    EXPECT_EQ(m_doc.GetConditionList()[0].state, 1);

    std::filesystem::remove(m_folder.file("Temp/condition.asc"));
    IdleTick();
    EXPECT_EQ(m_doc.GetConditionList().size(), 1u) << "a missing condition file keeps the list";
}

TEST_F(DocumentAutomation, AfterAResetTheNextTickReadsAllThreeFilesAgain)
{
    Write("macro.asc", "\"M\" 1 Obj1*gain=1\n");
    Write("condition.asc", "\"Zero\" 1 x EQUAL Obj1*gain=0\n");
    Write("trigger.asc", "\"t\" 1 10 11\n");
    IdleTick();
    // Empties all three lists; the next tick reads every file even though none has changed.
    m_doc.ResetAutomation();
    EXPECT_TRUE(m_doc.GetMacroList().empty());
    EXPECT_TRUE(m_doc.GetConditionList().empty());
    EXPECT_TRUE(m_doc.GetTriggerList().empty());
    IdleTick();
    EXPECT_EQ(m_doc.GetMacroList().size(), 1u);
    EXPECT_EQ(m_doc.GetConditionList().size(), 1u);
    ASSERT_EQ(m_doc.GetTriggerList().size(), 1u);
    // The trigger is linked to the newly read condition.
    EXPECT_EQ(m_doc.GetTriggerList()[0].condition, &m_doc.GetConditionList()[0]);
}

TEST_F(DocumentAutomation, TriggerMacrosAreDroppedWhileTheSchedulerIsStopped)
{
    Write("condition.asc", "\"Zero\" 1 x EQUAL Obj1*gain=0\n");
    Write("trigger.asc", "\"t\" 1 10 11\n");
    // The scheduler is never started here, so the macro that the true condition's trigger queues
    // is dropped and traced.
    IdleTick();
    IdleTick();
    EXPECT_TRUE(m_trace.contains("macro 10 from trigger dropped"));
}

}  // namespace
