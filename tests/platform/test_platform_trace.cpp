// The stand-ins for system services lie below the framework, yet their lines reach the program's
// trace: the framework installs its trace when the library is loaded.
#include "PlatformTrace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(PlatformTrace, LinesReachTheProgramTrace)
{
    TraceCollector trace;
    PlatformTrace("audio mixer: %s (%d)\n", "no Master control", -2);
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"audio mixer: no Master control (-2)\n"});
}
