// Lines for objects below the root: controls made from lines, the renaming cache, deferral files
// and bad input, with the TestCtl plug-in as the control class.
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "NotPlainFile.h"
#include "RootWindowProc.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Each test gets a temporary program folder with the TestCtl module installed under Controls, a
// fresh document host as root, and a root window whose procedure answers for that root.
// TraceCollector gathers the trace lines that the tests check.
class DocumentObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.installTestModule("TestCtl", "Controls");
        // The load has to report exactly one library, so every later line can use TestCtl's
        // control class. The ASSERT ends SetUp at once if the module did not load.
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
        m_window = std::make_unique<CRootWindow>(&m_root, RootWindowProc(m_root));
        // Links the window to the root, so controls made from lines get it as their parent widget,
        // which the first test checks.
        a_InitializeHostinfo(m_window.get(), &m_root, nullptr);
    }

    // Runs the steps of SetUp in reverse: first the objects, then the window that parents their
    // widgets, then the libraries that supply their class.
    void TearDown() override
    {
        m_root.DestroyObjects();
        m_window.reset();
        a_UnloadLibrarys();
    }

    void Load(const std::string& line) { m_root.LoadLine(line.c_str()); }

    // Gives null when the root's table has no object of that name.
    HOSTINFO* Object(const char* name) { return a_FindHostinfo(&m_root, name); }

    // Gives an empty string when the object is missing, so a comparison with an expected value
    // fails rather than dereferencing null.
    std::string Text(const char* name, const char* keyword)
    {
        std::string value;
        HOSTINFO* object = Object(name);
        if (object)
            a_GetObjectText(object, keyword, value);
        return value;
    }

    // Builds a creating line whose rectangle is "left,top,widthxheight". The default 10,10,40x120
    // becomes left 10, top 10, right 50, bottom 130.
    static std::string Control(const char* name, const char* rect = "10,10,40x120")
    {
        return std::string("control=0x00000000 TESTCTL \"") + name + "\" 0x50000000 " + rect;
    }

    // Deferral files sit in the folder's Temp subfolder under the declared name plus ".pn".
    bool TempHas(const std::string& file) const { return std::filesystem::exists(m_folder.file("Temp/" + file)); }

    TempProgramFolder m_folder;
    CDocumentHost m_root;
    std::unique_ptr<CRootWindow> m_window;
    TraceCollector m_trace;
};

TEST_F(DocumentObjects, ControlLinesCreateObjectsInTheTable)
{
    Load(Control("Fader1"));
    // The mfccontrol form separates the module, the class, the quoted name and the rectangle with
    // commas.
    Load("mfccontrol=TestCtl, TESTMFC, \"Knob1\", 5,6,20x30");
    for (const char* name : {"Fader1", "Knob1"}) {
        SCOPED_TRACE(name);
        HOSTINFO* object = Object(name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(m_root.GetHostinfoTable()->Find(name), object);
        ASSERT_NE(object->m_hWnd, nullptr);
        EXPECT_EQ(object->m_hWnd->parentWidget(), m_window.get());
        // With no insert point set, a new control starts hidden, as in the first placement case.
        EXPECT_TRUE(object->m_hWnd->isHidden());
    }
    const RECT& rect = Object("Fader1")->m_rcPosition;
    // Right is left plus width and bottom is top plus height: 10+40 gives 50 and 10+120 gives 130.
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<int>({10, 10, 50, 130}));
}

TEST_F(DocumentObjects, LinesReachTheObjectOnceLookedUp)
{
    Load(Control("Fader1"));
    // The lookup count rises with each table search. The creating line leaves Fader1 in the cache,
    // so the first keyword line for it adds no search.
    const uint64_t afterCreate = m_root.GetLookupCount();
    Load("Fader1*gain=-10");
    EXPECT_EQ(Text("Fader1", "gain"), "-10");
    EXPECT_EQ(m_root.GetLookupCount(), afterCreate) << "the creating line primes the cache";

    // A line without a path moves the cache away from Fader1. The next Fader1 line then costs one
    // search, and the line after it reuses the cache.
    Load("bandwidth=b");
    Load("Fader1*gain=-20");
    EXPECT_EQ(m_root.GetLookupCount(), afterCreate + 1);
    Load("Fader1*text=second");
    EXPECT_EQ(m_root.GetLookupCount(), afterCreate + 1);
    EXPECT_EQ(Text("Fader1", "gain"), "-20");
    EXPECT_EQ(Text("Fader1", "text"), "second");
}

TEST_F(DocumentObjects, ValueKeepsStarsAndEquals)
{
    Load(Control("Page1", "0,0,100x100"));
    Load(Control("Fader1"));
    // Only the first '=' ends the keyword, so "a*b=c" stays whole as the value, stars included.
    Load("Page1*text=a*b=c");
    EXPECT_EQ(Text("Page1", "text"), "a*b=c");
}

TEST_F(DocumentObjects, RenamedObjectTakesTheLinesForItsAskedName)
{
    Load(Control("Fader"));
    Load(Control("Fader1"));
    // Creating a name that is taken gives the new object the next number, Fader2, and keeps Fader1
    // as the name that was asked for.
    Load(Control("Fader1"));
    ASSERT_NE(Object("Fader2"), nullptr);
    Load("Fader1*gain=7");
    EXPECT_EQ(Text("Fader2", "gain"), "7");
    // The first Fader1 keeps its default gain "0". Lines for the asked-for name go to the renamed
    // object, not to the object that holds the name.
    EXPECT_EQ(Text("Fader1", "gain"), "0");

    // A name that only begins like the asked-for one is not redirected.
    Load("Fader*gain=5");
    EXPECT_EQ(Text("Fader", "gain"), "5");
    EXPECT_EQ(Text("Fader2", "gain"), "7");
}

TEST_F(DocumentObjects, RenamedPageTakesTheLinesOfItsChildren)
{
    Load(Control("Page1", "0,0,100x100"));
    Load(Control("Page1*Knob", "0,0,10x10"));
    Load(Control("Page2*Knob", "0,0,10x10"));
    // Page1*Knob and Page2*Knob exist before Page1 is created a second time. The renamed page
    // becomes Page2, and lines for Page1 and for Page1*Knob reach Page2 and Page2*Knob.
    Load(Control("Page1", "0,0,100x100"));
    ASSERT_NE(Object("Page2"), nullptr);
    Load("Page1*Knob*gain=3");
    Load("Page1*gain=4");
    EXPECT_EQ(Text("Page2*Knob", "gain"), "3");
    EXPECT_EQ(Text("Page2", "gain"), "4");
    EXPECT_EQ(Text("Page1*Knob", "gain"), "0");
    EXPECT_EQ(Text("Page1", "gain"), "0");

    // A creating line that keeps its name leaves no prefix behind.
    Load(Control("Solo"));
    Load("Page1*Knob*gain=9");
    EXPECT_EQ(Text("Page1*Knob", "gain"), "9");
    EXPECT_EQ(Text("Page2*Knob", "gain"), "3");
}

TEST_F(DocumentObjects, DeletedObjectIsNotReachedThroughTheCache)
{
    Load(Control("Fader1"));
    Load("Fader1*gain=1");
    HOSTINFO* object = Object("Fader1");
    ASSERT_NE(object, nullptr);
    // Deleting the widget takes the object out of the table, as the null lookup after it shows,
    // while the cache may still hold it.
    delete object->m_hWnd;
    ASSERT_EQ(Object("Fader1"), nullptr);

    const uint64_t before = m_root.GetLookupCount();
    Load("Fader1*gain=2");
    // The line costs a new search rather than reaching the deleted object through the cache.
    EXPECT_EQ(m_root.GetLookupCount(), before + 1);

    Load(Control("Fader1"));
    // As before, a line without a path moves the cache off the new Fader1 before it is addressed.
    Load("bandwidth=b");
    Load("Fader1*gain=3");
    EXPECT_EQ(Text("Fader1", "gain"), "3");
}

// Insert point, active layer, rectangle of the line -> rectangle and layer set of the new object.
struct PlacementCase {
    // The insert point is set on the root before the creating line and its offset is added to the
    // line's rectangle. At {0,0} the control is hidden and gets an empty layer set.
    POINT insert;
    // Sets one bit in the layer set (2 gives 1u << 2), while -1 gives an empty set.
    int activeLayer;
    const char* rect;
    std::vector<int> expected;
    uint32_t layers;
    bool shown;
};

// (100,50) plus (10,10) gives 110,60, and the size 40x120 gives 150,180. At x 2040 the control is
// moved back to 1970 rather than 2050. A negative x gives 30. A 3000-wide control keeps left 0
// while its top still moves by 5. A zero rectangle at (-5,-5) stays at the origin.
const PlacementCase kPlacements[] = {
    {{0, 0}, 3, "10,10,40x120", {10, 10, 50, 130}, 0, false},
    {{100, 50}, 2, "10,10,40x120", {110, 60, 150, 180}, 1u << 2, true},
    {{100, 50}, -1, "10,10,40x120", {110, 60, 150, 180}, 0, true},
    {{2040, 1}, 0, "10,10,40x120", {1970, 11, 2010, 131}, 1, true},
    {{-100, 1}, 0, "10,10,40x120", {30, 11, 70, 131}, 1, true},
    {{5, 5}, 0, "0,0,3000x10", {0, 5, 3000, 15}, 1, true},
    {{-5, -5}, 0, "0,0,0x0", {0, 0, 0, 0}, 1, true},
};

TEST_F(DocumentObjects, NewControlsArePlacedByTheInsertPoint)
{
    int n = 0;
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.rect + std::string(" at ") + std::to_string(c.insert.x) + "," + std::to_string(c.insert.y));
        // A new name for each case, so no case is renamed by one before it.
        const std::string name = "Placed" + std::to_string(++n);
        m_root.SetInsertPoint(c.insert);
        m_root.SetActiveLayer(c.activeLayer);
        Load(Control(name.c_str(), c.rect));
        HOSTINFO* object = Object(name.c_str());
        ASSERT_NE(object, nullptr);
        const RECT& r = object->m_rcPosition;
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), c.expected);
        EXPECT_EQ(object->m_dwLayers, c.layers);
        EXPECT_EQ(!object->m_hWnd->isHidden(), c.shown);
        // The widget itself is moved to the rectangle's top-left corner.
        EXPECT_EQ(object->m_hWnd->pos(), QPoint(c.expected[0], c.expected[1]));
    }
    // Leaves the root without an insert point.
    m_root.ResetInsertPoint();
}

TEST_F(DocumentObjects, LinesForADeclaredMissingObjectCollectInItsFile)
{
    Load("runtimeobject=X");
    ASSERT_TRUE(TempHas("X.pn"));
    // OnLoad takes the line as a long. A result of 0 here means the text after "X*" was appended
    // to X.pn with CRLF.
    EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("X*gain=1")), 0);
    EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("X*text=a b")), 0);
    EXPECT_EQ(m_folder.read("Temp/X.pn"), "gain=1\r\ntext=a b\r\n");

    Load("runtimeobject=X");
    // Declaring the same name again empties its file.
    EXPECT_EQ(m_folder.read("Temp/X.pn"), "");

    EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("Y*gain=1")), 1);
    EXPECT_FALSE(TempHas("Y.pn"));
}

TEST_F(DocumentObjects, UnsafeDeferralNamesAreRefused)
{
    m_folder.write("Temp/main.pn", "keep");
    m_folder.write("Temp/mainp.pn", "keep");
    // Names with path separators, a drive colon, reserved characters or a trailing "..", and the
    // names main and MainP, are each refused with a trace and a result of 0.
    for (const char* name : {"..\\evil", "../evil", "a/b", "c:x", "main", "MainP", "a<b", "a>b", "a\"b", "a|b",
                             "a?b", "a*b", "x.."}) {
        SCOPED_TRACE(name);
        m_trace.clear();
        EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>((std::string("runtimeobject=") + name).c_str())), 0);
        EXPECT_TRUE(m_trace.contains("runtimeobject: name refused"));
    }
    // An empty name gives 1, and so does a line for the undeclared main, which leaves main.pn as
    // it was.
    EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("runtimeobject=")), 1);
    EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("main*gain=1")), 1);
    EXPECT_EQ(m_folder.read("Temp/main.pn"), "keep");
    EXPECT_EQ(m_folder.read("Temp/mainp.pn"), "keep");
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("evil.pn")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_folder.path()).parent_path() / "evil.pn"));
    // Temp still holds only the two files written at the start, so no refused name left a file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.file("Temp")), {}), 2);
}

// A deferral file that is a pipe, a device or a folder is neither made nor written to: the name can
// not be created and the lines for it are not handled.
TEST_F(DocumentObjects, DeferralFilesThatAreNotPlainFilesAreRefused)
{
    const std::string path = m_folder.file("Temp/odd.pn");
    for (const NotPlainFile::Kind kind : NotPlainFile::KINDS) {
        const NotPlainFile odd(path, kind);
        SCOPED_TRACE(odd.Name());
        ASSERT_TRUE(odd.IsMade());
        m_trace.clear();
        EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("runtimeobject=odd")), 0);
        EXPECT_TRUE(m_trace.contains("runtimeobject: can not create " + path));
        EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("odd*gain=1")), 1);
        // Removed after each round so the next kind can be made at the same path.
        std::filesystem::remove(path);
    }
}

// A deferral file that is a link is never written through, whether `runtimeobject` would make it
// or a line would be appended to it: what it leads to, here a file outside Temp, stays as it was.
TEST_F(DocumentObjects, DeferralFilesThatAreLinksAreNotWrittenThrough)
{
    m_folder.write("Kelo.INI", "[Kelonet]\r\n");
    const std::string path = m_folder.file("Temp/linked.pn");
    std::filesystem::create_symlink(m_folder.file("Kelo.INI"), path);
    EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("runtimeobject=linked")), 0);
    // Expects two traces, one for the link and one for the failed creation.
    EXPECT_TRUE(m_trace.contains(path + " is a symbolic link; not written"));
    EXPECT_TRUE(m_trace.contains("runtimeobject: can not create " + path));
    EXPECT_EQ(m_root.OnLoad(0, reinterpret_cast<long>("linked*gain=1")), 1);
    EXPECT_EQ(m_folder.read("Kelo.INI"), "[Kelonet]\r\n");
}

struct BadLine {
    std::string line;
    const char* trace;  // expected in the trace, or empty
};

TEST_F(DocumentObjects, BadLinesAreTracedAndNeverCrash)
{
    Load(Control("Fader1"));
    // X2 fails on a rectangle that is not numeric, X3 on an unquoted name. A lone "*", a lone "="
    // or a line of only 'a's is traced as an unknown keyword.
    const BadLine lines[] = {
        {std::string(100000, 'a'), "Doc Keyword not found"},
        {"Fader1*gain=" + std::string(100000, '9'), ""},
        {std::string(100000, 'p') + "*gain=1", ""},
        {"*", "Doc Keyword not found"},
        {"=", "Doc Keyword not found"},
        {"**=", ""},
        {"control=0x00000000 TESTCTL \"X2\" 0x50000000 1,1,axb", "Can not create Control: 0x00000000 TESTCTL \"X2\""},
        {"control=0x00000000 TESTCTL X3 0x50000000 1,1,10x10", "Can not create Control"},
        {"control=", "Can not create Control"},
    };
    for (const BadLine& bad : lines) {
        SCOPED_TRACE(bad.line.substr(0, 60));
        m_trace.clear();
        // LoadLine gives 1 for each of these lines, whether it was refused or applied, like the
        // very long gain value.
        EXPECT_EQ(m_root.LoadLine(bad.line.c_str()), 1);
        if (*bad.trace) {
            EXPECT_TRUE(m_trace.contains(bad.trace));
        }
    }
    // Neither failed creation left an object in the table.
    for (const char* name : {"X2", "X3"})
        EXPECT_EQ(Object(name), nullptr) << name;
    // The 100000-digit gain comes back as REQUEST_TEXT_SIZE - 1 characters, so that line was
    // applied but cut.
    EXPECT_EQ(Text("Fader1", "gain").size(), REQUEST_TEXT_SIZE - 1);
}

}  // namespace
