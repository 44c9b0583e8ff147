// The view as the root object's window: protocol messages reach the root and its answers come
// back, from the user-interface thread and from workers; the first update's steps.
#include "CommandIds.h"
#include "ViewFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace viewtest;

class ViewProtocol : public ViewFixture {};

TEST_F(ViewProtocol, ViewBecomesTheRootsWindowAndLetsGoOfIt)
{
    // While the scroller exists the view's handle is the root's m_hWnd; after the scroller is
    // reset the root must hold no handle at all.
    EXPECT_EQ(root.m_hWnd, view);
    scroller.reset();
    EXPECT_EQ(root.m_hWnd, nullptr);
}

TEST_F(ViewProtocol, RootOperationsGetTheMessagesParametersAndAnswer)
{
    struct Case {
        UINT message;
        const char* op;
        LRESULT answer;
    };
    // The answers 11 to 14 differ, so a message routed to the wrong operation fails on its answer
    // as well as on the recorded name.
    const Case cases[] = {
        {WM_APP + 0, "OnMessage", 11},
        {WM_APP + 1, "OnLoad", 12},
        {WM_APP + 2, "OnSystem", 13},
        {WM_APP + 3, "OnSaveToListCtrl", 14},
    };
    // The buffer's address goes out as lParam and must reach the root unchanged as the call's
    // param.
    char line[] = "x*y=1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Counting from `before` checks that each message adds exactly one root call.
        const size_t before = root.calls().size();
        EXPECT_EQ(SendMessage(view, c.message, 7, reinterpret_cast<LPARAM>(line)), c.answer);
        auto calls = root.calls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().op, c.op);
        EXPECT_EQ(calls.back().code, 7u);
        EXPECT_EQ(calls.back().param, long(reinterpret_cast<LPARAM>(line)));
    }
}

TEST_F(ViewProtocol, ViewsOwnAnswers)
{
    char name[DISPLAYNAME_SIZE] = {};
    // With a buffer the answer is 1 and the name "doc" is written; with a null lParam the answer
    // is 0.
    EXPECT_EQ(SendMessage(view, WM_APP_DISPLAYNAME, 0, reinterpret_cast<LPARAM>(name)), 1);
    EXPECT_STREQ(name, "doc");
    EXPECT_EQ(SendMessage(view, WM_APP_DISPLAYNAME, 0, 0), 0) << "no buffer";
    // The active layer follows SelectLayer: 0 at the start, 1 after selecting layer 1, -1 after
    // selecting -1.
    EXPECT_EQ(SendMessage(view, WM_APP_ACTIVELAYER, 0, 0), 0);
    layers.SelectLayer(1, false);
    EXPECT_EQ(SendMessage(view, WM_APP_ACTIVELAYER, 0, 0), 1);
    layers.SelectLayer(-1, false);
    EXPECT_EQ(SendMessage(view, WM_APP_ACTIVELAYER, 0, 0), -1);
    EXPECT_EQ(SendMessage(view, WM_APP_GETHOSTINFO, 0, 0), 0) << "the view is not an object of its own";
    EXPECT_EQ(SendMessage(view, WM_APP_FRAMEWORK15, 0, 0), 0) << "messages without a handler answer 0";
    // None of these messages may reach the root: its call list stays empty.
    EXPECT_TRUE(root.calls().empty());
}

TEST_F(ViewProtocol, WorkerSendsReachTheRootWhileTheUiThreadServes)
{
    constexpr int TRIPS = 200;
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        char line[] = "Ctl*gain=1";
        for (int i = 0; i < TRIPS; ++i)
            if (SendMessage(view, WM_APP_LINE, 1, reinterpret_cast<LPARAM>(line)) == 12)
                ++answered;
        done = true;
    });
    // Each SendMessage from the worker waits for the user-interface thread to answer.
    // a_WaitServing must return true once the worker sets `done` within the limit of 10000.
    EXPECT_TRUE(a_WaitServing([&] { return done.load(); }, 10000));
    worker.join();
    // A lost send lowers `answered`, and a doubled one raises the root's call count above 200.
    EXPECT_EQ(answered.load(), TRIPS);
    EXPECT_EQ(root.calls().size(), size_t(TRIPS));
}

TEST_F(ViewProtocol, FirstUpdateRunsTheSelectLineAndGoesOnline)
{
    // The layer line carries two settings lines; selecting layer 0 and running the first update
    // must leave "doc*grid=5" as the root's last line.
    layers.ApplyLine("1,Main,,0x0000ff,doc*grid=5,doc*grid=0");
    layers.SelectLayer(0, false);
    // With automatic online set, the first update is expected to fill the layer tabs once, set the
    // root online and note layer 0.
    root.SetAutoOnline(true);
    int tabsFilled = 0;
    view->SetLayerTabsHook([&] { ++tabsFilled; });
    view->OnInitialUpdate();
    EXPECT_EQ(tabsFilled, 1);
    EXPECT_EQ(root.IsOnline(), 1u);
    ASSERT_FALSE(root.m_lines.empty());
    EXPECT_EQ(root.m_lines.back(), "doc*grid=5");
    EXPECT_EQ(view->GetNotedLayer(), 0);
}

TEST_F(ViewProtocol, RefusedLoginEndsTheFirstUpdate)
{
    TestControl& control = AddControl("Ctl1", RECT{10, 10, 50, 50}, 0, GREEN);
    // The hidden control shows whether any layer was shown: a refused login must end the first
    // update before that, leaving the root offline.
    control.hide();
    root.SetAutoOnline(true);
    bool asked = false;
    view->SetLoginHook([&](CPNView&) {
        asked = true;
        return false;
    });
    view->OnInitialUpdate();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(control.isHidden()) << "no layer shown";
    EXPECT_EQ(root.IsOnline(), 0u);
}

TEST_F(ViewProtocol, CommandsOfTheView)
{
    struct Case {
        UINT id;
        bool has;
        BOOL enabled;
    };
    // Print, print preview and undo belong to the view but are disabled, and the touch-panel
    // update is enabled. ID_FILE_OPEN is not the view's, so OnUpdateCommand returns false and
    // CCmdUI keeps its default TRUE.
    const Case cases[] = {
        {ID_FILE_PRINT, true, FALSE},
        {ID_FILE_PRINT_PREVIEW, true, FALSE},
        {ID_EDIT_UNDO, true, FALSE},
        {ID_UPDATE_TOUCH_PANEL, true, TRUE},
        {ID_FILE_OPEN, false, TRUE},
    };
    for (const Case& c : cases) {
        CCmdUI ui;
        ui.id = c.id;
        EXPECT_EQ(view->OnUpdateCommand(ui), c.has) << c.id;
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    }
    // The touch-panel command sends "update=start" to the root; OnCommand returns false for a
    // command the view does not handle.
    EXPECT_TRUE(view->OnCommand(ID_UPDATE_TOUCH_PANEL));
    ASSERT_FALSE(root.m_lines.empty());
    EXPECT_EQ(root.m_lines.back(), "update=start");
    EXPECT_FALSE(view->OnCommand(ID_FILE_OPEN));
}
