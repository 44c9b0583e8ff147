// Lines that drive modules and object windows: mfccontrol, classdialog, control, dropcontrol,
// message and lbuttondblclk, with the TestCtl plug-in recording what reaches its entry.
#include "../modules/TestCtl/TestCtlProbe.h"
#include "CDocumentHost.h"
#include "CMainFrame.h"
#include "CPNView.h"
#include "../document/DocumentTestFixture.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture loads the TestCtl plug-in through the program's loader, then reaches its probe
// functions through its own handle, so each test can set the module's answers and read back the
// calls it got.
class DocumentModules : public ::testing::Test {
protected:
    struct Closer {
        // dlclose drops the reference that the fixture's dlopen added, not the program loader's
        // own.
        void operator()(void* handle) const { dlclose(handle); }
    };

    void SetUp() override
    {
        m_folder.installTestModule("TestCtl", "Controls");
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
        // RTLD_NOLOAD only returns a handle when the library is already loaded, so a null handle
        // here means the loader did not really load TestCtl.
        m_module.reset(dlopen(a_GetModulePath(a_GetModuleByName("TestCtl")).c_str(), RTLD_NOW | RTLD_NOLOAD));
        ASSERT_NE(m_module, nullptr);
        m_takeCalls = reinterpret_cast<TestCtlTakeCallsFunction>(dlsym(m_module.get(), TESTCTL_TAKE_CALLS));
        m_setDropAnswer =
            reinterpret_cast<TestCtlSetDropAnswerFunction>(dlsym(m_module.get(), TESTCTL_SET_DROP_ANSWER));
        ASSERT_NE(m_takeCalls, nullptr);
        ASSERT_NE(m_setDropAnswer, nullptr);
        // The view is made on the root, so objects created by lines get the view as their parent,
        // as the tests check.
        m_view = std::make_unique<CPNView>(&m_root);
        a_InitializeHostinfo(m_view.get(), &m_root, nullptr);
    }

    void TearDown() override
    {
        // Objects, whose windows come from the module, are destroyed before the view and before
        // the fixture's handle and the loader let the module go.
        m_root.DestroyObjects();
        m_view.reset();
        m_module.reset();
        a_UnloadLibrarys();
    }

    // The text pointer is passed as a long to OnLoad and must stay valid only for the call.
    long Load(const std::string& line) { return m_root.OnLoad(0, reinterpret_cast<long>(line.c_str())); }

    // Taking the calls empties the module's record, so each call shows up once; the refusal tests
    // use this to check that nothing reached the module.
    std::vector<TestCtlCall> TakeCalls()
    {
        std::vector<TestCtlCall> calls;
        m_takeCalls(&calls);
        return calls;
    }

    // The module's answer to drops that follow: the window string has as many characters as
    // windows the layout tests expect, plus the windows' size and the result the entry returns.
    void AnswerDrops(const std::string& windows, int width, int height, LRESULT result = 1)
    {
        TestCtlDropAnswer answer;
        answer.windows = windows;
        answer.width = width;
        answer.height = height;
        answer.result = result;
        m_setDropAnswer(&answer);
    }

    HOSTINFO* Object(const std::string& name) { return a_FindHostinfo(&m_root, name.c_str()); }

    // Returns an empty string when no object has that name, so a missing object and an empty value
    // look alike.
    std::string Text(const char* name, const char* keyword)
    {
        std::string value;
        if (HOSTINFO* object = Object(name))
            a_GetObjectText(object, keyword, value);
        return value;
    }

    // Window class TESTCTL, so the module makes the window; the default rectangle is 10,10 with
    // size 40x120.
    static std::string Control(const char* name, const char* rect = "10,10,40x120")
    {
        return std::string("control=0x00000000 TESTCTL \"") + name + "\" 0x50000000 " + rect;
    }

    TempProgramFolder m_folder;
    doctest::ScopedSettings m_settings{m_folder};
    TraceCollector m_trace;
    CDocumentHost m_root;
    std::unique_ptr<CPNView> m_view;
    std::unique_ptr<void, Closer> m_module;
    TestCtlTakeCallsFunction m_takeCalls = nullptr;
    TestCtlSetDropAnswerFunction m_setDropAnswer = nullptr;
};

TEST_F(DocumentModules, MfcControlAndClassDialogReachTheModuleWithTheirRecords)
{
    // mfccontrol reaches the module as message 9, with the root as object and the control's name
    // as text.
    EXPECT_EQ(Load("mfccontrol=TestCtl, TESTMFC, \"Knob1\", 5,6,20x30"), 1);
    EXPECT_EQ(Load("classdialog=TestCtl create a, b  c"), 1);
    // The module name is matched without regard to case, as is the verb, and runs of spaces after
    // the verb are skipped.
    EXPECT_EQ(Load("classdialog=testctl CONFIG  x=1"), 1);
    EXPECT_EQ(Load("classdialog=TESTCTL Create"), 1);

    const std::vector<TestCtlCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].message, 9u);
    EXPECT_EQ(calls[0].object, &m_root);
    EXPECT_EQ(calls[0].text, "Knob1");
    ASSERT_NE(Object("Knob1"), nullptr);
    EXPECT_EQ(Object("Knob1")->m_hWnd->parentWidget(), m_view.get());

    const struct {
        UINT message;
        const char* arguments;
    } expected[] = {{1, "a, b  c"}, {16, "x=1"}, {1, ""}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TestCtlCall& call = calls[i + 1];
        EXPECT_EQ(call.message, expected[i].message);
        EXPECT_EQ(call.object, &m_root);
        EXPECT_EQ(call.root, &m_root);
        EXPECT_EQ(call.text, expected[i].arguments);
        // Only drops carry a drop record, so every other call has size 0.
        EXPECT_EQ(call.dropSize, 0u);
    }
}

TEST_F(DocumentModules, ControlLineCreatesTheModuleWindow)
{
    EXPECT_EQ(Load(Control("Fader1")), 1);
    HOSTINFO* object = Object("Fader1");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->m_hWnd, nullptr);
    EXPECT_EQ(a_GetWindowClassName(object->m_hWnd), "TESTCTL");
    EXPECT_EQ(object->m_hWnd->parentWidget(), m_view.get());
    // The window answers WM_APP_GETHOSTINFO with its own object's pointer, tying the module's
    // window back to the document's object.
    EXPECT_EQ(SendMessage(object->m_hWnd, WM_APP_GETHOSTINFO, 0, 0), reinterpret_cast<LRESULT>(object));
}

// Grid step, drop point -> where the first window goes.
struct SnapCase {
    // Grid step; 0 and 1 leave the drop point as it is.
    int grid;
    int x, y;
    int left, top;
};

TEST_F(DocumentModules, DropPointSnapsToTheViewsGrid)
{
    // With grid 10 each coordinate goes to the nearest line, halves upward: 14 gives 10 and 15
    // gives 20; grid 1 or 0 keeps 14,15 and 7,3.
    const SnapCase cases[] = {
        {10, 14, 15, 10, 20},
        {10, 15, 14, 20, 10},
        {10, 20, 0, 20, 0},
        {1, 14, 15, 14, 15},
        {0, 7, 3, 7, 3},
    };
    AnswerDrops("w", 40, 20);
    int n = 0;
    for (const SnapCase& c : cases) {
        SCOPED_TRACE("grid " + std::to_string(c.grid) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        m_view->SetGrid(c.grid);
        EXPECT_EQ(Load("dropcontrol=TestCtl,TESTCTL," + std::to_string(c.x) + "," + std::to_string(c.y)), 1);
        // Dropped objects are named Drop1, Drop2 and so on, counting across every drop in the
        // test.
        HOSTINFO* object = Object("Drop" + std::to_string(++n));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_rcPosition.left, c.left);
        EXPECT_EQ(object->m_rcPosition.top, c.top);
        EXPECT_EQ(object->m_hWnd->pos(), QPoint(c.left, c.top));
    }
}

// Window size and drop point -> where the windows of one drop go on the 2048 x 2048 page.
struct LayoutCase {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* what;
    int width, height;
    int x, y;
    std::vector<QPoint> expected;
};

TEST_F(DocumentModules, DroppedWindowsFollowEachOtherAndWrapAtThePageEdges)
{
    // A 40x20 window is wider than tall, so the next one goes below; equal sizes go right. At y
    // 2000, 2020 fits, but the third would end at 2060, past 2048, so it starts a new column at x
    // 10+40 = 50 and y 2000; at x 2010 the second would end at 2050, so it starts a new row at y
    // 10+40 = 50.
    const LayoutCase cases[] = {
        {"wide windows go below", 40, 20, 10, 10, {{10, 10}, {10, 30}, {10, 50}}},
        {"tall windows go right", 20, 40, 10, 10, {{10, 10}, {30, 10}, {50, 10}}},
        {"square windows go right", 30, 30, 0, 0, {{0, 0}, {30, 0}, {60, 0}}},
        {"new column at the bottom", 40, 20, 10, 2000, {{10, 2000}, {10, 2020}, {50, 2000}}},
        {"new row at the right edge", 20, 40, 2010, 10, {{2010, 10}, {2010, 50}, {2010, 90}}},
        {"negative point starts at 0", 40, 20, -30, -5, {{0, 0}, {0, 20}, {0, 40}}},
    };
    int n = 0;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One 'w' per window the case expects, so the module makes exactly that many.
        AnswerDrops(std::string(c.expected.size(), 'w'), c.width, c.height);
        EXPECT_EQ(Load("dropcontrol=TestCtl,TESTCTL," + std::to_string(c.x) + "," + std::to_string(c.y)), 1);
        for (const QPoint& at : c.expected) {
            HOSTINFO* object = Object("Drop" + std::to_string(++n));
            ASSERT_NE(object, nullptr);
            const RECT& r = object->m_rcPosition;
            // The whole rectangle is checked, so the right and bottom edges must be the left and
            // top plus the window's size.
            EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
                      std::vector<int>({at.x(), at.y(), at.x() + c.width, at.y() + c.height}));
            EXPECT_EQ(object->m_hWnd->pos(), at);
            EXPECT_FALSE(object->m_hWnd->isHidden());
        }
    }
}

TEST_F(DocumentModules, DroppedObjectsJoinTheActiveLayerWhenThereIsOne)
{
    AnswerDrops("w", 40, 20);
    m_root.SetActiveLayer(2);
    Load("dropcontrol=TestCtl,TESTCTL,0,0");
    // With no active layer (-1), the second drop gets an empty layer mask.
    m_root.SetActiveLayer(-1);
    Load("dropcontrol=TestCtl,TESTCTL,0,0");
    ASSERT_NE(Object("Drop1"), nullptr);
    ASSERT_NE(Object("Drop2"), nullptr);
    EXPECT_EQ(Object("Drop1")->m_dwLayers, 1u << 2);
    EXPECT_EQ(Object("Drop2")->m_dwLayers, 0u);
}

TEST_F(DocumentModules, DropReportsEachInstanceAndMarksAWindowWithoutObject)
{
    CMainFrame frame(false, std::chrono::milliseconds(50));
    // The root is set on the frame, so the drop's status messages reach this frame's status bar.
    frame.SetRootObject(&m_root);
    std::vector<QString> status;
    QObject::connect(frame.GetStatusBar(), &QStatusBar::messageChanged,
                     [&](const QString& text) { status.push_back(text); });
    AnswerDrops("w0p", 40, 20);

    // Spaces around the class are dropped before it goes into the drop record, so the module sees
    // "TESTCTL".
    EXPECT_EQ(Load("dropcontrol=TestCtl, TESTCTL ,10,10"), 1);

    const std::vector<TestCtlCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, 1u);
    EXPECT_EQ(calls[0].object, &m_root);
    EXPECT_EQ(calls[0].dropSize, sizeof(DropControlParam));
    EXPECT_EQ(calls[0].dropClass, "TESTCTL");

    EXPECT_TRUE(m_trace.contains("Creating Instance of TESTCTL failed"));
    // Status is reported twice: once before the instances and once with the count after.
    EXPECT_EQ(status, std::vector<QString>({"0 Instance created", "2 Instance created"}));
    ASSERT_NE(Object("Drop1"), nullptr);
    EXPECT_EQ(Object("Drop1")->m_rcPosition.top, 10);
    EXPECT_NE(a_GetWindowStyle(Object("Drop1")->m_hWnd) & WS_CLIPSIBLINGS, 0u);

    // The window without an object is marked by one visible text field at 0,0, 125 by 25, naming
    // the missing object.
    const QList<QLineEdit*> markers = m_view->findChildren<QLineEdit*>();
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(markers[0]->text(), "pHostinfo == NULL");
    EXPECT_EQ(markers[0]->geometry(), QRect(0, 0, 125, 25));
    EXPECT_FALSE(markers[0]->isHidden());
}

TEST_F(DocumentModules, DropIsRefusedWhenTheModuleMakesNothing)
{
    AnswerDrops("", 40, 20, 0);
    // When the module makes nothing and returns 0, the line is refused, though the module was
    // still called once.
    EXPECT_EQ(Load("dropcontrol=TestCtl,TESTCTL,1,1"), 0);
    EXPECT_EQ(TakeCalls().size(), 1u);

    // The class fills the record's 64 bytes with its NUL; one more character is refused.
    const std::string longest(DROPCONTROL_CLASS_SIZE - 1, 'C');
    AnswerDrops("", 40, 20, 1);
    EXPECT_EQ(Load("dropcontrol=TestCtl," + longest + ",1,1"), 1);
    const std::vector<TestCtlCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dropClass, longest);
    // 64 characters are refused before the module is called, so no call is recorded.
    EXPECT_EQ(Load("dropcontrol=TestCtl," + longest + "C,1,1"), 0);
    EXPECT_TRUE(m_trace.contains("dropcontrol: window class must have 1 to 63 characters"));
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(DocumentModules, MessageSetsAKeywordOfAnObjectWindow)
{
    Load(Control("Obj"));
    // The target is the part before the first '*' and the keyword runs to the first '=', so the
    // value keeps every later '*' and '=': "a*b=c".
    EXPECT_EQ(Load("message=Obj*gain=5"), 1);
    EXPECT_EQ(Text("Obj", "gain"), "5");
    EXPECT_EQ(Load("message=Obj*text=a*b=c"), 1);
    EXPECT_EQ(Text("Obj", "text"), "a*b=c");

    // Row 0 of the target and an unknown keyword change nothing.
    EXPECT_EQ(Load("message=Obj*=7"), 1);
    EXPECT_EQ(Load("message=Obj*nosuch=7"), 1);
    EXPECT_EQ(Text("Obj", "gain"), "5");
    EXPECT_EQ(Text("Obj", "text"), "a*b=c");

    // The root answers through its window, the view.
    EXPECT_EQ(Load("message=doc*bandwidth=bw"), 1);
    EXPECT_TRUE(m_root.GetBandwidth());
}

TEST_F(DocumentModules, DoubleClickIsPostedToTheObjectWindow)
{
    Load(Control("Obj"));
    EXPECT_EQ(Load("lbuttondblclk=Obj"), 1);
    // Right after the line the count is still 0 because the click is posted, and it reaches 1 only
    // once pumpUntil runs the event loop.
    EXPECT_EQ(Text("Obj", "clickcount"), "0") << "posted, not sent";
    EXPECT_TRUE(pumpUntil([&] { return Text("Obj", "clickcount") == "1"; }));
    // An unknown object answers 1 with nothing to post to.
    EXPECT_EQ(Load("lbuttondblclk=Missing"), 1);
}

struct BadInput {
    std::string line;
    long result;
    // The trace is only checked when this text is not empty.
    const char* trace;  // expected in the trace, or empty
};

TEST_F(DocumentModules, BadInputIsTracedOrRefusedAndCallsNoModule)
{
    Load(Control("Obj"));
    const std::string huge(5000, 'x');
    // Results differ by keyword: bad classdialog, lbuttondblclk and unknown message targets answer
    // 1 silently, while bad dropcontrol and message lines without an object answer 0 with a trace.
    const BadInput lines[] = {
        {"classdialog=", 1, ""},
        {"classdialog=" + huge, 1, ""},
        {"classdialog=TestCtl", 1, ""},
        {"classdialog=TestCtl delete x", 1, ""},
        {"classdialog=NoModule create x", 1, ""},
        {"dropcontrol=", 0, "dropcontrol: <module>,<class>,<x>,<y> expected"},
        {"dropcontrol=" + huge, 0, "dropcontrol: <module>,<class>,<x>,<y> expected"},
        {"dropcontrol=TestCtl,TESTCTL,1", 0, "dropcontrol: <module>,<class>,<x>,<y> expected"},
        {"dropcontrol=TestCtl,TESTCTL,a,1", 0, "dropcontrol: x and y must be numbers"},
        {"dropcontrol=TestCtl,TESTCTL,1,2y", 0, "dropcontrol: x and y must be numbers"},
        {"dropcontrol=TestCtl,TESTCTL,1,", 0, "dropcontrol: x and y must be numbers"},
        {"dropcontrol=TestCtl,TESTCTL,99999999999,1", 0, "dropcontrol: x and y must be numbers"},
        {"dropcontrol=TestCtl,,1,1", 0, "dropcontrol: window class must have"},
        {"dropcontrol=TestCtl," + std::string(300, 'C') + ",1,1", 0, "dropcontrol: window class must have"},
        {"dropcontrol=NoModule,TESTCTL,1,1", 0, "dropcontrol: module NoModule is not loaded"},
        {"lbuttondblclk=", 1, ""},
        {"lbuttondblclk=" + huge, 1, ""},
        {"message=", 0, "message: no object"},
        {"message=" + huge, 0, "message: no object"},
        {"message=gain=5", 0, "message: no object"},
        {"message=NoObject*gain=1", 1, ""},
        {"message=Obj*text=" + huge, 1, ""},
    };
    for (const BadInput& bad : lines) {
        SCOPED_TRACE(bad.line.substr(0, 60));
        m_trace.clear();
        EXPECT_EQ(Load(bad.line), bad.result);
        if (*bad.trace) {
            EXPECT_TRUE(m_trace.contains(bad.trace));
        }
    }
    // None of the lines reached the module, not even classdialog lines that name it.
    EXPECT_TRUE(TakeCalls().empty());
    // The overlong message is cut to the request buffer: what is left after "Obj*text=" and the
    // NUL is all the value keeps.
    EXPECT_EQ(Text("Obj", "text").size(), REQUEST_TEXT_SIZE - 1 - strlen("Obj*text="));
}

TEST_F(DocumentModules, DropAtTheEndsOfTheCoordinateRangeStaysDefined)
{
    m_view->SetGrid(10);
    AnswerDrops("ww", 40, 20);
    // Drop at the largest and smallest int, with a grid to snap to, to check that placement does
    // not wrap.
    EXPECT_EQ(Load("dropcontrol=TestCtl,TESTCTL,2147483647,-2147483648"), 1);
    ASSERT_NE(Object("Drop2"), nullptr);
    // The second window must still land at non-negative coordinates with a positive width.
    EXPECT_GE(Object("Drop2")->m_rcPosition.left, 0);
    EXPECT_GE(Object("Drop2")->m_rcPosition.top, 0);
    EXPECT_GT(Object("Drop2")->m_rcPosition.right, Object("Drop2")->m_rcPosition.left);
}

}  // namespace
