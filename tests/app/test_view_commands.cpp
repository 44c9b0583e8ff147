// The view's design commands in the application's main frame: what greys for whom, the object
// bars, property dialogs, layers, the resource file, online and offline, and the logout.
#include "../document/DocumentTestFixture.h"
#include "../modules/TestCtl/TestCtlProbe.h"
#include "../workspace/MainFrameFixture.h"
#include "AppMainFrame.h"
#include "CEnterPasswordDlg.h"
#include "CLayerTabBar.h"
#include "CMainFrame.h"
#include "CObjectBar.h"
#include "CPNDoc.h"
#include "CPNView.h"
#include "CViewCommands.h"
#include "CViewContextMenu.h"
#include "CViewScroller.h"
#include "CommandIds.h"
#include "LoginProcedure.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using doctest::MessageBoxScript;
using viewcommands::LogoutVariant;

// Global because the document's logger is a plain function pointer and RecordLog cannot capture;
// SetUp clears it for each test.
std::vector<std::string> g_logged;  // "detail|facility" of each event-log entry

// Has the logger's signature but keeps only detail and facility, so a login yields "User logged
// in|User Administrator logged in"; it returns 1.
int RecordLog(long, int, const char*, const char* detail, int, const char* facility, int, int, const char*)
{
    g_logged.push_back(std::string(detail) + "|" + facility);
    return 1;
}

// The frame's parts that a logout hides, each true while shown.
struct Shown {
    // Same order as Parts() fills them: object bar, status bar, tool bar, second rebar, menu bar;
    // the defaulted == compares all five.
    bool objectBar, statusBar, reBar1, reBar2, menuBar;
    bool operator==(const Shown&) const = default;
};

// Lets gtest print Shown values in failure messages.
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "object " << s.objectBar << " status " << s.statusBar << " rebar1 " << s.reBar1 << " rebar2 "
               << s.reBar2 << " menu " << s.menuBar;
}

// Like the layer tab fixture, except that the view answers commands first and sits inside a
// scroller; three users are loaded, Administrator with every layer, Operator with 2 and 4, Nobody
// with none, and each test starts logged in as Administrator.
class ViewCommands : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        g_logged.clear();
        doc = std::make_unique<CPNDoc>();
        view = new CPNView(doc.get(), &doc->GetLayerList());
        doc->SetRootWindow(view);
        app = std::make_unique<AppMainFrame>(false);
        ConfigureServices(*app->GetFrame());
        // The view answers first, as in the application.
        app->Connect(*doc, "V 9.9.9", [this](UINT id) { return view->OnCommand(id); },
                     [this](CCmdUI& ui) { return view->OnUpdateCommand(ui); });
        ASSERT_TRUE(app->Create(*doc, new CViewScroller(view)));
        app->ConnectView(*doc, *view);
        app->GetWindow()->resize(900, 600);
        app->GetWindow()->show();
        // Layers 1, 2 and 4 without selection fields, so layer numbers 0, 1 and 3 exist.
        for (int n : {1, 2, 4})
            Load("layer=" + std::to_string(n) + ",L" + std::to_string(n) + ",,0xffffff,,");
        Load("password=Administrator,adm,1-32");
        Load("password=Operator,op,2,4");
        Load("password=Nobody,none,NONE");
        LogIn("Administrator");
    }
    void TearDown() override
    {
        app->Destroy();
        app.reset();
        doc.reset();
        MainFrameFixture::TearDown();
    }

    void Load(const std::string& line) { doc->LoadLine(line.c_str()); }
    // Logs in directly: no dialog, no log entries, none of the logout steps.
    void LogIn(const std::string& name)
    {
        doc->GetUserTable().SetCurrentUser(name);
        doc->FillLayerTabs();
        view->ShowActiveLayer();
    }
    CMainFrame& Frame() { return *app->GetFrame(); }
    CViewCommands& Commands() { return view->GetCommands(); }
    // The login dialog logs in `name`; false cancels it. What the frame showed meanwhile is kept.
    void NextLogin(std::string name)
    {
        // Replaces the login dialog for the next logout. It records the shown parts, the active
        // layer and the tab count at the moment the dialog would appear; an empty name answers
        // false, as a cancel would, and leaves the user unchanged. name is captured by value
        // because the dialog runs after this call returns.
        Commands().SetLoginDialog([this, name] {
            shownDuringLogin = Parts();
            layerDuringLogin = doc->GetLayerList().GetActiveLayerNumber();
            tabsDuringLogin = Frame().GetLayerTabBar()->count();
            if (name.empty())
                return false;
            doc->GetUserTable().SetCurrentUser(name);
            return true;
        });
    }
    // Same order as Shown's fields.
    Shown Parts()
    {
        return {!Frame().GetObjectBar()->isHidden(), !Frame().statusBar()->isHidden(),
                !Frame().GetToolBar()->isHidden(), !Frame().GetReBar2()->isHidden(), !Frame().menuBar()->isHidden()};
    }
    bool Enabled(UINT id)
    {
        CCmdUI ui;
        ui.id = id;
        Frame().UpdateCommandUI(ui);
        return ui.enabled != FALSE;
    }
    // Counts dock widgets by title to show that a repeated command makes no second bar.
    int BarsTitled(const QString& title)
    {
        const QList<QDockWidget*> bars = Frame().findChildren<QDockWidget*>();
        return int(std::count_if(bars.begin(), bars.end(), [&](QDockWidget* bar) { return bar->windowTitle() == title; }));
    }
    int ActiveLayer() const { return doc->GetLayerList().GetActiveLayerNumber(); }

    MessageBoxScript boxes;
    std::unique_ptr<CPNDoc> doc;
    CPNView* view = nullptr;  // owned by the frame
    std::unique_ptr<AppMainFrame> app;
    // -2 is a layer number the dialog never records, since it reads either -1 or a real layer, so
    // a test can tell whether the dialog ran.
    Shown shownDuringLogin{};
    int layerDuringLogin = -2;
    int tabsDuringLogin = -1;
};

TEST_F(ViewCommands, MenusGreyByUserAndSelection)
{
    // Only their addresses are used, to fill a selection of 0, 1 or 2 objects.
    HOSTINFO first;
    HOSTINFO second;
    struct Case {
        const char* user;
        size_t selected;
        UINT command;
        bool enabled;
    };
    std::vector<Case> cases;
    // For each selection size: design commands only for the Administrator, Modify Properties only
    // for him and with fewer than two selected, and logout and online/offline for both users.
    for (size_t selected : {0, 1, 2}) {
        for (UINT id : {ID_ADD_DEVICE, ID_ADD_TEXTBOX, ID_ADD_LAYER, ID_DELETE_LAYER, ID_ASSIGN_RESOURCE_FILE}) {
            cases.push_back({"Administrator", selected, id, true});
            cases.push_back({"Operator", selected, id, false});
        }
        cases.push_back({"Administrator", selected, ID_MODIFY_PROPERTIES, selected < 2});
        cases.push_back({"Operator", selected, ID_MODIFY_PROPERTIES, false});
        for (UINT id : {ID_LOGOUT, ID_WORKING_ONLINE, ID_WORKING_OFFLINE}) {
            cases.push_back({"Administrator", selected, id, true});
            cases.push_back({"Operator", selected, id, true});
        }
    }
    for (const Case& c : cases) {
        doc->GetUserTable().SetCurrentUser(c.user);
        std::vector<HOSTINFO*> selection{&first, &second};
        // resize keeps the first c.selected pointers, so 0 leaves the selection empty.
        selection.resize(c.selected);
        view->GetSelection() = selection;
        EXPECT_EQ(Enabled(c.command), c.enabled) << c.user << " selected " << c.selected << " command " << c.command;
    }
    // Emptied so the view keeps no pointers to this test's local objects.
    view->GetSelection().clear();
}

TEST_F(ViewCommands, SameAdministratorLoggingInAgainKeepsLayerAndScroll)
{
    // Logging is switched on and routed to RecordLog to see the logout and login entries.
    doc->SetLoggingOptions(1);
    doc->m_pfnLog = &RecordLog;
    // Layer 1 is L2.
    doc->GetLayerList().SelectLayer(1, false);
    view->ShowActiveLayer();
    view->ScrollToPosition(QPoint(300, 200));
    ASSERT_EQ(view->GetScrollPosition(), QPoint(300, 200));

    NextLogin("Administrator");
    Frame().OnCommand(ID_LOGOUT);
    // By the time the dialog runs, the logout has already left no active layer and no tabs.
    EXPECT_EQ(layerDuringLogin, -1);
    EXPECT_EQ(tabsDuringLogin, 0);
    // The same user gets his layer and scroll position back.
    EXPECT_EQ(ActiveLayer(), 1);
    EXPECT_EQ(view->GetScrollPosition(), QPoint(300, 200));
    EXPECT_EQ(Frame().GetLayerTabBar()->count(), 3);
    EXPECT_EQ(g_logged, (std::vector<std::string>{"User logged out|User Administrator logged out",
                                                   "User logged in|User Administrator logged in"}));

    // Another user who may not see that layer gets his lowest one.
    NextLogin("Operator");
    // L2 is also the Operator's, so layer 1 stays.
    Frame().OnCommand(ID_LOGOUT);
    EXPECT_EQ(ActiveLayer(), 1) << "layer 2 is his";
    // From L1, which he may not see, he goes to his lowest layer, number 1.
    doc->GetLayerList().SelectLayer(0, false);
    NextLogin("Operator");
    Frame().OnCommand(ID_LOGOUT);
    EXPECT_EQ(ActiveLayer(), 1) << "layer 1 is not his";
}

TEST_F(ViewCommands, LogoutVariantsHideAndRestoreTheirParts)
{
    constexpr Shown ALL{true, true, true, true, true};
    struct Case {
        LogoutVariant variant;
        const char* user;
        Shown during;
        Shown after;
    };
    // While the dialog runs, Command hides only the object bar, PageMenu all five parts and
    // UserMenu only the menu bar; afterwards the Administrator gets everything back while the
    // Operator keeps hidden what his rights deny.
    const Case cases[] = {
        {LogoutVariant::Command, "Administrator", {false, true, true, true, true}, ALL},
        {LogoutVariant::Command, "Operator", {false, true, true, true, true}, {false, true, true, true, true}},
        {LogoutVariant::PageMenu, "Administrator", {false, false, false, false, false}, ALL},
        {LogoutVariant::PageMenu, "Operator", {false, false, false, false, false}, {false, true, true, true, false}},
        {LogoutVariant::UserMenu, "Administrator", {true, true, true, true, false}, ALL},
        {LogoutVariant::UserMenu, "Operator", {true, true, true, true, false}, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        // Each case starts from the Administrator with all five parts shown, whatever the case
        // before left.
        LogIn("Administrator");
        for (QWidget* part : {static_cast<QWidget*>(Frame().GetObjectBar()), static_cast<QWidget*>(Frame().statusBar()),
                              static_cast<QWidget*>(Frame().GetToolBar()), static_cast<QWidget*>(Frame().GetReBar2()),
                              static_cast<QWidget*>(Frame().menuBar())})
            part->show();
        ASSERT_EQ(Parts(), ALL);
        NextLogin(c.user);
        Commands().Logout(c.variant);
        EXPECT_EQ(shownDuringLogin, c.during) << int(c.variant) << " " << c.user;
        EXPECT_EQ(Parts(), c.after) << int(c.variant) << " " << c.user;
    }
}

TEST_F(ViewCommands, InFullScreenOnlyTheUserMenuSetsTheMenuBar)
{
    // Mode 2 hides the menu bar, as the assertion checks.
    view->SetFullScreenMode(2);
    ASSERT_TRUE(Frame().menuBar()->isHidden());
    struct Case {
        LogoutVariant variant;
        bool menuBar;
    };
    for (const Case& c : {Case{LogoutVariant::Command, false}, Case{LogoutVariant::PageMenu, false},
                          Case{LogoutVariant::UserMenu, true}}) {
        // Hidden again per case, so only the logout can show it.
        Frame().menuBar()->hide();
        NextLogin("Administrator");
        Commands().Logout(c.variant);
        EXPECT_EQ(!Frame().menuBar()->isHidden(), c.menuBar) << int(c.variant);
        // The Administrator ends on layer 0 in every variant.
        EXPECT_EQ(ActiveLayer(), 0);
    }
    // Back in normal mode before the frame is torn down.
    view->SetFullScreenMode(0);
}

TEST_F(ViewCommands, UserWithoutLayersStaysLoggedOut)
{
    view->ScrollToPosition(QPoint(300, 200));
    NextLogin("Nobody");
    // Nobody may see no layer: a message box, no active layer, no tabs, the scroll back at the
    // origin and every part hidden, while he stays the current user.
    Commands().Logout(LogoutVariant::PageMenu);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"No Access Layers are configured!"}));
    EXPECT_EQ(doc->GetUserTable().GetCurrentUserName(), "Nobody");
    EXPECT_EQ(ActiveLayer(), -1);
    EXPECT_EQ(Frame().GetLayerTabBar()->count(), 0);
    EXPECT_EQ(view->GetScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(Parts(), (Shown{false, false, false, false, false}));
}

TEST_F(ViewCommands, OnlyLayerIsTheLastOfAll)
{
    // File number 32 is layer number 31, the highest; as his only layer it lets Top log in without
    // a message.
    Load("layer=32,L32,,0xffffff,,");
    Load("password=Top,top,32");
    NextLogin("Top");
    Frame().OnCommand(ID_LOGOUT);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(ActiveLayer(), 31);
}

TEST_F(ViewCommands, CancelledLoginEndsTheProgram)
{
    bool closed = false;
    app->SetClosedHandler([&closed] { closed = true; });
    // Posted with a zero timer so it runs inside the login dialog's loop and presses its
    // close-application button.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CEnterPasswordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the application's login dialog";
        dialog->findChild<QPushButton*>(QString::number(CEnterPasswordDlg::IDC_CLOSE_APPLICATION))->click();
    });
    Frame().OnCommand(ID_LOGOUT);
    // The close handler has not run when OnCommand returns; pumpUntil then turns the loop until it
    // does.
    EXPECT_FALSE(closed) << "the exit is posted, not run inside the logout";
    EXPECT_TRUE(pumpUntil([&closed] { return closed; }));
}

// The station's own logout after a while without input: with autologin it returns to the autologin
// user, as at its start, without the dialog; without autologin the dialog logs the next user in.
TEST_F(ViewCommands, IdleLogoutReturnsToTheAutologinUser)
{
    // Panel has no password and layers 2 and 4, the same as the Operator.
    Load("password=Panel,,2,4");
    for (const bool autologin : {true, false}) {
        doc->SetAutologin(autologin);
        LogIn("Administrator");
        doc->GetLayerList().SelectLayer(0, false);
        // Reset each round so it shows whether the dialog ran in that round.
        layerDuringLogin = -2;
        NextLogin("Operator");
        // The logout gets the idle-logout login step instead of the plain dialog; with autologin
        // that step never calls the dialog.
        Commands().Logout(LogoutVariant::Command,
                          [this] { return LoginAfterIdleLogout(*doc, {}, Commands().GetLoginDialog()); });
        EXPECT_EQ(doc->GetUserTable().GetCurrentUserName(), autologin ? "Panel" : "Operator");
        EXPECT_EQ(layerDuringLogin, autologin ? -2 : -1) << "whether the dialog ran";
        // Panel and Operator both see L2 and L4, so from L1 either lands on layer 1 with two tabs.
        EXPECT_EQ(ActiveLayer(), 1) << "layer 1 is not his";
        EXPECT_EQ(Frame().GetLayerTabBar()->count(), 2);
        // While the autologin user is logged in an idle logout does not apply; with the
        // Administrator back, it does.
        EXPECT_EQ(IdleLogoutApplies(*doc), !autologin) << "the autologin user is left as he is";
        LogIn("Administrator");
        EXPECT_TRUE(IdleLogoutApplies(*doc));
    }
}

TEST_F(ViewCommands, AddLayerStopsAtAllLayersDeleteLayerTakesTheTabsLayer)
{
    // Layer numbers 0, 1 and 3 exist, so the new one takes 2 and the bar grows to four tabs.
    Frame().OnCommand(ID_ADD_LAYER);
    EXPECT_EQ(ActiveLayer(), 2);
    EXPECT_EQ(Frame().GetLayerTabBar()->count(), 4);
    // Adding continues until all MAX_LAYERS numbers are used.
    while (doc->GetLayerList().Size() < size_t(CLayerList::MAX_LAYERS))
        Frame().OnCommand(ID_ADD_LAYER);
    doc->GetLayerList().SelectLayer(4, false);
    // Once the list is full, Add Layer changes neither the list nor the active layer.
    Frame().OnCommand(ID_ADD_LAYER);
    EXPECT_EQ(doc->GetLayerList().Size(), size_t(CLayerList::MAX_LAYERS));
    EXPECT_EQ(ActiveLayer(), 4) << "nothing changes at 32 layers";

    // The delete takes the current tab's layer, here number 0, not the active layer 4.
    Frame().GetLayerTabBar()->setCurrentIndex(0);
    Frame().OnCommand(ID_DELETE_LAYER);
    EXPECT_EQ(doc->GetLayerList().FindLayer(0), nullptr);
    EXPECT_EQ(Frame().GetLayerTabBar()->count(), CLayerList::MAX_LAYERS - 1);
}

TEST_F(ViewCommands, WorkingOnlineAndOfflineBothToggle)
{
    // Each command toggles whatever its name says, so two offline commands in a row switch the
    // state twice.
    for (UINT id : {ID_WORKING_OFFLINE, ID_WORKING_OFFLINE, ID_WORKING_ONLINE, ID_WORKING_ONLINE}) {
        const UINT before = doc->IsOnline();
        Frame().OnCommand(id);
        EXPECT_NE(doc->IsOnline(), before) << id;
    }
}

TEST_F(ViewCommands, AddCommandMakesOneBarAndShowsItWhereItWas)
{
    // The first Add Device makes a floating bar of default size that cannot dock anywhere.
    Frame().OnCommand(ID_ADD_DEVICE);
    CObjectBar* bar = Commands().GetObjectBar(ID_ADD_DEVICE);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->windowTitle(), "Devices");
    EXPECT_EQ(bar->GetControlId(), ID_ADD_DEVICE);
    EXPECT_EQ(bar->size(), CObjectBar::DEFAULT_SIZE);
    EXPECT_EQ(bar->allowedAreas(), Qt::NoDockWidgetArea);

    // The bar is moved and hidden; repeating the command shows that same bar where it was left.
    bar->move(150, 120);
    const QPoint moved = bar->pos();
    bar->hide();
    Frame().OnCommand(ID_ADD_DEVICE);
    EXPECT_EQ(Commands().GetObjectBar(ID_ADD_DEVICE), bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pos(), moved);
    EXPECT_EQ(BarsTitled("Devices"), 1);

    // Add Textbox gets a separate bar of its own.
    Frame().OnCommand(ID_ADD_TEXTBOX);
    EXPECT_EQ(BarsTitled("Textboxes"), 1) << "each Add command has its own bar";
}

TEST_F(ViewCommands, ResourceFileChosenRunsItsLineCancelChangesNothing)
{
    // Records each file dialog request; with no answer queued, the dialog counts as cancelled.
    FileDialogScript dialogs;
    doc->SetResourceFile("before.pnr");
    Frame().OnCommand(ID_ASSIGN_RESOURCE_FILE);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filters, "Resource Files (*.pnr)");
    // The dialog opens in the mapped Projects folder and accepts only existing .pnr files.
    EXPECT_EQ(dialogs.requests[0].folder, a_MapPath("Projects"));
    EXPECT_TRUE(dialogs.requests[0].mustExist);
    // Cancelling leaves the old resource file and shows no message.
    EXPECT_EQ(doc->GetResourceFile(), "before.pnr");
    EXPECT_TRUE(boxes.texts.empty());

    const std::string chosen = folder.file("Projects/sounds.pnr");
    // The queued answer is what the next dialog returns.
    dialogs.answers.push_back(chosen);
    Frame().OnCommand(ID_ASSIGN_RESOURCE_FILE);
    EXPECT_EQ(doc->GetResourceFile(), chosen);
}

// Adds the TestCtl module, whose exported functions set its answer to property requests and hand
// back the calls it received.
class ViewPropertyCommands : public ViewCommands {
protected:
    void SetUp() override
    {
        // The module is loaded before the base SetUp builds the frame and document.
        module = std::make_unique<LoadedTestModule>(folder, "TestCtl", "Controls");
        ASSERT_TRUE(module->IsLoaded());
        setAnswer = module->Symbol<TestCtlSetPropertiesAnswerFunction>(TESTCTL_SET_PROPERTIES_ANSWER);
        takeCalls = module->Symbol<TestCtlTakeCallsFunction>(TESTCTL_TAKE_CALLS);
        ASSERT_NE(setAnswer, nullptr);
        ASSERT_NE(takeCalls, nullptr);
        ViewCommands::SetUp();
    }
    void TearDown() override
    {
        // The module's answer is reset and the document's objects destroyed while the module is
        // still loaded; the module itself goes last, after the frame and document.
        setAnswer(0);
        doc->DestroyObjects();
        ViewCommands::TearDown();
        module.reset();
    }
    // takeCalls drains the module's recorded calls, so this also clears them; only calls with the
    // given message are kept, 14 being the one Modify Properties sends here.
    std::vector<TestCtlCall> PropertyCalls(UINT message = 14)
    {
        std::vector<TestCtlCall> calls;
        takeCalls(&calls);
        std::erase_if(calls, [message](const TestCtlCall& call) { return call.message != message; });
        return calls;
    }

    std::unique_ptr<LoadedTestModule> module;
    TestCtlSetPropertiesAnswerFunction setAnswer = nullptr;
    TestCtlTakeCallsFunction takeCalls = nullptr;
};

TEST_F(ViewPropertyCommands, ModuleMayShowItsOwnDialogNoSelectionShowsTheRoots)
{
    Load("control=0x00000000 TESTCTL \"Fader1\" 0x50000000 20,20,40x120");
    HOSTINFO* fader = a_FindHostinfo(doc.get(), "Fader1");
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(fader->m_hWnd, nullptr);
    // Drops the calls recorded before the command under test.
    PropertyCalls();

    struct Case {
        LRESULT moduleAnswer;
        bool frameworkDialog;
    };
    // An answer of 1 means the module handled the request and no framework dialog opens; 0 lets
    // the framework open its own.
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        setAnswer(c.moduleAnswer);
        view->GetSelection() = {fader};
        Frame().OnCommand(ID_MODIFY_PROPERTIES);
        const std::vector<TestCtlCall> calls = PropertyCalls();
        ASSERT_EQ(calls.size(), 1u) << "the module is asked first";
        EXPECT_EQ(calls[0].object, fader);
        EXPECT_EQ(calls[0].root, doc.get());
        EXPECT_EQ(a_IsWindow(fader->m_hPropertyWnd), c.frameworkDialog) << c.moduleAnswer;
    }
    // The framework dialog from the second round is hidden here and must come back on the next
    // command.
    HWND dialog = fader->m_hPropertyWnd;
    dialog->hide();
    Frame().OnCommand(ID_MODIFY_PROPERTIES);
    EXPECT_EQ(fader->m_hPropertyWnd, dialog) << "an open dialog is shown again";
    EXPECT_TRUE(dialog->isVisible());
    PropertyCalls();

    // With nothing selected, the module is not asked and the document's own property window opens.
    view->GetSelection().clear();
    Frame().OnCommand(ID_MODIFY_PROPERTIES);
    EXPECT_TRUE(PropertyCalls().empty());
    ASSERT_TRUE(a_IsWindow(doc->m_hPropertyWnd));
    EXPECT_TRUE(doc->m_hPropertyWnd->isVisible());
}

// The context menu's "Modify Properties" asks the control's module with message 10 first.
TEST_F(ViewPropertyCommands, ContextMenuPropertiesAskTheModuleFirst)
{
    Load("control=0x00000000 TESTCTL \"Fader1\" 0x50000000 20,20,40x120");
    HOSTINFO* fader = a_FindHostinfo(doc.get(), "Fader1");
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(fader->m_hWnd, nullptr);
    doc->GetLayerList().SelectLayer(0, false);
    // Bit 0 puts the fader on layer 0, which is active.
    fader->m_dwLayers = 1u << 0;  // on the active layer, where the right press finds it
    // The seam returns Modify Properties as if it were picked from the menu, without showing the
    // menu.
    view->GetContextMenu().SetMenuSeam([](QMenu&, QPoint) { return UINT(ID_MODIFY_PROPERTIES); });
    PropertyCalls();

    for (const LRESULT moduleAnswer : {LRESULT(1), LRESULT(0)}) {
        setAnswer(moduleAnswer);
        // (30, 30) lies inside the fader at 20,20 with size 40x120.
        view->GetContextMenu().OnRButtonDown(MK_RBUTTON, QPoint(30, 30), QPoint(100, 100));
        const std::vector<TestCtlCall> calls = PropertyCalls(10);
        ASSERT_EQ(calls.size(), 1u) << moduleAnswer;
        EXPECT_EQ(calls[0].object, fader);
        EXPECT_EQ(calls[0].root, doc.get());
        // Only answer 0 leaves the framework dialog open.
        EXPECT_EQ(a_IsWindow(fader->m_hPropertyWnd), moduleAnswer == 0) << moduleAnswer;
    }
}

// Emptying the page takes each window from the front of the view's children, so Qt never shifts
// the rest of that list: with anything else ahead of them, a page of n windows would move n*n/2
// pointers as it empties. Neither what the frame attaches to the view nor an object moved in the
// table's order (as a rename or "to the foreground" does) may put one there.
TEST_F(ViewPropertyCommands, EmptyingThePageTakesEachWindowFromTheFrontOfTheViewsChildren)
{
    // Runs twice: objects as entered, then with Fader1 moved to the end of the table.
    for (const bool firstMovedToTheBack : {false, true}) {
        SCOPED_TRACE(firstMovedToTheBack ? "first moved to the back of the table" : "as entered");
        const std::vector<std::string> names{"Fader1", "Fader2", "Fader3"};
        std::vector<std::string> placesAtEnd;  // "name at its place among the view's children"
        for (const std::string& name : names) {
            Load("control=0x00000000 TESTCTL \"" + name + "\" 0x50000000 20,20,40x120");
            HOSTINFO* object = a_FindHostinfo(doc.get(), name.c_str());
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->m_hWnd->parent(), view);
            // Each window reports its index among the view's children at the moment it is
            // destroyed.
            QObject::connect(object->m_hWnd, &QObject::destroyed, view, [this, name, &placesAtEnd](QObject* gone) {
                placesAtEnd.push_back(name + " at " + std::to_string(view->children().indexOf(gone)));
            });
        }
        if (firstMovedToTheBack) {
            ASSERT_TRUE(a_MoveHostinfoToTail(doc.get(), a_FindHostinfo(doc.get(), "Fader1")));
        }
        // All three are destroyed here, so the second round starts from an empty page.
        doc->DestroyObjects();
        // Every window must be first among the view's children when it goes.
        EXPECT_EQ(placesAtEnd, (std::vector<std::string>{"Fader1 at 0", "Fader2 at 0", "Fader3 at 0"}));
    }
}

} // namespace
