// The file browser over a temporary folder tree: walking in and out (never above the start
// folder, never out through a link), names that could split a line, playing the selected
// entries, its size and the media player's window (on an X display, owned by another program).
#include "ControlPage.h"
#include "remote/FILEBROWSERPROPERTIES.h"
#include "X11Screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

class FileBrowserPage : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        start = folder.file("Media");
        std::filesystem::create_directories(start + "/sub");
        for (const char* name : {"a.wav", "b.wav", "-rf", "line\nfeed.wav", "sub/c.wav"})
            folder.write(std::string("Media/") + name, "x");
        Load("control=0x00000000 FILEBROWSER \"Browser\" 0x50000000 10,10,200x150\n"
             "Browser*dir=" + start + "/\n");
        ASSERT_NE(Object("Browser"), nullptr);
    }
    FILEBROWSERPROPERTIES& Browser() { return *static_cast<FILEBROWSERPROPERTIES*>(Object("Browser")); }
    // Through the browser's list, as the user does: a double click enters the row, a click
    // selects it. The list's handlers are the module's.
    void Open(int row)
    {
        QListView* list = Browser().ListView();
        emit list->doubleClicked(list->model()->index(row, 0));
    }
    void Select(int row, bool selected)
    {
        QListView* list = Browser().ListView();
        list->selectionModel()->select(list->model()->index(row, 0),
                                       selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const FILEBROWSERENTRY& entry : Browser().Folder().Entries())
            names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    int RowOf(const std::string& name)
    {
        const auto& entries = Browser().Folder().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return int(i);
        return -1;
    }
    std::vector<std::string> PlayLines()
    {
        root.loaded.clear();
        Load("Browser*open=1\n");
        std::vector<std::string> lines;
        for (const std::string& line : root.loaded)
            if (line.rfind("doc*play=", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::string start;
};

}  // namespace

TEST_F(FileBrowserPage, WalksInAndOutButNeverAboveTheStartFolder)
{
    EXPECT_EQ(Names(), (std::vector<std::string>{"-rf", "a.wav", "b.wav", "sub"}))
        << "no \"..\" at the start, no name with a line feed";
    EXPECT_EQ(Browser().ListView()->model()->rowCount(), 4);
    Open(RowOf("a.wav"));
    EXPECT_EQ(Browser().Folder().Folder(), start) << "a file is not entered";
    Open(RowOf("sub"));
    EXPECT_EQ(Browser().Folder().Folder(), start + "/sub");
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "c.wav"}));
    Open(RowOf(".."));
    EXPECT_EQ(Browser().Folder().Folder(), start);
    EXPECT_EQ(RowOf(".."), -1);
    EXPECT_EQ(Browser().Folder().Start(), start);

    Load("Browser*dir=Media/sub\n");
    EXPECT_EQ(Browser().Folder().Folder(), start + "/sub") << "a relative folder lies below the program folder";
    EXPECT_NE(Saved(Window("Browser"), 0).find("dir=Media/sub"), std::string::npos) << "kept as set";
}

// `dir` reads the current folder in the form it was set: a relative folder stays relative and
// each folder entered follows it after a '\'. Setting it, as a saved project does, starts over
// there, and ".." goes no higher.
TEST_F(FileBrowserPage, DirReadsTheCurrentFolderAndSetsTheStartFolder)
{
    std::filesystem::create_directories(start + "/sub/deep");
    const std::string absolute = start + "/";
    struct Step {
        const char* set;    // a value for `dir`, or null
        const char* enter;  // a folder row to double-click, or null
        std::string reads;
        std::string startFolder;
    };
    const Step steps[] = {
        {"Media", nullptr, "Media", start},
        {nullptr, "sub", "Media\\sub", start},
        {nullptr, "deep", "Media\\sub\\deep", start},
        {nullptr, "..", "Media\\sub", start},
        {"Media\\sub", nullptr, "Media\\sub", start + "/sub"},
        {nullptr, "..", "Media\\sub", start + "/sub"},
        {nullptr, "deep", "Media\\sub\\deep", start + "/sub"},
        {absolute.c_str(), nullptr, absolute, start},
        {nullptr, "sub", start + "/sub", start},
        {nullptr, "deep", start + "/sub/deep", start},
    };
    for (const Step& step : steps) {
        const std::string what = step.set ? std::string("set ") + step.set : std::string("enter ") + step.enter;
        if (step.set)
            Load(std::string("Browser*dir=") + step.set + "\n");
        else
            Open(RowOf(step.enter));
        EXPECT_EQ(Text(Window("Browser"), "dir"), step.reads) << what;
        EXPECT_EQ(Browser().Folder().Start(), step.startFolder) << what;
    }
    EXPECT_NE(Saved(Window("Browser"), 0).find("dir=" + start + "/sub/deep"), std::string::npos)
        << "a save writes the current folder";
}

// Links are followed where they stay inside the start folder (itself reached through a link
// here); a link that leads out of it is neither entered nor played.
TEST_F(FileBrowserPage, LinksLeadNowhereOutsideTheStartFolder)
{
    namespace fs = std::filesystem;
    folder.write("secret.wav", "x");
    fs::create_directory_symlink("/", start + "/escape");
    fs::create_directory_symlink("..", start + "/up");
    fs::create_symlink(folder.file("secret.wav"), start + "/secret.wav");
    fs::create_directory_symlink("sub", start + "/inner");
    fs::create_symlink("a.wav", start + "/alias.wav");
    const std::string linked = folder.file("MediaLink");
    fs::create_directory_symlink(start, linked);
    Load("Browser*dir=" + linked + "\n");
    for (const char* name : {"escape", "up", "secret.wav", "alias.wav"})
        Select(RowOf(name), true);
    EXPECT_EQ(PlayLines(), std::vector<std::string>{"doc*play=" + linked + "/alias.wav"})
        << "only what lies inside is played";
    for (const char* name : {"escape", "up"}) {
        Load("Browser*dir=" + linked + "\n");
        Open(RowOf(name));
        EXPECT_EQ(Browser().Folder().Folder(), linked) << name << " is not entered";
    }

    Open(RowOf("inner"));
    EXPECT_EQ(Browser().Folder().Folder(), linked + "/inner");
    Select(RowOf("c.wav"), true);
    EXPECT_EQ(PlayLines(), std::vector<std::string>{"doc*play=" + linked + "/inner/c.wav"});
    Open(RowOf(".."));
    EXPECT_EQ(Browser().Folder().Folder(), linked);
}

TEST_F(FileBrowserPage, OpenPlaysTheSelectedEntriesInListOrder)
{
    EXPECT_TRUE(PlayLines().empty()) << "nothing selected";
    const int rf = RowOf("-rf");
    const int b = RowOf("b.wav");
    Select(b, true);
    Select(rf, true);
    std::vector<std::string> expected = {"doc*play=" + start + "/b.wav", "doc*play=" + start + "/-rf"};
    if (rf < b)
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(PlayLines(), expected) << "one line each, the value never begins with '-'";
}

// Going into a long folder and back with "..", each scrolled to its end first: every folder is
// shown from its first row. A name is offered whole as the tool tip, where the cell cuts it.
TEST_F(FileBrowserPage, ANewFolderShowsFromItsFirstRowAndNamesWholeAsTips)
{
    for (int i = 0; i < 12; ++i)
        folder.write("Media/sub/sample_with_a_long_name_" + std::to_string(i) + ".wav", "x");
    Load("Browser*dir=" + start + "/\n");
    QListView* list = Browser().ListView();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto toEnd = [&] {
        list->doItemsLayout();
        list->scrollToBottom();
        return list->verticalScrollBar()->value();
    };
    ASSERT_GT(toEnd(), 0) << "the start folder scrolls";
    Open(RowOf("sub"));
    ASSERT_GT(toEnd(), 0) << "the sub-folder scrolls";
    Open(RowOf(".."));
    ASSERT_EQ(Browser().Folder().Folder(), start);
    list->doItemsLayout();
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_GE(list->visualRect(list->model()->index(0, 0)).top(), 0) << "the first row is not clipped";

    Open(RowOf("sub"));
    const int row = RowOf("sample_with_a_long_name_7.wav");
    EXPECT_EQ(list->model()->index(row, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("sample_with_a_long_name_7.wav"));
}

TEST_F(FileBrowserPage, SizeMovesTheListAndIsSavedBack)
{
    Load("Browser*size=300x200\n");
    HWND window = Window("Browser");
    EXPECT_EQ(window->size(), QSize(300, 200));
    EXPECT_EQ(Browser().ListView()->size(), QSize(298, 198));
    EXPECT_NE(Saved(window, 0).find("size=300x200"), std::string::npos) << Saved(window, 0);
    Load("Browser*size=nonsense\n");
    EXPECT_EQ(window->size(), QSize(300, 200));
}

TEST_F(FileBrowserPage, ListIsDrawnInTheBrowsersSmallFont)
{
    EXPECT_NE(Saved(Window("Browser"), 0).find("font=Tahoma,8"), std::string::npos) << Saved(Window("Browser"), 0);
    EXPECT_EQ(Browser().ListView()->font(), Window("Browser")->font());
}

// Without X11 no window of any program is reached, not even the program's own.
TEST_F(FileBrowserPage, ShowWinampFindsNoWindowOutsideX11)
{
    if (QGuiApplication::platformName() == "xcb")
        GTEST_SKIP() << "on X11 the player's window is found (FileBrowserOnX11)";
    QWidget player;
    player.setWindowTitle(FILEBROWSERPROPERTIES::PLAYER_TITLE);
    player.show();
    HWND browser = Window("Browser");
    int held = 1;
    EXPECT_EQ(Request(browser, "showwinamp", REQ_GET, TYPE_INT, &held), 1);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(Text(browser, "showwinamp"), "0");
    const int zero = 0;
    EXPECT_EQ(Request(browser, "showwinamp", REQ_SET, TYPE_INT, const_cast<int*>(&zero)), 0);
    EXPECT_EQ(Request(browser, "showwinamp", REQ_SET, TYPE_TEXT, const_cast<char*>("0")), 0);
    EXPECT_TRUE(player.isVisible());
}

// The player's window belongs to a program of its own on the X display; what the window system
// shows is read through the tests' own connection.
class FileBrowserOnX11 : public FileBrowserPage {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs on a virtual X display: test_kelosupportlib.x11";
        FileBrowserPage::SetUp();
        ASSERT_TRUE(screen.Connected());
    }

    struct Step {
        const char* what;
        uint32_t operation;
        uint32_t type;
        const char* value;   // the value set, or the caller's value before a get
        LRESULT answer;
        const char* read;    // the caller's value after a get
        bool shown;
        bool onTop;
    };
    // The browser's answer to the step and, for a get, the caller's value afterwards.
    std::pair<LRESULT, std::string> Run(const Step& step)
    {
        std::array<char, REQUEST_TEXT_SIZE> text{};
        std::snprintf(text.data(), text.size(), "%s", step.value);
        int number = std::atoi(step.value);
        void* value = step.type == TYPE_INT ? static_cast<void*>(&number) : text.data();
        const LRESULT answer = Request(Window("Browser"), "showwinamp", step.operation, step.type, value);
        if (step.operation != REQ_GET)
            return {answer, ""};
        return {answer, step.type == TYPE_INT ? std::to_string(number) : std::string(text.data())};
    }

    X11Screen screen;
};

TEST_F(FileBrowserOnX11, WithoutThePlayerNothingIsHandledAndTheGetReadsZero)
{
    const Step steps[] = {
        {"text 1", REQ_SET, TYPE_TEXT, "1", 0, "", false, false},
        {"integer 1", REQ_SET, TYPE_INT, "1", 0, "", false, false},
        {"text 0", REQ_SET, TYPE_TEXT, "0", 0, "", false, false},
        {"integer get", REQ_GET, TYPE_INT, "1", 1, "0", false, false},
        {"text get", REQ_GET, TYPE_TEXT, "1", 1, "0", false, false},
    };
    for (const Step& step : steps)
        EXPECT_EQ(Run(step), std::make_pair(step.answer, std::string(step.read))) << step.what;
}

// One player, started hidden below a window of the tests; each step runs on the state the one
// before left.
TEST_F(FileBrowserOnX11, ShowsHidesAndRaisesThePlayersWindow)
{
    const PlayerWindowProgram program(FILEBROWSERPROPERTIES::PLAYER_TITLE, false);
    const xcb_window_t player = program.Window();
    ASSERT_NE(player, 0u);
    screen.Cover();
    const Step steps[] = {
        {"integer get while hidden", REQ_GET, TYPE_INT, "1", 1, "0", false, false},
        {"integer 0 while hidden", REQ_SET, TYPE_INT, "0", 0, "", false, false},
        {"integer 1 while hidden shows it where it stands", REQ_SET, TYPE_INT, "1", 1, "", true, false},
        {"integer get, changed", REQ_GET, TYPE_INT, "0", 1, "1", true, false},
        {"integer get, unchanged", REQ_GET, TYPE_INT, "1", 0, "1", true, false},
        {"text get, changed", REQ_GET, TYPE_TEXT, "0", 1, "1", true, false},
        {"text get, unchanged", REQ_GET, TYPE_TEXT, "1", 0, "1", true, false},
        {"integer 1 while shown", REQ_SET, TYPE_INT, "1", 0, "", true, false},
        {"text 1 while shown raises it", REQ_SET, TYPE_TEXT, "1", 1, "", true, true},
        {"integer 7 while shown", REQ_SET, TYPE_INT, "7", 0, "", true, true},
        {"integer 0 while shown hides it", REQ_SET, TYPE_INT, "0", 1, "", false, false},
        {"text get while hidden", REQ_GET, TYPE_TEXT, "1", 1, "0", false, false},
        {"text 1 while hidden shows and raises it", REQ_SET, TYPE_TEXT, "1", 1, "", true, true},
        {"text 0 while shown hides it", REQ_SET, TYPE_TEXT, "0", 1, "", false, false},
        {"text 0 while hidden", REQ_SET, TYPE_TEXT, "0", 1, "", false, false},
        {"another text", REQ_SET, TYPE_TEXT, "yes", 0, "", false, false},
        {"a floating-point value", REQ_SET, TYPE_FLOAT, "1", 0, "", false, false},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Run(step), std::make_pair(step.answer, std::string(step.read))) << step.what;
        EXPECT_EQ(screen.Mapped(player), step.shown) << step.what;
        EXPECT_EQ(screen.TopMapped() == player, step.onTop) << step.what;
    }
}

TEST_F(FileBrowserPage, RightClickOnTheListGoesToThePage)
{
    QWidget* viewport = Browser().ListView()->viewport();
    const QPointF at(150, 120);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    window->posted.clear();
    QApplication::sendEvent(viewport, &press);
    EXPECT_TRUE(pumpUntil([&] {
        return std::find(window->posted.begin(), window->posted.end(), UINT(WM_RBUTTONDOWN)) != window->posted.end();
    }));
}
