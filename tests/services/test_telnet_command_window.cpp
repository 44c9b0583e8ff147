// The console's turns on the user-interface thread: lines beyond a turn's bound wait for the next
// turn, and when no next turn can be posted they go back unanswered rather than wait for one,
// those that other sessions queued while the post failed included.
#include "TelnetCommandWindow.h"
#include "TelnetSessionLink.h"
#include "TelnetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(TelnetCommandWindow, LinesLeftWhenNoTurnCanBePostedGoBackUnanswered)
{
    telnettest::ConsoleTree tree;
    tree.Add("Fader1");
    TelnetCommandWindow window(&tree.root);
    std::vector<std::shared_ptr<TelnetSessionLink>> links;
    for (size_t i = 0; i <= TelnetCommandWindow::LINES_PER_TURN; ++i) {
        links.push_back(std::make_shared<TelnetSessionLink>());
        links.back()->Hand("Fader1*gain=3");
        ASSERT_TRUE(window.Queue(links.back()));
    }
    // The turn runs its bound of lines; the one left needs a next turn, which can not be posted.
    a_ShutdownMessages();
    window.WindowProc(TelnetCommandWindow::WM_TELNET_COMMAND, 0, 0);
    a_RestartMessages();

    for (size_t i = 0; i < TelnetCommandWindow::LINES_PER_TURN; ++i) {
        ASSERT_TRUE(links[i]->AwaitReturn(0ms)) << i;
        EXPECT_TRUE(links[i]->Answered()) << i;
    }
    EXPECT_EQ(window.Waiting(), 0u);
    EXPECT_TRUE(links.back()->AwaitReturn(0ms)) << "the session would wait for a turn that never comes";
    EXPECT_FALSE(links.back()->Answered());
}

// A window whose post of a turn waits until the test lets it fail.
class FailingPost : public TelnetCommandWindow {
public:
    using TelnetCommandWindow::TelnetCommandWindow;
    std::latch posting{1}, fail{1};

protected:
    bool PostTurn() override
    {
        posting.count_down();
        fail.wait();
        return false;
    }
};

TEST(TelnetCommandWindow, ALineQueuedWhileThePostFailsGoesBackUnanswered)
{
    telnettest::ConsoleTree tree;
    tree.Add("Fader1");
    FailingPost window(&tree.root);
    auto own = std::make_shared<TelnetSessionLink>();
    auto other = std::make_shared<TelnetSessionLink>();
    own->Hand("Fader1*gain=3");
    other->Hand("Fader1*gain=4");
    std::future<bool> ownQueued = std::async(std::launch::async, [&] { return window.Queue(own); });
    window.posting.wait();
    // Another session's line finds the turn posted and posts none.
    EXPECT_TRUE(window.Queue(other));
    window.fail.count_down();

    EXPECT_FALSE(ownQueued.get());
    EXPECT_FALSE(own->AwaitReturn(0ms)) << "the caller's own line goes back through false";
    EXPECT_EQ(window.Waiting(), 0u);
    EXPECT_TRUE(other->AwaitReturn(0ms)) << "the session would wait for a turn that never comes";
    EXPECT_FALSE(other->Answered());
}

}  // namespace
