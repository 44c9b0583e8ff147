// Plug-in modules, window classes, controls made from lines, and object timers.

#include "TestSupport.h"
#include "basalt.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// A root object with its own table, counting the announcements it gets.
class TestRoot : public HOSTINFO {
public:
    // a_CleanHostinfo runs in the body, while m_table still exists; members are destroyed only
    // after the destructor body.
    ~TestRoot() { a_CleanHostinfo(this); }
    // These two overrides hand the library this root's own table, so objects made under the root
    // are entered in m_table, where the tests look them up directly.
    bool HasHostinfoTable() override { return true; }
    CHashTable<HOSTINFO*>* GetHostinfoTable() override { return &m_table; }
    CHashTable<HOSTINFO*> m_table{16, false};
};

// An object without a window: its timer tick comes through OnTimer.
class WindowlessObject : public HOSTINFO {
public:
    // Each tick returns and keeps the new count; the idle test reads ticks to see how many times
    // the timer fired.
    long OnTimer(UINT, long) override { return ++ticks; }
    int ticks = 0;
};

// Before each test, one test module is installed in the Controls folder of a temporary program
// folder, and exactly one module must load. TearDown unloads all modules, so no module stays
// loaded into the next test.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.installTestModule("TestCtl", "Controls");
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
    }
    void TearDown() override { a_UnloadLibrarys(); }

    TempProgramFolder folder;
    TraceCollector trace;
};

TEST_F(ModuleTest, ModuleOwnsItsClassesAndAnswersItsEntry)
{
    // With one module loaded, it sits at index 0 and there is none at index 1.
    CModule* module = a_GetModule(0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(a_GetModule(1), nullptr);
    EXPECT_EQ(a_GetModuleTitle(module), "TestCtl");
    // The name and class lookups expected here ignore case.
    EXPECT_EQ(a_GetModuleByName("testctl"), module);
    EXPECT_EQ(a_GetClassModule("TESTCTL"), module);
    EXPECT_EQ(a_GetClassModule("TESTMFC"), module);

    FNCALLBACK callback = a_GetModuleCallback(module);
    ASSERT_NE(callback, nullptr);
    // The text returned for code 13 must begin with the module title and a blank and must hold a
    // tab before "Revision: 1".
    std::string version = reinterpret_cast<const char*>(callback(13, nullptr, 0));
    EXPECT_EQ(version.rfind("TestCtl ", 0), 0u) << version;
    EXPECT_NE(version.find("\tRevision: 1"), std::string::npos) << version;
    // A broadcast returns nonzero when some module answers it and 0 when none does.
    EXPECT_NE(a_BroadcastModules(15, nullptr, 1), 0);
    EXPECT_EQ(a_BroadcastModules(16, nullptr, 0), 0);  // nobody answers

    // After unloading, the module, its class mapping and its broadcast answers are all gone.
    a_UnloadLibrarys();
    EXPECT_EQ(a_GetModule(0), nullptr);
    EXPECT_EQ(a_GetClassModule("TESTCTL"), nullptr);
    EXPECT_EQ(a_BroadcastModules(15, nullptr, 1), 0);
}

TEST_F(ModuleTest, BrokenModuleFileIsSkippedWithTrace)
{
    // Unloads first so the next load sees the broken file as well; the count stays 1 because that
    // file is skipped.
    a_UnloadLibrarys();
    // The content starts with the ELF magic bytes, so it looks like a shared object but cannot be
    // loaded as a module.
    folder.write("Controls/Broken.so", "\x7f" "ELF garbage, not a module");
    EXPECT_EQ(a_LoadLibrarys("Controls"), 1);
    EXPECT_TRUE(trace.contains("Can't load module")) << testing::PrintToString(trace.lines());
    EXPECT_TRUE(trace.contains("Broken.so"));
    EXPECT_NE(a_GetModuleByName("TestCtl"), nullptr);
    EXPECT_EQ(a_GetModuleByName("Broken"), nullptr);
    EXPECT_EQ(a_GetClassModule("TESTCTL"), a_GetModuleByName("TestCtl"));  // registered again on reload
}

TEST_F(ModuleTest, MissingFolderLoadsNothing)
{
    // A missing folder and a null folder name both load nothing.
    EXPECT_EQ(a_LoadLibrarys("NoSuchFolder"), 0);
    EXPECT_EQ(a_LoadLibrarys(nullptr), 0);
}

// A root object with its window; controls are made on it and destroyed with the window.
class ControlTest : public ModuleTest {
protected:
    void TearDown() override
    {
        // The root window is deleted, along with the control windows that are its children, while
        // the module that made them is still loaded; only then are the modules unloaded.
        rootWindow.reset();
        ModuleTest::TearDown();
    }
    HOSTINFO* object(const char* name) { return root.m_table.Find(name); }
    std::string text(HWND window, const char* keyword)
    {
        std::string value;
        auto* obj = reinterpret_cast<HOSTINFO*>(SendMessage(window, WM_APP_GETHOSTINFO, 0, 0));
        return obj && a_GetObjectText(obj, keyword, value) ? value : "<none>";
    }

    TestRoot root;
    std::unique_ptr<QWidget> rootWindow = std::make_unique<QWidget>();
};

TEST_F(ControlTest, ControlLineMakesAPlacedObject)
{
    // The control line holds the extended style, class, quoted name, style and x,y,width x height.
    // Here 10,10,40x120 places the object at left 10, top 10, right 10+40=50, bottom 10+120=130.
    HWND window = a_CreateControl(0, &root, rootWindow.get(), "0x00000000 TESTCTL \"Fader1\" 0x50000000 10,10,40x120");
    ASSERT_NE(window, nullptr) << testing::PrintToString(trace.lines());
    HOSTINFO* fader = object("Fader1");
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->m_hWnd, window);
    EXPECT_EQ(fader->m_pParent, &root);
    EXPECT_EQ(fader->m_rcPosition.left, 10);
    EXPECT_EQ(fader->m_rcPosition.top, 10);
    EXPECT_EQ(fader->m_rcPosition.right, 50);
    EXPECT_EQ(fader->m_rcPosition.bottom, 130);
    EXPECT_EQ(window->parentWidget(), rootWindow.get());
    EXPECT_EQ(window->geometry(), QRect(10, 10, 40, 120));
    EXPECT_EQ(a_GetWindowClassName(window), "TESTCTL");
    EXPECT_EQ(a_GetWindowStyle(window), 0x50000000u);
    rootWindow->show();
    // Showing the root window does not show the control.
    EXPECT_FALSE(window->isVisible());  // the view decides when it shows

    // The object answers the protocol through its window.
    EXPECT_TRUE(a_SetObjectText(fader, "gain", "-10"));
    EXPECT_EQ(text(window, "gain"), "-10");
    // The reply is written into the caller's buffer of DISPLAYNAME_SIZE characters.
    char name[DISPLAYNAME_SIZE] = {};
    EXPECT_TRUE(SendMessage(window, WM_APP_DISPLAYNAME, 0, reinterpret_cast<LPARAM>(name)));
    EXPECT_STREQ(name, "Test Fader1");

    // Destroying the window takes the object out of the table.
    delete window;
    // The delete above has already taken Fader1 out of the root table.
    EXPECT_EQ(object("Fader1"), nullptr);
}

TEST_F(ControlTest, LinesReachTheObjectThroughItsWindow)
{
    // Styles written without the 0x prefix are accepted as well.
    HWND window = a_CreateControl(0, &root, rootWindow.get(), "0 TESTCTL \"Fader1\" 50000000 0,0,10x10");
    ASSERT_NE(window, nullptr);
    HOSTINFO* fader = object("Fader1");
    ASSERT_NE(fader, nullptr);

    char fromFile[] = "gain=3";
    // wParam 1 marks a line read from the file, which leaves m_bModified clear; the run-time line
    // below, sent with wParam 0, sets it.
    EXPECT_EQ(SendMessage(window, WM_APP_LINE, 1, reinterpret_cast<LPARAM>(fromFile)), 1);
    EXPECT_FALSE(fader->m_bModified);
    char atRunTime[] = "text=a b";
    EXPECT_EQ(SendMessage(window, WM_APP_LINE, 0, reinterpret_cast<LPARAM>(atRunTime)), 1);
    EXPECT_TRUE(fader->m_bModified);
    EXPECT_EQ(text(window, "text"), "a b");

    char unknown[] = "colour=1";
    // An unknown keyword returns 0 and is traced as not implemented.
    EXPECT_EQ(SendMessage(window, WM_APP_LINE, 0, reinterpret_cast<LPARAM>(unknown)), 0);
    EXPECT_TRUE(trace.contains("Not implemented colour=1"));
    char readOnly[] = "loadcount=9";
    // A keyword that can only be read rejects the line, and its value stays 4.
    EXPECT_EQ(SendMessage(window, WM_APP_LINE, 0, reinterpret_cast<LPARAM>(readOnly)), 0);
    EXPECT_TRUE(trace.contains("Error reading line loadcount=9"));
    EXPECT_EQ(text(window, "loadcount"), "4");
}

TEST_F(ControlTest, TakenNameGetsAnotherOne)
{
    const char* line = "0x00000000 TESTCTL \"Fader1\" 0x50000000 10,10,40x120";
    HWND first = a_CreateControl(0, &root, rootWindow.get(), line);
    // The same line twice: the second control gets a name of its own. The test only checks that it
    // differs from Fader1 and is its key in the table.
    HWND second = a_CreateControl(0, &root, rootWindow.get(), line);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* a = reinterpret_cast<HOSTINFO*>(SendMessage(first, WM_APP_GETHOSTINFO, 0, 0));
    auto* b = reinterpret_cast<HOSTINFO*>(SendMessage(second, WM_APP_GETHOSTINFO, 0, 0));
    EXPECT_STREQ(a->GetName(), "Fader1");
    EXPECT_STRNE(b->GetName(), "Fader1");
    EXPECT_EQ(object(b->GetName()), b);
    EXPECT_EQ(root.m_table.GetCount(), 2u);
}

TEST_F(ControlTest, PopupBecomesChildOfTheParentWindow)
{
    // The line asks for a popup style; the control is made as a child of the root window instead.
    HWND window = a_CreateControl(0, &root, rootWindow.get(), "0 TESTCTL \"Pop\" 0x90000000 1,2,3x4");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(a_GetWindowStyle(window), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    EXPECT_EQ(window->parentWidget(), rootWindow.get());
}

TEST_F(ControlTest, BadControlLinesMakeNothing)
{
    // Each bad line must make no control, and the trace must give the expected reason.
    // "0x123456789" has nine hex digits, more than 32 bits, and an empty line fails first at the
    // quoted name.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"0x00000000 TESTCTL \"Fader1\" 0x50000000 10,10,40", "bad rectangle"},
        {"0x00000000 TESTCTL \"Fader1\" 0x50000000 10,10,-4x120", "bad rectangle"},
        {"0x00000000 TESTCTL \"Fader1\" 0x50000000", "bad rectangle"},
        {"0x00000000 TESTCTL Fader1 0x50000000 10,10,40x120", "double quotes"},
        {"0x00000000 TESTCTL \"Fader1 0x50000000 10,10,40x120", "double quotes"},
        {"0x00000000 TESTCTL \"\" 0x50000000 10,10,40x120", "empty object name"},
        {"zz TESTCTL \"Fader1\" 0x50000000 10,10,40x120", "bad extended style"},
        {"0x123456789 TESTCTL \"Fader1\" 0x50000000 10,10,40x120", "bad extended style"},
        {"0x00000000 \"Fader1\" 0x50000000 10,10,40x120", "window class"},
        {"0x00000000 TESTCTL \"Fader1\" style 10,10,40x120", "bad style"},
        {"", "double quotes"},
    };
    for (const auto& c : cases) {
        // Cleared for each line, so the reason found belongs to this line alone.
        trace.clear();
        EXPECT_EQ(a_CreateControl(0, &root, rootWindow.get(), c.line), nullptr) << c.line;
        EXPECT_TRUE(trace.contains(c.reason)) << c.line << "\n" << testing::PrintToString(trace.lines());
    }
    // A null line is refused as well; afterwards no object is entered and no child window is left.
    EXPECT_EQ(a_CreateControl(0, &root, rootWindow.get(), nullptr), nullptr);
    EXPECT_EQ(root.m_table.GetCount(), 0u);
    EXPECT_TRUE(rootWindow->findChildren<QWidget*>().isEmpty());
}

// What a placeholder writes for one save pass (0: definition and lines, 1: the later lines).
std::string SavedText(HWND window, HOSTINFO* object, WPARAM pass)
{
    // open_memstream collects what is written into a malloc'd buffer. buffer and size are final
    // only after fclose, which is why the text is built after it and the buffer freed last.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    // Pass 0 calls OnSave directly with the stream cast to long; pass 1 sends WM_APP_SAVE with
    // wParam 1.
    if (pass == 0)
        object->OnSave(0, reinterpret_cast<long>(file));
    else
        SendMessage(window, WM_APP_SAVE, 1, reinterpret_cast<LPARAM>(file));
    fclose(file);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// A control whose class or module is not loaded keeps its definition and every line sent to it,
// in order, with the lines after its layer line (connections) for the second save pass; a moved
// placeholder writes its new place.
TEST_F(ControlTest, ControlsOfClassesNotLoadedKeepTheirLinesInAPlaceholder)
{
    // One case for a plain control line with an unknown class, one for a plugin line whose module
    // does not exist. The first definition keeps its double blank before the rectangle, and the
    // saved text repeats it verbatim.
    const struct {
        bool mfc;
        const char* definition;
        const char* name;
        const char* moved;
    } cases[] = {
        {false, "0x00000000 NOSUCHCLASS \"Gone 1\" 0x50000000  10,10,40x120", "Gone 1",
         "control=0x00000000 NOSUCHCLASS \"Gone 1\" 0x50000000  1,2,3x4"},
        {true, "NoModule, NOSUCHMFC, \"Gone 2\",5,6,70x20", "Gone 2", "mfccontrol=NoModule, NOSUCHMFC, \"Gone 2\",1,2,3x4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        HWND window = c.mfc ? a_CreateMFCControl(0, &root, rootWindow.get(), c.definition)
                            : a_CreateControl(0, &root, rootWindow.get(), c.definition);
        ASSERT_NE(window, nullptr) << testing::PrintToString(trace.lines());
        HOSTINFO* gone = object(c.name);
        ASSERT_NE(gone, nullptr);
        EXPECT_EQ(gone->m_hWnd, window);
        EXPECT_EQ(window->parentWidget(), rootWindow.get());
        EXPECT_EQ(a_GetWindowClassName(window), c.mfc ? "NOSUCHMFC" : "NOSUCHCLASS");
        EXPECT_TRUE(trace.contains("is not loaded; its lines are kept"));

        for (const char* line : {"gain=-3", "sub.mode=2", "gain=4", "layer=1,3", "connection=Other"})
            EXPECT_EQ(SendMessage(window, WM_APP_LINE, 1, reinterpret_cast<LPARAM>(line)), 1);
        // "layer=1,3" sets bits 1 and 3, that is 0x0A.
        EXPECT_EQ(gone->m_dwLayers, (1u << 1) | (1u << 3));  // as the project writer reads and writes them
        const std::string name = c.name;
        // Lines are written as name*keyword; a member keyword like "sub.mode" becomes
        // name.sub*mode. The layer line itself does not appear in either saved text.
        EXPECT_EQ(SavedText(window, gone, 0), std::string(c.mfc ? "mfccontrol=" : "control=") + c.definition + "\r\n" +
                                                  name + "*gain=-3\r\n" + name + ".sub*mode=2\r\n" + name +
                                                  "*gain=4\r\n");
        // Only lines after the layer line are written in the second pass.
        EXPECT_EQ(SavedText(window, gone, 1), name + "*connection=Other\r\n");

        // The new place 1,2 to 4,6 is written as 1,2,3x4: width 4-1=3, height 6-2=4.
        gone->m_rcPosition = RECT{1, 2, 4, 6};
        // Only the first line is compared, that is the moved definition plus its "\r\n".
        EXPECT_EQ(SavedText(window, gone, 0).substr(0, strlen(c.moved) + 2), std::string(c.moved) + "\r\n");
    }
}

TEST_F(ControlTest, MfcControlLineAsksTheModule)
{
    // The plugin line holds the module, class, quoted name and rectangle, separated by commas;
    // blanks around the parts are accepted.
    HWND window = a_CreateMFCControl(0, &root, rootWindow.get(), "TestCtl,TESTMFC, \"Mfc 1\",  5,6,70x20");
    ASSERT_NE(window, nullptr) << testing::PrintToString(trace.lines());
    HOSTINFO* mfc = object("Mfc 1");
    ASSERT_NE(mfc, nullptr);
    EXPECT_EQ(mfc->m_hWnd, window);
    EXPECT_EQ(window->parentWidget(), rootWindow.get());
    EXPECT_EQ(window->geometry(), QRect(5, 6, 70, 20));
    EXPECT_EQ(a_GetWindowClassName(window), "TESTMFC");

    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"TestCtl, \"M\", 5,6,70x20", "module and class expected"},
        {"TestCtl, TESTMFC, \"M\" 5,6,70x20", "',' expected"},
        {"TestCtl, TESTMFC, \"M\", 5,6", "bad rectangle"},
        {"TestCtl \"M\" 5,6,70x20", "module and class expected"},
        {"TestCtl TESTMFC more \"M\" 5,6,70x20", "module and class expected"},
        {"TestCtl TESTMFC \"M\" , 5,6,70x20", "bad rectangle"},
    };
    for (const auto& c : cases) {
        trace.clear();
        EXPECT_EQ(a_CreateMFCControl(0, &root, rootWindow.get(), c.line), nullptr) << c.line;
        EXPECT_TRUE(trace.contains(c.reason)) << c.line << "\n" << testing::PrintToString(trace.lines());
    }
    // None of the bad lines entered an object; only Mfc 1 is left.
    EXPECT_EQ(root.m_table.GetCount(), 1u);
}

// Plug-in windows write their definition with blanks between module, class, name and rectangle.
TEST_F(ControlTest, MfcControlLineTakesBlanksBetweenItsParts)
{
    HWND window = a_CreateMFCControl(0, &root, rootWindow.get(), "TestCtl TESTMFC \"Mfc 2\" 7,8,30x40");
    ASSERT_NE(window, nullptr) << testing::PrintToString(trace.lines());
    EXPECT_EQ(object("Mfc 2"), a_GetWindowHostinfo(window));
    EXPECT_EQ(window->geometry(), QRect(7, 8, 30, 40));
    EXPECT_EQ(a_GetWindowClassName(window), "TESTMFC");
}

TEST(TickCount, FollowsTheSourceATestSetsThenTheSteadyClockAgain)
{
    // a_GetTickCount follows the manual source while one exists. Advancing 5 by 0xFFFFFFFF wraps
    // modulo 2^32 to 4.
    uint32_t before = a_GetTickCount();
    {
        ManualTickSource clock(5);
        EXPECT_EQ(a_GetTickCount(), 5u);
        clock.advance(0xFFFFFFFFu);
        EXPECT_EQ(a_GetTickCount(), 4u);
    }
    // Back on the steady clock; the unsigned difference stays small even if the counter wrapped in
    // between.
    EXPECT_LT(static_cast<uint32_t>(a_GetTickCount() - before), 10000u);
}

TEST_F(ControlTest, IdleServiceTicksObjectsAtTheirInterval)
{
    // Starting 16 ticks before the wrap, the 40-tick interval ends on the far side of it.
    ManualTickSource clock(0xFFFFFFF0u);  // the intervals run across the wrap
    HWND window = a_CreateControl(0, &root, rootWindow.get(), "0 TESTCTL \"Timed\" 50000000 0,0,10x10");
    ASSERT_NE(window, nullptr);
    object("Timed")->m_dwTimer = 40;
    WindowlessObject drawn;
    drawn.SetName("Drawn");
    drawn.m_dwTimer = 40;
    // drawn has no window, so its tick comes through OnTimer. It is removed and cleaned at the
    // end, before it goes out of scope, so the root's table keeps no pointer to it.
    ASSERT_TRUE(a_AddHostinfo(&root, &drawn));

    a_OnIdle(&root, &root, 0, 0);  // intervals start now
    clock.advance(39);
    a_OnIdle(&root, &root, 0, 0);
    // 39 ticks after the interval started, neither object has ticked.
    EXPECT_EQ(text(window, "timercount"), "0");
    EXPECT_EQ(drawn.ticks, 0);
    clock.advance(1);
    a_OnIdle(&root, &root, 0, 0);
    a_OnIdle(&root, &root, 0, 0);  // the next interval starts at the tick
    EXPECT_EQ(text(window, "timercount"), "1");
    EXPECT_EQ(drawn.ticks, 1);

    object("Timed")->m_dwTimer = 0;  // a stopped timer stays silent
    clock.advance(40);
    a_OnIdle(&root, &root, 0, 0);
    EXPECT_EQ(text(window, "timercount"), "1");
    // Only the windowless object ticks; the control with a zero timer stays at 1.
    EXPECT_EQ(drawn.ticks, 2);
    a_RemoveHostinfo(&root, &drawn);
    a_CleanHostinfo(&drawn);
}

}  // namespace
