// The file browser over a temporary folder tree: walking in and out (never above the start
// folder, never out through a link), names that could split a line, playing the selected
// entries, its size and the media player's window.
#include "ControlPage.h"
#include "FILEBROWSERPROPERTIES.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>

namespace {

// The fixture makes a Media folder holding a subfolder, plain sound files, a file named like a
// shell option and one with a line feed in its name, then loads a browser on Media with a trailing
// slash.
class FileBrowserPage : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        start = folder.file("Media");
        std::filesystem::create_directories(start + "/sub");
        // None of these names may reach a play line as an option or break a line in two; the name
        // with the line feed is expected to be missing from the listing.
        for (const char* name : {"a.wav", "b.wav", "-rf", "line\nfeed.wav", "sub/c.wav"})
            folder.write(std::string("Media/") + name, "x");
        Load("control=0x00000000 FILEBROWSER \"Browser\" 0x50000000 10,10,200x150\n"
             "Browser*dir=" + start + "/\n");
        ASSERT_NE(Object("Browser"), nullptr);
    }
    FILEBROWSERPROPERTIES& Browser() { return *static_cast<FILEBROWSERPROPERTIES*>(Object("Browser")); }
    // The names are sorted so the checks hold whatever order the browser lists them in.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const FILEBROWSERENTRY& entry : Browser().Folder().Entries())
            names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Gives -1 when no entry has that name; the tests use this to check that an entry such as ".."
    // is missing.
    int RowOf(const std::string& name)
    {
        const auto& entries = Browser().Folder().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return int(i);
        return -1;
    }
    // The open line makes the browser emit its play lines, and only those that begin with
    // "doc*play=" are kept, since rfind at position 0 is a prefix test.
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
    // Of the five names written into Media only four are listed: the name with the line feed is
    // left out, and there is no ".." at the start folder.
    EXPECT_EQ(Names(), (std::vector<std::string>{"-rf", "a.wav", "b.wav", "sub"}))
        << "no \"..\" at the start, no name with a line feed";
    EXPECT_EQ(Browser().ListView()->model()->rowCount(), 4);
    Browser().Open(RowOf("a.wav"));
    EXPECT_EQ(Browser().Folder().Folder(), start) << "a file is not entered";
    Browser().Open(RowOf("sub"));
    EXPECT_EQ(Browser().Folder().Folder(), start + "/sub");
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "c.wav"}));
    Browser().Open(RowOf(".."));
    EXPECT_EQ(Browser().Folder().Folder(), start);
    EXPECT_EQ(RowOf(".."), -1);
    EXPECT_EQ(Browser().Folder().Start(), start);

    // A relative dir is looked up under the program folder, yet the project keeps it as written.
    Load("Browser*dir=Media/sub\n");
    EXPECT_EQ(Browser().Folder().Folder(), start + "/sub") << "a relative folder lies below the program folder";
    EXPECT_NE(Saved(Window("Browser"), 0).find("dir=Media/sub"), std::string::npos) << "kept as set";
}

// Links are followed where they stay inside the start folder (itself reached through a link
// here); a link that leads out of it is neither entered nor played.
TEST_F(FileBrowserPage, LinksLeadNowhereOutsideTheStartFolder)
{
    namespace fs = std::filesystem;
    // escape points to the root, up to the parent, secret.wav to a file outside Media; inner and
    // alias.wav point inside it, and Media itself is reached through MediaLink.
    folder.write("secret.wav", "x");
    fs::create_directory_symlink("/", start + "/escape");
    fs::create_directory_symlink("..", start + "/up");
    fs::create_symlink(folder.file("secret.wav"), start + "/secret.wav");
    fs::create_directory_symlink("sub", start + "/inner");
    fs::create_symlink("a.wav", start + "/alias.wav");
    const std::string linked = folder.file("MediaLink");
    fs::create_directory_symlink(start, linked);
    Load("Browser*dir=" + linked + "\n");
    // Four entries are selected, but only alias.wav is played, and its path is given through the
    // link name, not the resolved folder.
    for (const char* name : {"escape", "up", "secret.wav", "alias.wav"})
        Browser().Select(RowOf(name), true);
    EXPECT_EQ(PlayLines(), std::vector<std::string>{"doc*play=" + linked + "/alias.wav"})
        << "only what lies inside is played";
    // The folder is reloaded before each attempt so that every Open starts from the linked start
    // folder.
    for (const char* name : {"escape", "up"}) {
        Load("Browser*dir=" + linked + "\n");
        Browser().Open(RowOf(name));
        EXPECT_EQ(Browser().Folder().Folder(), linked) << name << " is not entered";
    }

    // An inner link is entered under its own name, and ".." leads back to the linked start, not to
    // Media.
    Browser().Open(RowOf("inner"));
    EXPECT_EQ(Browser().Folder().Folder(), linked + "/inner");
    Browser().Select(RowOf("c.wav"), true);
    EXPECT_EQ(PlayLines(), std::vector<std::string>{"doc*play=" + linked + "/inner/c.wav"});
    Browser().Open(RowOf(".."));
    EXPECT_EQ(Browser().Folder().Folder(), linked);
}

TEST_F(FileBrowserPage, OpenPlaysTheSelectedEntriesInListOrder)
{
    EXPECT_TRUE(PlayLines().empty()) << "nothing selected";
    // The play lines follow list order, so the expected pair is swapped when -rf lies above b.wav;
    // each value is the full path, so it never begins with '-'.
    const int rf = RowOf("-rf");
    const int b = RowOf("b.wav");
    Browser().Select(b, true);
    Browser().Select(rf, true);
    std::vector<std::string> expected = {"doc*play=" + start + "/b.wav", "doc*play=" + start + "/-rf"};
    if (rf < b)
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(PlayLines(), expected) << "one line each, the value never begins with '-'";
}

TEST_F(FileBrowserPage, SizeMovesTheListAndIsSavedBack)
{
    // The list is kept 2 pixels smaller than the window in each direction (300x200 gives 298x198),
    // and a size that does not parse leaves the window as it was.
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
    // The list takes the window's font, which the project saves as Tahoma,8.
    EXPECT_NE(Saved(Window("Browser"), 0).find("font=Tahoma,8"), std::string::npos) << Saved(Window("Browser"), 0);
    EXPECT_EQ(Browser().ListView()->font(), Window("Browser")->font());
}

TEST_F(FileBrowserPage, ShowWinampShowsAndHidesThePlayerWindow)
{
    // The request sets the showwinamp keyword by its row index and reaches the control through the
    // long parameter of OnMessage; the value may come as text or as an int.
    auto showWinamp = [&](uint32_t type, const void* value) {
        REQUESTITEM request;
        request.dwOperation = REQ_SET;
        request.dwType = type;
        request.pValue = const_cast<void*>(value);
        request.dwIndex = uint32_t(Browser().FindKeyword("showwinamp"));
        return Browser().OnMessage(0, reinterpret_cast<long>(&request));
    };
    const int one = 1;
    // With no window titled PLAYER_TITLE there is nothing to show, so 0 is returned.
    EXPECT_EQ(showWinamp(TYPE_TEXT, "1"), 0) << "no player window";
    QWidget player;
    player.setWindowTitle(FILEBROWSERPROPERTIES::PLAYER_TITLE);
    player.show();
    EXPECT_EQ(showWinamp(TYPE_INT, &one), 0) << "shown already";
    EXPECT_EQ(showWinamp(TYPE_TEXT, "1"), 1) << "brought to the top";
    // A value of 0 hides the player window, and an int 1 shows it again.
    EXPECT_EQ(showWinamp(TYPE_TEXT, "0"), 1);
    EXPECT_FALSE(player.isVisible());
    EXPECT_EQ(showWinamp(TYPE_INT, &one), 1);
    EXPECT_TRUE(player.isVisible());
}

TEST_F(FileBrowserPage, RightClickOnTheListGoesToThePage)
{
    QWidget* viewport = Browser().ListView()->viewport();
    const QPointF at(150, 120);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // The posted list is cleared first so that only this press counts, and the loop is pumped
    // until the page receives WM_RBUTTONDOWN, since the message is posted, not sent.
    window->posted.clear();
    QApplication::sendEvent(viewport, &press);
    EXPECT_TRUE(pumpUntil([&] {
        return std::find(window->posted.begin(), window->posted.end(), UINT(WM_RBUTTONDOWN)) != window->posted.end();
    }));
}
