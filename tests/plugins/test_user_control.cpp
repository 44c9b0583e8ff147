// What every control of the library shares, on a probe control built on the same base: lines,
// requests, saving, the click command, the bitmap and font rows, mouse input in design mode.
#include "ControlPage.h"
#include "WindowFunctions.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Loads one PROBECTL named Probe at 10,20, sized 30x40; the trace is printed if its window is
// missing.
class UserControl : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        Load("control=0x00000000 PROBECTL \"Probe\" 0x50000000 10,20,30x40\n");
        probe = Window("Probe");
        ASSERT_NE(probe, nullptr) << testing::PrintToString(trace.lines());
    }

    // Sends one keyword=value line with the code as wParam; the tests read a result of 1 as taken
    // and 0 as refused.
    long Line(UINT code, const char* line) { return SendMessage(probe, WM_APP_LINE, code, reinterpret_cast<LPARAM>(line)); }

    std::string Get(HWND window, const char* keyword)
    {
        // Reads the keyword's current text through the window's host info.
        std::string value;
        a_GetObjectText(a_GetWindowHostinfo(window), keyword, value);
        return value;
    }

    HWND probe = nullptr;
};

TEST_F(UserControl, RefusedLinesAreTracedAndChangeNothing)
{
    HOSTINFO* object = Object("Probe");
    const struct {
        const char* line;
        const char* trace;
    } cases[] = {
        {"volume=3", "Error reading line volume=3"},
        {"interval=fast", "Error reading line interval=fast"},
        {"bitmap=Bitmaps\\missing.bmp", "Error reading line bitmap=Bitmaps\\missing.bmp"},
        {"pending=1", "Not implemented pending=1"},
    };
    // Covered: a value out of range, a non-number, a bitmap that does not open, and a keyword the
    // control does not implement; each answers 0, traces its line and leaves m_bModified at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        trace.clear();
        EXPECT_EQ(Line(0, c.line), 0);
        EXPECT_TRUE(trace.contains(c.trace)) << testing::PrintToString(trace.lines());
        EXPECT_EQ(object->m_bModified, 0);
    }
    // The defaults survive every refused line.
    EXPECT_EQ(Get(probe, "interval"), "250");
    EXPECT_EQ(Get(probe, "bitmap"), "");
}

TEST_F(UserControl, RunTimeLinesMarkTheObjectModified)
{
    HOSTINFO* object = Object("Probe");
    // A line with code 1 is taken without marking the object; the same keyword with code 0 marks
    // it, and m_dwTimer follows the new interval.
    EXPECT_EQ(Line(1, "interval=100"), 1);
    EXPECT_EQ(object->m_bModified, 0);
    EXPECT_EQ(Line(0, "interval=120"), 1);
    EXPECT_NE(object->m_bModified, 0);
    EXPECT_EQ(object->m_dwTimer, 120u);
}

TEST_F(UserControl, LookupOfAnUnknownKeywordAnswersRowZero)
{
    // An unknown keyword still answers 1 but with row 0, and a set on row 0 then fails.
    REQUESTITEM find{REQ_FIND, 7, TYPE_TEXT, 0, const_cast<char*>("volume")};
    EXPECT_EQ(SendMessage(probe, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&find)), 1);
    EXPECT_EQ(find.dwIndex, 0u);
    char value[REQUEST_TEXT_SIZE] = "3";
    REQUESTITEM set{REQ_SET, find.dwIndex, TYPE_TEXT, 0, value};
    EXPECT_EQ(SendMessage(probe, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&set)), 0);

    // With row 0 but the keyword "interval" given, the set finds its row by name.
    REQUESTITEM byKeyword{REQ_SET, 0, TYPE_TEXT, 0, value, "interval"};
    EXPECT_EQ(SendMessage(probe, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&byKeyword)), 1);
    EXPECT_EQ(Get(probe, "interval"), "3");
}

TEST_F(UserControl, FontIsGivenAsItIsTaken)
{
    // The font is given back as written, "Arial,12" without a style; "12" alone is refused and the
    // previous font stays.
    EXPECT_EQ(Get(probe, "font"), "Tahoma,20,bold");
    EXPECT_EQ(Line(0, "font=Arial,12"), 1);
    EXPECT_EQ(Get(probe, "font"), "Arial,12");
    EXPECT_EQ(Line(0, "font=12"), 0);
    EXPECT_EQ(Get(probe, "font"), "Arial,12");
}

TEST_F(UserControl, SavesDefinitionAndSettings)
{
    Load("Probe*textcolor=0x000000ff\n"
         "Probe*click=Lamp1*state=%n\n"
         "Probe*caption=Title\n"
         "Probe*connection=Amp1, Amp2\n");
    // Save code 0 gives the definition line and then every setting in keyword order, each ended by
    // "\r\n".
    EXPECT_EQ(Saved(probe, 0),
              "control=0x00000000 PROBECTL \"Probe\" 0x50000000 10,20,30x40\r\n"
              "Probe*backgroundcolor=0x00000000\r\n"
              "Probe*bitmap=\r\n"
              "Probe*caption=\r\n"
              "Probe*click=Lamp1*state=%n\r\n"
              "Probe*font=Tahoma,20,bold\r\n"
              "Probe*interval=250\r\n"
              "Probe*textcolor=0x000000ff\r\n");
    // Code 1 gives the connection alone, with the blank after the comma dropped; code 2 gives
    // nothing and is traced.
    EXPECT_EQ(Saved(probe, 1), "Probe*connection=Amp1,Amp2\r\n");
    EXPECT_EQ(Saved(probe, 2), "");
    EXPECT_TRUE(trace.contains("Unknown wSaveCode 2"));
}

TEST_F(UserControl, BitmapSizesTheControl)
{
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("Bitmaps/face.bmp"))));
    HOSTINFO* object = Object("Probe");

    // A taken bitmap resizes both the object's position rectangle and the widget to the picture,
    // 64x32.
    EXPECT_EQ(Line(0, "bitmap=Bitmaps\\face.bmp"), 1);
    EXPECT_EQ(object->m_rcPosition.right - object->m_rcPosition.left, 64);
    EXPECT_EQ(object->m_rcPosition.bottom - object->m_rcPosition.top, 32);
    EXPECT_EQ(probe->size(), QSize(64, 32));

    // What does not open keeps the picture; a pipe or a device is not even opened (it would block).
    ASSERT_EQ(mkfifo(folder.file("Bitmaps/pipe.bmp").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("Bitmaps/folder.bmp"));
    // Each line is refused, and the name and the size of the earlier picture stay.
    for (const char* line : {"bitmap=Bitmaps\\missing.bmp", "bitmap=Bitmaps\\pipe.bmp", "bitmap=Bitmaps\\folder.bmp",
                             "bitmap=/dev/ptmx"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Line(0, line), 0);
        EXPECT_EQ(Get(probe, "bitmap"), "Bitmaps\\face.bmp");
        EXPECT_EQ(probe->size(), QSize(64, 32));
    }
    EXPECT_TRUE(trace.contains(folder.file("Bitmaps/pipe.bmp") + " is not a plain file"));
    EXPECT_TRUE(trace.contains("/dev/ptmx is not a plain file"));
    // An empty name clears the bitmap and is taken.
    EXPECT_EQ(Line(0, "bitmap="), 1);
    EXPECT_EQ(Get(probe, "bitmap"), "");
}

// Adds two targets, Amp1 and Amp2, a second probe named Lamp1, and connects Probe to both targets;
// Click sets Probe's click command and sends it a button-up.
class ClickCommand : public UserControl {
protected:
    void SetUp() override
    {
        UserControl::SetUp();
        amp1 = &AddTarget("Amp1");
        amp2 = &AddTarget("Amp2");
        Load("control=0x00000000 PROBECTL \"Lamp1\" 0x50000000 50,20,30x40\n"
             "Probe*connection=Amp1,Amp2\n");
        lamp = Window("Lamp1");
        ASSERT_NE(lamp, nullptr);
    }
    void Click(const std::string& command)
    {
        Load("Probe*click=" + command + "\n");
        SendMessage(probe, WM_LBUTTONUP, 0, 0);
    }

    TestObject* amp1 = nullptr;
    TestObject* amp2 = nullptr;
    HWND lamp = nullptr;
};

TEST_F(ClickCommand, SetsTheKeywordOfTheNamedObject)
{
    // "Object*keyword=value" sets the keyword on the named object only.
    Click("Lamp1*textcolor=0x00000042");
    EXPECT_EQ(Get(lamp, "textcolor"), "0x00000042");
    Click("Lamp1*caption=%n");  // known keyword, handled without effect
    Click("Gone*textcolor=1");  // no such object: nothing happens
    EXPECT_EQ(Get(lamp, "textcolor"), "0x00000042");
    EXPECT_TRUE(amp1->values.empty());
}

TEST_F(ClickCommand, WithoutObjectGoesToThePageOrTheConnectedObjects)
{
    // Without an object the command goes to the connected objects, and %c becomes the connection
    // list "Amp1,Amp2".
    Click("volume=%c");
    for (TestObject* amp : {amp1, amp2})
        EXPECT_EQ(amp->values["volume"], "Amp1,Amp2");

    // Once the page lists the keyword, the page takes the command instead of the connected
    // objects.
    root.keywords = {"state"};
    Click("state=%n");
    EXPECT_EQ(root.sets, std::vector<std::string>{"Probe"});
    EXPECT_EQ(amp1->values.count("state"), 0u) << "the page knew the keyword";
}

TEST_F(ClickCommand, EmptyCommandDoesNothing)
{
    Click("");
    EXPECT_TRUE(amp1->values.empty());
    EXPECT_TRUE(root.sets.empty());
}

TEST_F(UserControl, MouseGoesToThePageInDesignModeOrWithCtrl)
{
    // The point (5,6) inside the control reaches the page moved by the control's origin 10,20, so
    // it arrives as 15,26.
    const LPARAM point = 5 | (6 << 16);
    const LPARAM onPage = 15 | (26 << 16);  // the control lies at 10,20
    using Posted = std::vector<std::pair<UINT, LPARAM>>;
    const struct {
        int16_t editMark;
        UINT message;
        WPARAM keys;
        Posted posted;
    } cases[] = {
        {0, WM_LBUTTONDOWN, MK_LBUTTON, {}},
        {1, WM_LBUTTONDOWN, MK_LBUTTON, {{WM_LBUTTONDOWN, onPage}}},
        {0, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, {{WM_LBUTTONDOWN, onPage}}},
        {0, WM_MOUSEMOVE, 0, {{WM_MOUSEMOVE, onPage}}},
        {0, WM_RBUTTONDOWN, 2, {{WM_RBUTTONDOWN, onPage}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " keys " << c.keys << " mark " << c.editMark);
        // The edit mark is set on the object before each case, so no case depends on the one
        // before it.
        Object("Probe")->m_nEditMark = c.editMark;
        EXPECT_EQ(PostedToPage(probe, c.message, c.keys, point), c.posted);
    }
}

// Files dropped on a control are the page's, at the point of the drop in the page.
TEST_F(UserControl, DroppedFilesGoToThePageAtTheirPoint)
{
    EXPECT_TRUE(probe->acceptDrops());
    // The second name has an odd extension, so only the local URLs decide what is passed, in their
    // order.
    const std::vector<std::string> files = {folder.file("Dropped/photo.png"), folder.file("Dropped/part.pn")};
    auto drop = [&](const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(5, 6), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        static_cast<QObject*>(probe)->event(&event);  // as the drag manager hands it over
    };
    // The http URL between the two files is dropped; the point is moved as in the mouse test, and
    // Shift is carried along.
    drop({QUrl::fromLocalFile(QString::fromStdString(files[0])), QUrl("http://example.invalid/x.png"),
          QUrl::fromLocalFile(QString::fromStdString(files[1]))},
         Qt::ShiftModifier);
    ASSERT_EQ(window->drops.size(), 1u);
    const DROPFILESINFO& info = window->drops.front();
    EXPECT_EQ(info.files, files);
    EXPECT_EQ(info.point.x, 15);
    EXPECT_EQ(info.point.y, 26);
    EXPECT_TRUE(info.shift);

    // A drop with no local file adds no entry and is traced.
    drop({QUrl("http://example.invalid/x.png")}, Qt::NoModifier);
    EXPECT_EQ(window->drops.size(), 1u);
    EXPECT_TRUE(trace.contains("a_DropFiles: no local files"));
}

TEST_F(UserControl, CtrlShiftRightClickOpensThePropertyDialogOnce)
{
    const WPARAM ctrlShiftRight = 2 | 4 | MK_CONTROL;
    HOSTINFO* object = Object("Probe");
    // Nothing is posted to the page; the click opens the property dialog.
    EXPECT_TRUE(PostedToPage(probe, WM_RBUTTONDOWN, ctrlShiftRight, 0).empty());
    HWND dialog = object->m_hPropertyWnd;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    // A second such click finds the dialog open and keeps the same window.
    EXPECT_TRUE(PostedToPage(probe, WM_RBUTTONDOWN, ctrlShiftRight, 0).empty());
    EXPECT_EQ(object->m_hPropertyWnd, dialog) << "an open dialog is left alone";
}

TEST_F(UserControl, HalvingFindsWhatTheRowByRowSearchFinds)
{
    // PROBEHALVING looks its keywords up by halving; each keyword must sit at the same non-zero
    // row as in the row-by-row probe.
    Load("control=0x00000000 PROBEHALVING \"Sorted\" 0x50000000 50,20,30x40\n");
    HWND sorted = Window("Sorted");
    ASSERT_NE(sorted, nullptr);
    auto find = [](HWND window, const char* keyword) {
        REQUESTITEM request{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>(keyword)};
        EXPECT_EQ(SendMessage(window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request)), 1);
        return request.dwIndex;
    };
    const char* keywords[] = {"backgroundcolor", "bitmap", "caption", "click", "connection", "font",
                              "interval", "layer", "level", "pending", "textcolor"};
    for (const char* keyword : keywords) {
        SCOPED_TRACE(keyword);
        EXPECT_NE(find(probe, keyword), 0u);
        EXPECT_EQ(find(sorted, keyword), find(probe, keyword));
    }
    // Misses before the first keyword, after the last, a longer form of a real keyword ("layers")
    // and a blank all answer row 0.
    for (const char* miss : {"a", "zzz", "layers", " "})
        EXPECT_EQ(find(sorted, miss), 0u) << miss;
}

}  // namespace
