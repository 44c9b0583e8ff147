// The hand-over of a console line between its session thread and the user-interface thread: the
// line comes back with its reply and wakes the session, or comes back unanswered at the stop,
// and a session waiting with a line out is not woken by anything else.
#include "TelnetSessionLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The session waits without a time limit of its own: only the return ends the wait.
void AwaitForever(TelnetSessionLink& link)
{
    while (!link.AwaitReturn(1h)) {
    }
}

TEST(TelnetSessionLink, ReturnWakesTheSessionWithItsReplyOrUnanswered)
{
    struct Case {
        const char* name;
        bool answer;
        std::string reply;
    };
    for (const Case& c : {Case{"answered", true, "Fader1*gain=3 \r\n"}, Case{"given back at the stop", false, ""}}) {
        SCOPED_TRACE(c.name);
        TelnetSessionLink link;
        link.Hand("Fader1*gain=3");
        std::thread ui([&] {
            EXPECT_EQ(link.Line(), "Fader1*gain=3");
            if (c.answer)
                link.Reply(c.reply);
            else
                link.GiveBack();
        });
        AwaitForever(link);
        ui.join();
        EXPECT_EQ(link.Answered(), c.answer);
        EXPECT_EQ(link.ReplyText(), c.reply);
    }
}

TEST(TelnetSessionLink, AWaitWithTheLineOutEndsOnlyAtItsTimeLimit)
{
    TelnetSessionLink link;
    EXPECT_TRUE(link.AwaitReturn(0ms)) << "no line out: nothing to wait for";
    link.Hand("dir");
    EXPECT_FALSE(link.AwaitReturn(1ms));
    link.Reply("\r\n");
    EXPECT_TRUE(link.AwaitReturn(0ms));
    // A line given back unanswered after an answered one leaves no reply of the last.
    link.Hand("dir");
    link.GiveBack();
    EXPECT_TRUE(link.AwaitReturn(0ms));
    EXPECT_FALSE(link.Answered());
    EXPECT_TRUE(link.ReplyText().empty());
}

}  // namespace
