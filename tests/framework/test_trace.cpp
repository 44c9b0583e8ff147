// Trace lines are formatted only for a reader, and then once; the trace windows' lines reach the
// standard error when asked.

#include "CapturedStderr.h"
#include "RunProgram.h"
#include "TestSupport.h"
#include "basalt.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <limits.h>
#include <printf.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A printf conversion ("%Y") that counts how often it is formatted and prints "counted".
std::atomic<int> g_conversions{0};

int PrintCounted(FILE* stream, const printf_info*, const void* const*)
{
    ++g_conversions;
    return fprintf(stream, "counted");
}

int CountedArguments(const printf_info*, size_t n, int* types, int*)
{
    if (n > 0)
        types[0] = PA_INT;
    return 1;
}

// The framework reads KELONET_TRACE once, as it loads. A test that needs it unset runs again in a
// process of its own without it when it is set here; true then, and that run's result counts.
bool RanWithoutTraceAsked()
{
    if (!getenv("KELONET_TRACE"))
        return false;
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ChildProgram run({"env", "-u", "KELONET_TRACE", std::string(self, size_t(std::max<ssize_t>(length, 0))),
                      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    EXPECT_TRUE(run.Wait(UNTIL_DONE));
    EXPECT_TRUE(run.Succeeded() && run.Output().find("[  PASSED  ] 1 test.") != std::string::npos)
        << run.Output() << run.Errors();
    return true;
}

class TraceFormatting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_printf_specifier('Y', PrintCounted, CountedArguments); }
    void SetUp() override { g_conversions = 0; }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"

TEST_F(TraceFormatting, NothingIsFormattedWithoutAReader)
{
    if (RanWithoutTraceAsked())
        return;
    TRACE("value %Y\n", 1);
    EDITTRACE(nullptr, "value %Y\n", 1);
    EXPECT_EQ(g_conversions, 0);
}

TEST_F(TraceFormatting, AReaderGetsTheTextFormattedOnce)
{
    TraceCollector trace;
    TRACE("value %Y\n", 1);
    EXPECT_EQ(g_conversions, 1);
    EXPECT_TRUE(trace.contains("value counted"));
    trace.clear();
    EDITTRACE(nullptr, "edit %Y\n", 1);
    EXPECT_EQ(g_conversions, 2);
    EXPECT_TRUE(trace.contains("edit counted"));
}

// A text longer than the first buffer comes out whole.
TEST_F(TraceFormatting, LongTextIsWhole)
{
    TraceCollector trace;
    const std::string tail(1000, 'x');
    TRACE("%Y %s", 1, tail.c_str());
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_EQ(trace.lines()[0], "counted " + tail);
}

#pragma GCC diagnostic pop

// Each EDITTRACE line, with a window or without one, is one line on the standard error while it is
// asked for (a program whose windows nobody sees); the window shows it either way. TRACE lines
// stay off the standard error without KELONET_TRACE=1.
TEST(EditTraceToStderr, EachLineOnceEndedByANewline)
{
    if (RanWithoutTraceAsked())
        return;
    QPlainTextEdit pane;
    CapturedStderr err;
    a_SetEditTraceToStderr(true);
    EDITTRACE(&pane, "play: can not start %s: %s", "cvlc", "No such file or directory");
    EDITTRACE(&pane, "ended by CR LF\r\n");
    EDITTRACE(nullptr, "no window");
    TRACE("a trace line\n");
    a_SetEditTraceToStderr(false);
    EDITTRACE(&pane, "pane only");
    QCoreApplication::processEvents();  // the window shows its lines at the next turn
    EXPECT_EQ(err.Text(), "play: can not start cvlc: No such file or directory\nended by CR LF\nno window\n");
    EXPECT_EQ(pane.toPlainText(),
              "play: can not start cvlc: No such file or directory\nended by CR LF\npane only");
}

}  // namespace
