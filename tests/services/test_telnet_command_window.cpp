// The console's turns on the user-interface thread: lines beyond a turn's bound wait for the next
// turn, and when no next turn can be posted they go back unanswered rather than wait for one.
#include "TelnetCommandWindow.h"
#include "TelnetSessionLink.h"
#include "TelnetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
