// The root's saved settings and information rows, and the event log's rows, on a document shown
// in a view inside a main frame: lines, requests to the root's window, and the saved text.
#include "../services/FakeLoginChecker.h"
#include "../services/UdpTestSupport.h"
#include "CBoardLibrary.h"
#include "CFakeCommandRunner.h"
#include "CLayerTabBar.h"
#include "CMainFrame.h"
#include "CPNView.h"
#include "CSplitterWndEx.h"
#include "../document/DocumentTestFixture.h"
#include "MixerBackend.h"
#include "NotSettingNumbers.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QToolBar>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

using namespace doctest;

namespace {

// A mixer that keeps what it is given.
class StoringMixer : public MixerBackend {
public:
    // Stores the value and returns 0 through the comma operator; the getters hand back what was
    // last stored.
    int SetVolumeValue(uint32_t value) override { return m_volume = value, 0; }
    int GetVolumeValue(uint32_t& value) override { return value = m_volume, 0; }
    int SetMuteValue(uint32_t muted) override { return m_muted = muted, 0; }
    int GetMuteValue(uint32_t& muted) override { return muted = m_muted, 0; }

private:
    // Both start at 0, so a get before any set reads 0.
    uint32_t m_volume = 0, m_muted = 0;
};

// A panel board that records every call.
class RecordingBoard : public CBoardLibrary {
public:
    // Every entry point records its name and answers TRUE, so the tests can compare the whole call
    // sequence.
    BOOL Initialize() override { return Record("init"); }
    BOOL InstallDriver(int) override { return Record("driver"); }
    BOOL BoardOpen(const char*, int, int, BOARDHANDLE*) override { return Record("open"); }
    BOOL WriteRegister(BOARDHANDLE board, int bus, int address, int reg, int value) override
    {
        char text[64];
        // %#x prints the address with a 0x prefix, so bus 0, address 0x50, register 1 and value
        // 100 on board 9 read "write 9 0 0x50 1 100".
        snprintf(text, sizeof text, "write %u %d %#x %d %d", board, bus, address, reg, value);
        return Record(text);
    }
    BOOL GetTemperature(BOARDHANDLE board, int* temperature) override
    {
        // Records the call and hands back whatever the test put in m_temperature.
        Record("temperature " + std::to_string(board));
        *temperature = m_temperature;
        return TRUE;
    }
    int ReadWatchdog(BOARDHANDLE board, int what) override
    {
        Record("watchdog " + std::to_string(board) + " " + std::to_string(what));
        // Always 7, the value the watchdog row must show once a board is open.
        return 7;
    }
    BOOL BoardClose(BOARDHANDLE) override { return Record("close"); }

    std::vector<std::string> calls;
    int m_temperature = 0;

private:
    BOOL Record(const std::string& call)
    {
        calls.push_back(call);
        return TRUE;
    }
};

class DocumentSettings : public DocumentTest {
protected:
    void SetUp() override
    {
        // Kelo.ini is removed so the frame's Kelo.INI and the profile stay two files; the profile
        // gets an administrator password before the frame reads it.
        DocumentTest::SetUp();
        // "Kelo.INI" of the frame and the profile must not be one file.
        std::filesystem::remove(m_folder.file("Kelo.ini"));
        CSettingsProfile::SetFile(m_folder.file("profile.ini"));
        CSettingsProfile::WriteString("Settings", "AdministratorPassword", "install-secret");
        m_frame = std::make_unique<CMainFrame>(false, std::chrono::milliseconds(50));
        // Services are set up before OnCreate so the frame starts them on loopback with fakes.
        ConfigureServices(*m_frame);
        m_frame->SetVirtualScreenSize(QSize(1280, 1024));
        auto board = std::make_unique<RecordingBoard>();
        m_board = board.get();
        // The board goes to the frame before OnCreate, and the fixture keeps a plain pointer to
        // read its calls while the frame owns it.
        m_frame->SetBoardLibrary(std::move(board));
        ASSERT_EQ(m_frame->OnCreate(), 0);
        // The splitter takes two empty panes and becomes the frame's central widget.
        m_splitter = new CSplitterWndEx;
        m_splitter->addWidget(new QWidget);
        m_splitter->addWidget(new QWidget);
        m_frame->setCentralWidget(m_splitter);
        m_frame->resize(1024, 768);

        Doc().SetMixerBackend(std::make_unique<StoringMixer>());
        m_frame->SetRootObject(&Doc());
        Doc().SetLayerTabBar(m_frame->GetLayerTabBar());
        m_view = std::make_unique<CPNView>(&Doc(), &Doc().GetLayerList());
        Doc().SetRootWindow(m_view.get());
        // Rec exists before the layers, whose select and deselect lines write to its value, so
        // layer changes can be seen there.
        Load(Control("Rec"));
        Load("layer=1,Hall,,0xffffff,Rec*value=select1,Rec*value=deselect1");
        Load("layer=2,Stage,,0xff00,Rec*value=select2,Rec*value=deselect2");
        // OnInitialUpdate runs after the layers are loaded, so the view starts with them.
        m_view->OnInitialUpdate();
    }
    void TearDown() override
    {
        // g_hBoard is global and the watchdog test sets it, so it goes back to 0 for the next
        // test; the view goes before the document and the frame after it.
        g_hBoard = 0;
        m_view.reset();
        DocumentTest::TearDown();
        m_frame.reset();
    }

    static void ConfigureServices(CMainFrame& frame)
    {
        frame.GetTelnetContext().address = "127.0.0.1";
        // Port 0 lets the system choose a free port, so tests do not clash over a fixed one.
        frame.GetTelnetContext().port = 0;
        UdpServerContext& udp = frame.GetUdpContext();
        udp.bindAddress = "127.0.0.1";
        udp.port = 0;
        udp.group = "";
        udp.replyAddress = "127.0.0.1";
        udp.runner = std::make_shared<CFakeCommandRunner>();
        udp.loginChecker = std::make_shared<FakeLoginChecker>();
        udp.adapters = std::make_shared<udptest::FakeNetworkAdapters>();
        udp.addressChanges = std::make_shared<udptest::FakeAddressChangeWatch>();
    }

    // code is passed as OnLoad's first argument; the layer test uses 1 and 0 to tell project
    // loading from a live line.
    long Line(const std::string& line, UINT code = 0) { return Doc().OnLoad(code, reinterpret_cast<long>(line.c_str())); }

    // A request to the root's window, found by keyword first.
    long Request(const char* keyword, uint32_t operation, uint32_t type, void* value)
    {
        // The find must succeed first; if the root does not know the keyword the answer is -1 and
        // no second request is sent.
        REQUESTITEM request;
        request.dwOperation = REQ_FIND;
        request.pValue = const_cast<char*>(keyword);
        if (!SendMessage(Doc().m_hWnd, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request)))
            return -1;
        // Only operation, type and value are changed; whatever the find left in the request goes
        // with the second send.
        request.dwOperation = operation;
        request.dwType = type;
        request.pValue = value;
        return SendMessage(Doc().m_hWnd, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
    }
    long SetText(const char* keyword, const std::string& value)
    {
        // The buffer is zero-filled and at most REQUEST_TEXT_SIZE - 1 bytes are copied, so the
        // text is always terminated.
        std::vector<char> buffer(REQUEST_TEXT_SIZE, '\0');
        value.copy(buffer.data(), REQUEST_TEXT_SIZE - 1);
        return Request(keyword, REQ_SET, TYPE_TEXT, buffer.data());
    }
    std::string GetText(const char* keyword)
    {
        std::vector<char> buffer(REQUEST_TEXT_SIZE, '\0');
        // The request's result is ignored, so an unknown keyword reads as an empty string.
        Request(keyword, REQ_GET, TYPE_TEXT, buffer.data());
        return buffer.data();
    }

    std::string Saved()
    {
        // OnSave writes to a temporary file, which is rewound and read back whole.
        std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
        Doc().OnSave(0, reinterpret_cast<long>(file.get()));
        std::string text;
        rewind(file.get());
        for (int c; (c = fgetc(file.get())) != EOF;)
            text += char(c);
        return text;
    }

    bool ToolBarVisible() const { return !m_frame->GetToolBar()->isHidden(); }
    PageObject* Rec() { return Object("Rec"); }

    std::unique_ptr<CMainFrame> m_frame;
    CSplitterWndEx* m_splitter = nullptr;
    RecordingBoard* m_board = nullptr;
    std::unique_ptr<CPNView> m_view;
};

// Each saved row: set by a line, read back, set again by a request, read back.
struct SavedRowCase {
    const char* keyword;
    const char* lineValue;
    long lineResult;
    const char* afterLine;
    const char* requestValue;
    long requestResult;
    const char* afterRequest;
};

// Lines and requests read values their own way: Y becomes yes, nein no, B bw, w write and xyz
// read; creationdate stays empty with no project file; memoryinfo and projectfile answer 0;
// layeractive is filled out with a default bitmap and an eight-digit colour.
const SavedRowCase kSavedRows[] = {
    {"F1", "help", 1, "help", "changelayer=2", 1, "changelayer=2"},
    {"F2", "x", 1, "x", "", 1, ""},
    {"F3", "", 1, "", "macro=3", 1, "macro=3"},
    {"F4", "y", 1, "y", "F4 text", 1, "F4 text"},
    {"autologin", "no", 1, "no", "Y", 1, "yes"},
    {"autoonline", "YES", 1, "yes", "nein", 1, "no"},
    {"bandwidth", "q", 1, "q", "B", 1, "bw"},
    {"creationdate", "Jan/01/2020  00:00:00", 1, "", "x", 1, ""},
    {"fullscreen", "No", 1, "no", "embedded", 1, "embedded"},
    {"goingonline", "w", 1, "write", "xyz", 1, "read"},
    {"grid", "8", 1, "8", "16", 1, "16"},
    {"hidecursor", "E", 1, "embedded", "n", 1, "no"},
    {"layeractive", "1,Lobby,,0xc0c0c0", 1, "1,Lobby,.\\bitmaps\\view_greybkgnd.bmp,0x00c0c0c0",
     "2,Stage,Bitmaps\\stage.bmp,0xff", 1, "2,Stage,Bitmaps\\stage.bmp,0x000000ff"},
    {"logview", "120", 1, "120", "100", 1, "100"},
    {"memoryinfo", "1%, 1 M/1 M", 0, "42%, 1500 M/4000 M", "x", 0, "42%, 1500 M/4000 M"},
    {"mixer.mute", "0", 1, "0", "1", 1, "1"},
    {"mixer.volume", "40", 1, "40", "60", 1, "60"},
    {"projectfile", "Projects\\a.pn", 0, "Projects\\a.pn", "Projects\\b.pn", 0, "Projects\\b.pn"},
    {"toolbars", "0", 1, "0", "1", 1, "1"},
    {"ui", "NoSuchTemplate", 1, "", "", 1, ""},  // a template that cannot be opened is ignored
};

std::string ReadFixture(const std::string& name)
{
    // When the fixture file is missing the stream gives nothing and the result is empty, which the
    // caller asserts against.
    std::ifstream in(std::string(KELONET_SOURCE_DIR) + "/tests/document/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DocumentSettings, EverySavedRowSetsReadsAndSaves)
{
    // The count guards the table: a row added or dropped must also change the saved fixture.
    ASSERT_EQ(std::size(kSavedRows), 20u);
    for (const SavedRowCase& c : kSavedRows) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(Line(std::string(c.keyword) + "=" + c.lineValue), c.lineResult);
        EXPECT_EQ(GetText(c.keyword), c.afterLine);
        EXPECT_EQ(SetText(c.keyword, c.requestValue), c.requestResult);
        EXPECT_EQ(GetText(c.keyword), c.afterRequest);
    }
    const std::string expected = ReadFixture("saved_settings.pn");
    ASSERT_FALSE(expected.empty());
    // The text saved after every row is compared byte for byte with the fixture.
    EXPECT_EQ(Saved(), expected);
}

// Every information row, set by a line and by a request: only those that change something take it.
struct InformationSetCase {
    const char* keyword;
    const char* value;
    long result;
};

// Rows answering 0 describe the machine or the project and cannot be set; rows answering 1 act on
// the set.
const InformationSetCase kInformationSets[] = {
    {"boardtemp", "20.00", 0},    {"changecurrentuser", "Administrator", 1}, {"changelayer", "2", 1},
    {"computername", "x", 0},     {"dialoglayers", "yes", 1},                {"diskspace", "1 M,1 M,1 M", 0},
    {"documentname", "x", 0},     {"documentpath", "x", 0},                  {"updateport", "2121", 1},
    {"username", "x", 0},         {"version", "V 1.0.0", 1},                 {"watchdog", "10", 1},
};

TEST_F(DocumentSettings, InformationRowsRefuseSetsThatChangeNothing)
{
    // Gives Administrator layers 1 to 32, so changecurrentuser has a user to change to.
    Load("password=Administrator,,1-32");
    ASSERT_EQ(std::size(kInformationSets), 12u);
    for (const InformationSetCase& c : kInformationSets) {
        SCOPED_TRACE(c.keyword);
        const std::string before = GetText(c.keyword);
        EXPECT_EQ(Line(std::string(c.keyword) + "=" + c.value), c.result);
        EXPECT_EQ(SetText(c.keyword, c.value), c.result);
        // A refused set must also leave what a get returns as it was.
        if (c.result == 0) {
            EXPECT_EQ(GetText(c.keyword), before);
        }
    }
}

TEST_F(DocumentSettings, InformationRowsDescribeTheMachineAndTheProject)
{
    EXPECT_EQ(GetText("computername"), "panel-7");
    EXPECT_EQ(GetText("username"), "operator");
    // Available to the user, total size, total free.
    EXPECT_EQ(GetText("diskspace"), "1000 M,64000 M,2000 M");
    // \xB0 is the degree sign in the row's encoding; with no board open the temperature reads 0.
    EXPECT_EQ(GetText("boardtemp"), "0.00 [\xB0" "C]");
    EXPECT_EQ(GetText("watchdog"), "0");

    EXPECT_EQ(GetText("documentname"), "Noname");
    // Without a project the path is the Temp folder, written relative to the program folder.
    EXPECT_EQ(GetText("documentpath"), ".\\Temp");
    EXPECT_EQ(GetText("creationdate"), "");
    Doc().SetPathName(m_folder.file("Projects/Lobby.pn"));
    EXPECT_EQ(GetText("documentname"), "Lobby");
    EXPECT_EQ(GetText("documentpath"), ".\\Projects");

    const char* zone = getenv("TZ");
    const std::string previousZone = zone ? zone : "";
    // The creation date is formatted in local time, so TZ is set to UTC for a fixed result.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(GetText("creationdate"), "Mar/05/2024  07:08:09");
    // TZ goes back as it was, or is unset if it was not set before.
    zone ? setenv("TZ", previousZone.c_str(), 1) : unsetenv("TZ");
    tzset();

    // A project outside the program folder gets the full folder, not a relative one.
    Doc().SetPathName("/tmp/Other.pn");  // outside the program folder: the full folder
    EXPECT_EQ(GetText("documentpath"), "/tmp");
}

TEST_F(DocumentSettings, TheRealMachineAnswersInTheRowsFormats)
{
    // Replacing the machine info with nullptr switches to the real machine, so only the formats
    // can be checked.
    CMachineInfo::Replace(nullptr);
    EXPECT_TRUE(std::regex_match(GetText("memoryinfo"), std::regex(R"(\d{1,3}%, \d+ M/\d+ M)")));
    std::smatch disk;
    const std::string space = GetText("diskspace");
    ASSERT_TRUE(std::regex_match(space, disk, std::regex(R"((\d+) M,(\d+) M,(\d+) M)"))) << space;
    // On any disk, space available to the user is at most the free space, which is at most the
    // total.
    EXPECT_LE(std::stoull(disk[1]), std::stoull(disk[3]));
    EXPECT_LE(std::stoull(disk[3]), std::stoull(disk[2]));
    EXPECT_FALSE(GetText("computername").empty());
    EXPECT_FALSE(GetText("username").empty());

    m_folder.write("Projects/Made.pn", "x");
    Doc().SetPathName(m_folder.file("Projects/Made.pn"));
    EXPECT_TRUE(std::regex_match(GetText("creationdate"),
                                 std::regex(R"([A-Z][a-z]{2}/\d{2}/\d{4}  \d{2}:\d{2}:\d{2})")));
}

// The modes are read by their first letter, any case; anything else leaves the mode alone.
TEST_F(DocumentSettings, ModeRowsReadTheFirstLetter)
{
    struct Case {
        const char* line;
        long result;
        const char* fullscreen;
        const char* hidecursor;
    };
    // Only e, n and y as first letters (any case) are taken; "maybe", an empty value and "1" are
    // refused with 0 and change neither mode.
    const Case cases[] = {
        {"fullscreen=Embedded", 1, "embedded", "no"}, {"fullscreen=embedded", 1, "embedded", "no"},
        {"fullscreen=maybe", 0, "embedded", "no"},    {"fullscreen=", 0, "embedded", "no"},
        {"fullscreen=n", 1, "no", "no"},              {"hidecursor=e", 1, "no", "embedded"},
        {"hidecursor=1", 0, "no", "embedded"},        {"hidecursor=No", 1, "no", "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Line(c.line), c.result);
        EXPECT_EQ(GetText("fullscreen"), c.fullscreen);
        EXPECT_EQ(GetText("hidecursor"), c.hidecursor);
    }
    // Neither mode puts the frame into full screen here.
    EXPECT_FALSE(m_frame->IsFullScreen());

    EXPECT_EQ(Line("hidecursor=yes"), 1);
    EXPECT_TRUE(m_view->IsCursorHidden());
    EXPECT_EQ(Line("hidecursor=no"), 1);
    EXPECT_FALSE(m_view->IsCursorHidden());

    // Letters, negative numbers and an empty value are refused, and the grid stays 0 until a valid
    // 12.
    for (const char* refused : {"grid=abc", "grid=-4", "grid="})
        EXPECT_EQ(Line(refused), 0) << refused;
    EXPECT_EQ(m_view->GetGrid(), 0);
    EXPECT_EQ(Line("grid=12"), 1);
    EXPECT_EQ(m_view->GetGrid(), 12);
}

TEST_F(DocumentSettings, ToolBarsFollowTheMainToolBarAndStayOutOfFullScreen)
{
    ASSERT_TRUE(ToolBarVisible());
    EXPECT_EQ(Line("toolbars=1"), 1);  // already visible: nothing changes
    EXPECT_TRUE(ToolBarVisible());

    // Gets answer changes only; a buffer that holds neither "1" nor "0" counts as "0".
    char buffer[REQUEST_TEXT_SIZE] = "1";
    // The buffer already holds the current "1", so the get answers 0 and writes nothing.
    EXPECT_EQ(Request("toolbars", REQ_GET, TYPE_TEXT, buffer), 0);
    strcpy(buffer, "maybe");
    // Text that is neither "1" nor "0" counts as "0", so the get answers 1 and writes "1".
    EXPECT_EQ(Request("toolbars", REQ_GET, TYPE_TEXT, buffer), 1);
    EXPECT_STREQ(buffer, "1");
    int number = 1;
    EXPECT_EQ(Request("toolbars", REQ_GET, TYPE_INT, &number), 0);

    number = 0;
    // A set with an int hides the tool bar and answers 1.
    EXPECT_EQ(Request("toolbars", REQ_SET, TYPE_INT, &number), 1);
    EXPECT_FALSE(ToolBarVisible());
    strcpy(buffer, "x");
    EXPECT_EQ(Request("toolbars", REQ_GET, TYPE_TEXT, buffer), 0);
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(Request("toolbars", REQ_GET, TYPE_INT, &number), 0);
    // "yes" is refused; the row only takes 0 and 1.
    EXPECT_EQ(Line("toolbars=yes"), 0);
    EXPECT_EQ(Line("toolbars=1"), 1);
    EXPECT_TRUE(ToolBarVisible());

    ASSERT_EQ(Line("fullscreen=yes"), 1);
    EXPECT_TRUE(m_frame->IsFullScreen());
    // In full screen both values are refused, and leaving full screen shows the bar as it was
    // before.
    EXPECT_EQ(Line("toolbars=0"), 0);
    EXPECT_EQ(Line("toolbars=1"), 0);
    ASSERT_EQ(Line("fullscreen=no"), 1);
    EXPECT_TRUE(ToolBarVisible());  // full screen gave the bar back as it was
}

TEST_F(DocumentSettings, LayerActiveRecomposesThePageOutsideProjectLoading)
{
    // Layer 0 is selected and the background rebuilt, so the page can be compared before and
    // after.
    ASSERT_EQ(Doc().GetLayerList().SelectLayer(0, false), 0);
    m_view->RebuildBackground();
    const QImage before = m_view->GetPage().copy();
    // With code 1, as during project loading, the layer is changed but the page is not rebuilt.
    EXPECT_EQ(Line("layeractive=1,A,none.bmp,0x0000ff", 1), 1);
    EXPECT_EQ(m_view->GetPage(), before);
    // With code 0 the page is rebuilt at once, and pixel 1,1 takes the new colour.
    EXPECT_EQ(Line("layeractive=1,A,none.bmp,0x00ff00", 0), 1);
    EXPECT_NE(m_view->GetPage(), before);
    EXPECT_EQ(m_view->GetPage().pixel(1, 1), qRgb(0, 0xff, 0));
    // Layer 40 is refused.
    EXPECT_EQ(Line("layeractive=40,x,y,ff"), 0);
}

TEST_F(DocumentSettings, ChangeLayerSelectsWithLinesAndRefusesUnknownLayers)
{
    EXPECT_EQ(GetText("changelayer"), "");
    EXPECT_EQ(Line("changelayer=2"), 1);
    // Selecting a layer runs its select line, which writes select2 into Rec.
    EXPECT_EQ(Rec()->m_value, "select2");
    EXPECT_EQ(GetText("changelayer"), "2");
    EXPECT_EQ(Line("changelayer=1"), 1);
    // Changing layers runs the old layer's deselect line, then the new layer's select line, so
    // select1 is left.
    EXPECT_EQ(Rec()->m_value, "select1");  // deselect2 ran before

    // Layers that do not exist, 0, a word and an empty value are all refused, and both the layer
    // and Rec stay as they were.
    for (const char* refused : {"changelayer=7", "changelayer=0", "changelayer=x", "changelayer="})
        EXPECT_EQ(Line(refused), 0) << refused;
    EXPECT_EQ(GetText("changelayer"), "1");
    EXPECT_EQ(Rec()->m_value, "select1");

    // A select line that selects a layer again is refused instead of recursing.
    Load("layer=3,Loop,,0x0,changelayer=3,");
    // The outer change answers 1 and takes effect, while the nested one is traced as ignored.
    EXPECT_EQ(Line("changelayer=3"), 1);
    EXPECT_EQ(GetText("changelayer"), "3");
    EXPECT_TRUE(m_trace.contains("changelayer=3 ignored"));
}

TEST_F(DocumentSettings, ChangeCurrentUserRefillsTheTabsAndKeepsTheLayer)
{
    // Administrator gets layers 1 and 2 and Guest only layer 2; Guest, entered last, becomes
    // current.
    Load("password=Administrator,,1-2");
    Load("password=Guest,,2");
    ASSERT_EQ(Doc().GetLayerList().SelectLayer(1, false), 1);
    Doc().FillLayerTabs();
    // Guest sees one tab, for layer 2.
    ASSERT_EQ(m_frame->GetLayerTabBar()->count(), 1);  // Guest, the last user entered, is current
    Rec()->m_value.clear();

    // Administrator's tabs fill to two, but layer 2 stays selected and no select line runs, so Rec
    // stays empty.
    EXPECT_EQ(Line("changecurrentuser=Administrator"), 1);
    EXPECT_EQ(GetText("changecurrentuser"), "Administrator");
    EXPECT_EQ(m_frame->GetLayerTabBar()->count(), 2);
    EXPECT_EQ(GetText("changelayer"), "2");
    EXPECT_EQ(Rec()->m_value, "");  // no select line runs

    // An unknown name and a name differing only in case are both refused.
    EXPECT_EQ(Line("changecurrentuser=Nobody"), 0);
    EXPECT_EQ(Line("changecurrentuser=administrator"), 0);  // names are case-sensitive
    EXPECT_EQ(GetText("changecurrentuser"), "Administrator");
}

TEST_F(DocumentSettings, UpdatePortLivesInTheSettingsStore)
{
    // Reads 21 while the settings store has no UpdatePort.
    EXPECT_EQ(GetText("updateport"), "21");
    // Valid ports are 1 to 65535; zero, out of range, negative, trailing letters, empty and
    // overlong numbers are refused and nothing is stored.
    for (const char* refused : {"0", "65536", "-21", "abc", "21x", "", "99999999999999999999"})
        EXPECT_EQ(Line(std::string("updateport=") + refused), 0) << refused;
    EXPECT_FALSE(CSettingsProfile::Contains("Settings", "UpdatePort"));
    EXPECT_EQ(Line("updateport=65535"), 1);
    EXPECT_EQ(CSettingsProfile::ReadInt("Settings", "UpdatePort"), 65535);
    // Spaces around the number are dropped in a request.
    EXPECT_EQ(SetText("updateport", " 2121 "), 1);
    EXPECT_EQ(GetText("updateport"), "2121");
}

TEST_F(DocumentSettings, WatchdogAndTemperatureNeedAnOpenBoard)
{
    // With board handle 0 the watchdog set is still taken, but the board is never called and both
    // rows read 0.
    EXPECT_EQ(Line("watchdog=100"), 1);
    EXPECT_EQ(GetText("watchdog"), "0");
    EXPECT_EQ(GetText("boardtemp"), "0.00 [\xB0" "C]");
    EXPECT_TRUE(m_board->calls.empty());  // never called with handle 0

    g_hBoard = 9;
    struct Case {
        const char* value;
        long result;
        std::vector<std::string> calls;
    };
    // Values from 0 to 255 write 0 to register 0 and the value to register 1; anything above or
    // below writes 80 to register 0 and 255 to register 1, as 256 and -1 show; a non-number is
    // refused with no call.
    const Case cases[] = {
        {"100", 1, {"write 9 0 0x50 0 0", "write 9 0 0x50 1 100"}},
        {"255", 1, {"write 9 0 0x50 0 0", "write 9 0 0x50 1 255"}},
        {"256", 1, {"write 9 0 0x50 0 80", "write 9 0 0x50 1 255"}},
        {"-1", 1, {"write 9 0 0x50 0 80", "write 9 0 0x50 1 255"}},
        {"abc", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_board->calls.clear();
        EXPECT_EQ(Line(std::string("watchdog=") + c.value), c.result);
        EXPECT_EQ(m_board->calls, c.calls);
    }
    // The watchdog row reads what ReadWatchdog returns.
    EXPECT_EQ(GetText("watchdog"), "7");
    m_board->m_temperature = 45250;
    // The temperature is in thousandths: 45250 shows as 45.25.
    EXPECT_EQ(GetText("boardtemp"), "45.25 [\xB0" "C]");
    m_board->m_temperature = -1;  // read as unsigned
    // -1 is read as 4294967295 thousandths and cut, not rounded, to two decimals: 4294967.29.
    EXPECT_EQ(GetText("boardtemp"), "4294967.29 [\xB0" "C]");
}

TEST_F(DocumentSettings, EventLogRowsChangeTheLoggerAndWriteTheSettingsFile)
{
    auto settingsHas = [&](const std::string& line) {
        // Settings lines in Kelo.INI end with CRLF, so the match includes it.
        return m_folder.read("Kelo.INI").find(line + "\r\n") != std::string::npos;
    };
    EXPECT_EQ(Line("eventlogger.filesize=12345"), 1);
    EXPECT_EQ(m_frame->GetEventLogFileSize(), 12345);
    EXPECT_TRUE(settingsHas("eventlogger.filesize=12345"));
    EXPECT_EQ(Line("eventlogger.filesize=lots"), 0);
    for (const char* keyword : {"eventlogger.filesize", "eventlogger.period"}) {
        // Every text in kNotSettingNumbers is refused for both rows, and the earlier size and the
        // period of 7 stay.
        for (const char* text : kNotSettingNumbers)
            EXPECT_EQ(Line(std::string(keyword) + '=' + text), 0) << keyword << '=' << text;
    }
    EXPECT_EQ(m_frame->GetEventLogFileSize(), 12345);
    EXPECT_EQ(m_frame->GetEventLogPeriod(), 7);
    int below = -5;
    // A negative size is refused through a request too.
    EXPECT_EQ(Request("eventlogger.filesize", REQ_SET, TYPE_INT, &below), 0);
    EXPECT_EQ(m_frame->GetEventLogFileSize(), 12345);
    int number = 12345;
    // A get whose buffer already holds the current value answers 0.
    EXPECT_EQ(Request("eventlogger.filesize", REQ_GET, TYPE_INT, &number), 0);
    number = 14;
    EXPECT_EQ(Request("eventlogger.period", REQ_SET, TYPE_INT, &number), 1);
    EXPECT_EQ(GetText("eventlogger.period"), "14");
    EXPECT_TRUE(settingsHas("eventlogger.period=14"));

    EXPECT_EQ(Line("eventlogger.filter=INFO,ERROR,info"), 1);
    // Only INFO,ERROR is kept: the trailing lower-case info is not added, and the settings file
    // stores the same text.
    EXPECT_EQ(GetText("eventlogger.filter"), "INFO,ERROR");
    EXPECT_TRUE(settingsHas("eventlogger.filter=INFO,ERROR"));
    char filter[REQUEST_TEXT_SIZE] = "INFO,ERROR";
    EXPECT_EQ(Request("eventlogger.filter", REQ_GET, TYPE_TEXT, filter), 0);

    EXPECT_EQ(Line("eventlogger.file=Log\\custom.db"), 1);
    ASSERT_NE(Doc().m_hDatabase, nullptr);
    // The document's database handle is the logger's own, and the file is kept relative to the
    // program folder with a leading ".\\".
    EXPECT_EQ(Doc().m_hDatabase, m_frame->GetEventLogger()->GetDatabase());
    EXPECT_EQ(GetText("eventlogger.file"), ".\\Log\\custom.db");
    EXPECT_TRUE(settingsHas("eventlogger.file=.\\Log\\custom.db"));
    char file[REQUEST_TEXT_SIZE] = ".\\Log\\custom.db";
    EXPECT_EQ(Request("eventlogger.file", REQ_GET, TYPE_TEXT, file), 0);
    // The text a get returns can be set again as it is.
    EXPECT_EQ(SetText("eventlogger.file", file), 1);  // what a get gives can be set again

    // The database stays below the program folder.
    for (const char* outside : {"..\\outside.db", "/tmp/outside.db", "Log\\..\\..\\outside.db", "C:\\x.db"})
        EXPECT_EQ(Line(std::string("eventlogger.file=") + outside), 0) << outside;
    EXPECT_EQ(GetText("eventlogger.file"), ".\\Log\\custom.db");

    // A file whose folder is missing (a share not mounted yet): the default file stands in, the
    // log pane names the file, and the settings keep it.
    QPlainTextEdit logPane;
    Doc().m_hTraceWnd = &logPane;
    // The Share folder does not exist, yet the line answers 1: the default event.log is used and
    // the settings still keep Share\kept.db.
    EXPECT_EQ(Line("eventlogger.file=Share\\kept.db"), 1);
    Doc().m_hTraceWnd = nullptr;
    // The log pane only shows its text after the event loop runs.
    QCoreApplication::processEvents();  // the pane shows its lines at the next turn
    ASSERT_NE(Doc().m_hDatabase, nullptr);
    EXPECT_EQ(GetText("eventlogger.file"), ".\\Share\\kept.db");
    EXPECT_TRUE(settingsHas("eventlogger.file=.\\Share\\kept.db"));
    EXPECT_EQ(logPane.toPlainText().toStdString(), "event log: can not open " + m_folder.file("Share/kept.db") +
                                                       ", the events go to " + m_folder.file("Log/event.log"));
}

TEST(DocumentSettingsWithoutFrame, EventLogRowsAreRefused)
{
    // Without a main frame there is no event logger, so every event log row is refused with 0.
    CDocumentHost root;
    ASSERT_EQ(g_pMainFrame, nullptr);
    for (const char* line : {"eventlogger.file=x.db", "eventlogger.filesize=1", "eventlogger.filter=INFO",
                             "eventlogger.period=1"})
        EXPECT_EQ(root.OnLoad(0, reinterpret_cast<long>(line)), 0) << line;
}

}  // namespace
