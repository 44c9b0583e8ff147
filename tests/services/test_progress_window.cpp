// The transfer's pace watch: the deadline by which more bytes must arrive, for arrival patterns
// given in seconds from the start.
#include "CProgressWindow.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Clock = CProgressWindow::Clock;
using std::chrono::seconds;

TEST(ProgressWindow, DeadlineFollowsTheLastWindowOfBytes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint64_t>> arrivals; // second, total bytes by then
        int deadline;                                   // seconds from the start
    };
    const Case cases[] = {
        {"nothing yet", {}, 60},
        {"less than the bytes counts from the start", {{10, 1000}, {50, 60000}}, 60},
        {"the bytes in one block", {{10, 65536}}, 70},
        {"the window reaches back to the arrival that passes the floor", {{10, 40000}, {20, 65536}, {30, 100000}}, 70},
        {"an arrival that reaches exactly the floor drops out", {{10, 65536}, {20, 131072}}, 80},
        {"a burst every 59 s keeps it going", {{59, 65536}, {118, 131072}, {177, 196608}}, 237},
    };
    const Clock::time_point start{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProgressWindow window(seconds(60), 65536, start);
        for (const auto& [second, total] : c.arrivals)
            window.Arrived(total, start + seconds(second));
        EXPECT_EQ(window.Deadline(), start + seconds(c.deadline));
    }
}

TEST(ProgressWindow, NoBytesSwitchesItOff)
{
    CProgressWindow window(seconds(60), 0, Clock::time_point{});
    window.Arrived(10, Clock::time_point{} + seconds(1));
    EXPECT_EQ(window.Deadline(), Clock::time_point::max());
}

} // namespace
