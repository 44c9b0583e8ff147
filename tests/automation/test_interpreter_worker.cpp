// The interpreter's worker end to end: inputs polled from object windows, results sent to
// another object through the root, and stops that must never hang the user-interface thread.
#include "test_interpreter_objects.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <string>
#include <vector>

namespace {

using interpreter_test::InterpreterFixture;
using interpreter_test::ParamWindow;

// Input 1 is Amp1's gain and input 2 is Meter1's level, and their sum goes to Sum1's value under
// the label "Sum"; with the fixture's gain 10 and level 2.5, the first line sent is value=12.5.
const char* const CONFIGURATION =
    "request=1,Amp1*gain\r\n"
    "request=2,Meter1*level\r\n"
    "result=1,\"Sum\",in1+in2,Sum1*value\r\n";

// Two windows act as inputs and one collects what the worker sends, and Received returns the lines
// that window has collected in the order they came.
class InterpreterWorker : public InterpreterFixture {
protected:
    void SetUp() override
    {
        InterpreterFixture::SetUp();
        amp = MakeObject("Amp1", {"gain"});
        meter = MakeObject("Meter1", {"level"});
        // Sum1 offers the keywords a to d as well as value, because the formatting test sends one
        // result to each of them.
        sum = MakeObject("Sum1", {"value", "a", "b", "c", "d"});
        amp->object.values["gain"] = "10";
        meter->object.values["level"] = "2.5";
    }
    void TearDown() override
    {
        // The fixture's own teardown runs while the three windows still exist, and they are
        // released after it in reverse order of creation.
        InterpreterFixture::TearDown();
        sum.reset();
        meter.reset();
        amp.reset();
    }
    const std::vector<std::string>& Received() const { return sum->object.lines; }

    std::unique_ptr<ParamWindow> amp;
    std::unique_ptr<ParamWindow> meter;
    std::unique_ptr<ParamWindow> sum;
};

TEST_F(InterpreterWorker, SumIsSentOnceAndAgainOnlyWhenAnInputChanges)
{
    WriteConfiguration(CONFIGURATION);
    Line("run=1");
    // Three passes are enough to read both inputs and send the sum, and a pass whose inputs did
    // not change sends nothing, so exactly one line arrives.
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(Received(), (std::vector<std::string>{"value=12.5"}));

    amp->object.values["gain"] = "20";
    ASSERT_TRUE(Passes(3));
    // Gain 20 plus level 2.5 gives 22.5, which is appended as the second line.
    EXPECT_EQ(Received(), (std::vector<std::string>{"value=12.5", "value=22.5"}));

    Line("run=0");
    EXPECT_FALSE(interpreter->IsRunning());
    const uint64_t stoppedAt = interpreter->GetPassCount();
    amp->object.values["gain"] = "30";
    // A predicate that never holds makes pumpUntil use all 30 rounds, which gives a stopped worker
    // time to make passes it must not make.
    pumpUntil([] { return false; }, 30);
    EXPECT_EQ(interpreter->GetPassCount(), stoppedAt);
    EXPECT_EQ(Received().size(), 2u);

    // The saved configuration must match the written text exactly, CR LF line ends included.
    EXPECT_EQ(SavedConfiguration(), CONFIGURATION);
}

TEST_F(InterpreterWorker, ObjectAddedWhileRunningIsPolledFromThen)
{
    // Sum1 is absent when the run starts, so the results have no receiver until the window is
    // created.
    sum.reset();
    WriteConfiguration(CONFIGURATION);
    Line("run=1");
    ASSERT_TRUE(Passes(2));
    // The new window has only the keyword value; gain 1 plus level 2.5 gives 3.5.
    sum = MakeObject("Sum1", {"value"});
    amp->object.values["gain"] = "1";
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(Received(), (std::vector<std::string>{"value=3.5"}));

    // Gone: its requests wait; the other input still counts.
    amp.reset();
    // Input 1 keeps its last value 1 after Amp1 is gone, so level 4 gives 1 + 4 = 5.
    meter->object.values["level"] = "4";
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(Received(), (std::vector<std::string>{"value=3.5", "value=5"}));
}

// Each case is one result line: an expression, the Sum1 keyword it targets, and the line Sum1
// should receive.
struct SentCase {
    const char* expression;
    const char* keyword;
    const char* line;  // nullptr: never sent
};

TEST_F(InterpreterWorker, ResultValuesArePrintedWithSixSignificantDigits)
{
    const SentCase cases[] = {
        {"0.1", "a", "a=0.1"},
        {"1000000", "b", "b=1e+06"},
        {"1/3", "c", "c=0.333333"},
        {"in1*0", "d", nullptr},  // 0 equals the start value
    };
    // Result numbers run from 1 to 4 in case order, and the expected lines follow the same order.
    int n = 1;
    for (const SentCase& c : cases)
        Line("result=" + std::to_string(n++) + ",\"R\"," + c.expression + ",Sum1*" + c.keyword);
    Line("run=1");
    ASSERT_TRUE(Passes(3));
    std::vector<std::string> expected;
    for (const SentCase& c : cases)
        if (c.line)
            expected.push_back(c.line);
    // Six significant digits turn 1000000 into 1e+06 and 1/3 into 0.333333, while 0.1 stays 0.1.
    EXPECT_EQ(Received(), expected);
}

// sqrt(-1) gives NaN, and NaN never compares equal to the last sent value, yet over four passes it
// must still go out only once.
TEST_F(InterpreterWorker, NotANumberIsSentOnceNotOnEveryPass)
{
    Line("request=1,Amp1*gain");
    Line("result=1,\"Root\",sqrt(in1),Sum1*value");
    amp->object.values["gain"] = "-1";
    Line("run=1");
    ASSERT_TRUE(Passes(4));
    ASSERT_EQ(Received().size(), 1u);
    // Only the text nan is checked, not its sign or any other part of the line.
    EXPECT_NE(Received()[0].find("nan"), std::string::npos);
}

TEST_F(InterpreterWorker, ClearedExpressionStopsSending)
{
    Line("request=1,Amp1*gain");
    Line("result=1,\"Double\",in1*2,Sum1*value");
    Line("run=1");
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(Received(), (std::vector<std::string>{"value=20"}));
    // Without the clear, gain 7 would send value=14 as a second line.
    interpreter->ClearExpression(1);
    amp->object.values["gain"] = "7";
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(Received().size(), 1u);
}

// Counts the entries of /proc/self/task, one for each thread of this process; an error stops the
// count at what has been counted so far, or at 0 if the directory cannot be opened.
size_t ThreadCount()
{
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

TEST_F(InterpreterWorker, SecondRunKeepsOneWorkerAndReadsTheInputsAnew)
{
    WriteConfiguration(CONFIGURATION);
    const size_t threads = ThreadCount();
    Line("run=1");
    ASSERT_TRUE(Passes(2));
    // Starting adds exactly one thread, the worker.
    EXPECT_EQ(ThreadCount(), threads + 1);

    // Loading again sets the inputs to 0 and the results' last sent values to 0: the inputs are
    // read again although they did not change, and the sum goes out again.
    Line("run=1");
    ASSERT_TRUE(Passes(3));
    // A second run=1 keeps the same single worker instead of adding another.
    EXPECT_EQ(ThreadCount(), threads + 1);
    amp->object.values["gain"] = "20";
    ASSERT_TRUE(Passes(3));
    // The lines are 12.5 from the first run, 12.5 again after the reload, and 22.5 after gain 20.
    EXPECT_EQ(Received(), (std::vector<std::string>{"value=12.5", "value=12.5", "value=22.5"}));
}

// ---- stops that must not hang ---------------------------------------------------------------

TEST_F(InterpreterWorker, StopWhileTheWorkerWaitsForThisThread)
{
    WriteConfiguration(CONFIGURATION);
    Line("run=1");
    ASSERT_TRUE(Passes(1));
    // Without serving, the worker's next call to this thread is left waiting: a stop that
    // waited for the worker would not end.
    ASSERT_TRUE(waitForQueuedSend());
    // The stop must return even though the worker is still blocked on its call to this thread.
    Line("run=0");
    EXPECT_FALSE(interpreter->IsRunning());
}

TEST_F(InterpreterWorker, ResultLineThatStopsTheInterpreterItself)
{
    // Result 2 writes to the interpreter's own run keyword, so the stop comes from the worker
    // itself.
    WriteConfiguration(std::string(CONFIGURATION) + "result=2,\"Stop\",dec(in1>15),INTERPRETER_1*run\r\n");
    Line("run=1");
    ASSERT_TRUE(Passes(3));
    amp->object.values["gain"] = "20";  // dec(1) = 0: the line run=0 goes out
    ASSERT_TRUE(pumpUntil([&] { return !interpreter->IsRunning(); }));
    const uint64_t stoppedAt = interpreter->GetPassCount();
    pumpUntil([] { return false; }, 30);
    // At most one more pass may finish after IsRunning turns false: the one that sent run=0.
    EXPECT_LE(interpreter->GetPassCount(), stoppedAt + 1);

    // A new start joins the finished worker and runs again.
    Line("run=1");
    EXPECT_TRUE(interpreter->IsRunning());
    ASSERT_TRUE(Passes(2));
}

TEST_F(InterpreterWorker, ResultLineThatDestroysTheInterpreter)
{
    // Once in1 exceeds 15, result 2 writes to the interpreter's destroy keyword, so gain 20 makes
    // the interpreter delete itself from its own worker.
    WriteConfiguration(std::string(CONFIGURATION) + "result=2,\"Bye\",in1>15,INTERPRETER_1*destroy\r\n");
    Line("run=1");
    ASSERT_TRUE(Passes(3));
    amp->object.values["gain"] = "20";
    // The interpreter counts as gone once the root can no longer find it by its object name.
    EXPECT_TRUE(pumpUntil([&] { return a_FindHostinfo(&root, CInterpreter::OBJECT_NAME) == nullptr; }));
    // The fixture's pointer is cleared because the object it pointed to has been deleted.
    interpreter = nullptr;
    // The sum for gain 20 still reaches Sum1 before the interpreter is destroyed.
    EXPECT_EQ(Received().back(), "value=22.5");
}

TEST_F(InterpreterWorker, DestroyLineFromOutsideStopsAndDeletes)
{
    WriteConfiguration(CONFIGURATION);
    Line("run=1");
    ASSERT_TRUE(Passes(2));
    // The command text goes in through the root's OnLoad with its pointer cast to long, and a
    // return of 0 is expected.
    EXPECT_EQ(root.OnLoad(0, reinterpret_cast<long>("INTERPRETER_1*destroy=1")), 0);
    EXPECT_EQ(a_FindHostinfo(&root, CInterpreter::OBJECT_NAME), nullptr);
    interpreter = nullptr;
}

}  // namespace
