// What every control of the library shares, on a probe control built on the same base: lines,
// requests, saving, the click command, the bitmap and font rows, mouse input in design mode.
#include "ControlPage.h"

#include <QImage>

namespace {

class UserControl : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        Load("control=0x00000000 PROBECTL \"Probe\" 0x50000000 10,20,30x40\n");
        probe = Window("Probe");
        ASSERT_NE(probe, nullptr) << testing::PrintToString(trace.lines());
    }

    long Line(UINT code, const char* line) { return SendMessage(probe, WM_APP_LINE, code, reinterpret_cast<LPARAM>(line)); }

    std::string Get(HWND window, const char* keyword)
    {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        trace.clear();
        EXPECT_EQ(Line(0, c.line), 0);
        EXPECT_TRUE(trace.contains(c.trace)) << testing::PrintToString(trace.lines());
        EXPECT_EQ(object->m_bModified, 0);
    }
    EXPECT_EQ(Get(probe, "interval"), "250");
    EXPECT_EQ(Get(probe, "bitmap"), "");
}

TEST_F(UserControl, RunTimeLinesMarkTheObjectModified)
{
    HOSTINFO* object = Object("Probe");
    EXPECT_EQ(Line(1, "interval=100"), 1);
    EXPECT_EQ(object->m_bModified, 0);
    EXPECT_EQ(Line(0, "interval=120"), 1);
    EXPECT_NE(object->m_bModified, 0);
    EXPECT_EQ(object->m_dwTimer, 120u);
}

TEST_F(UserControl, LookupOfAnUnknownKeywordAnswersRowZero)
{
    REQUESTITEM find{REQ_FIND, 7, TYPE_TEXT, 0, const_cast<char*>("volume")};
    EXPECT_EQ(SendMessage(probe, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&find)), 1);
    EXPECT_EQ(find.dwIndex, 0u);
    char value[REQUEST_TEXT_SIZE] = "3";
    REQUESTITEM set{REQ_SET, find.dwIndex, TYPE_TEXT, 0, value};
    EXPECT_EQ(SendMessage(probe, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&set)), 0);

    REQUESTITEM byKeyword{REQ_SET, 0, TYPE_TEXT, 0, value, "interval"};
    EXPECT_EQ(SendMessage(probe, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&byKeyword)), 1);
    EXPECT_EQ(Get(probe, "interval"), "3");
}

TEST_F(UserControl, FontIsGivenAsItIsTaken)
{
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
    EXPECT_EQ(Saved(probe, 0),
              "control=0x00000000 PROBECTL \"Probe\" 0x50000000 10,20,30x40\r\n"
              "Probe*backgroundcolor=0x00000000\r\n"
              "Probe*bitmap=\r\n"
              "Probe*caption=\r\n"
              "Probe*click=Lamp1*state=%n\r\n"
              "Probe*font=Tahoma,20,bold\r\n"
              "Probe*interval=250\r\n"
              "Probe*textcolor=0x000000ff\r\n");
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

    EXPECT_EQ(Line(0, "bitmap=Bitmaps\\face.bmp"), 1);
    EXPECT_EQ(object->m_rcPosition.right - object->m_rcPosition.left, 64);
    EXPECT_EQ(object->m_rcPosition.bottom - object->m_rcPosition.top, 32);
    EXPECT_EQ(probe->size(), QSize(64, 32));

    EXPECT_EQ(Line(0, "bitmap=Bitmaps\\missing.bmp"), 0);
    EXPECT_EQ(Get(probe, "bitmap"), "Bitmaps\\face.bmp");
    EXPECT_EQ(Line(0, "bitmap="), 1);
    EXPECT_EQ(Get(probe, "bitmap"), "");
}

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
    Click("Lamp1*textcolor=0x00000042");
    EXPECT_EQ(Get(lamp, "textcolor"), "0x00000042");
    Click("Lamp1*caption=%n");  // known keyword, handled without effect
    Click("Gone*textcolor=1");  // no such object: nothing happens
    EXPECT_EQ(Get(lamp, "textcolor"), "0x00000042");
    EXPECT_TRUE(amp1->values.empty());
}

TEST_F(ClickCommand, WithoutObjectGoesToThePageOrTheConnectedObjects)
{
    Click("volume=%c");
    for (TestObject* amp : {amp1, amp2})
        EXPECT_EQ(amp->values["volume"], "Amp1,Amp2");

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
    constexpr UINT kMarker = WM_APP + 0x7f;
    const LPARAM point = 5 | (6 << 16);
    const LPARAM onPage = 15 | (26 << 16);  // the control lies at 10,20
    const struct {
        int16_t editMark;
        WPARAM keys;
        bool forwarded;
    } cases[] = {
        {0, MK_LBUTTON, false},
        {1, MK_LBUTTON, true},
        {0, MK_LBUTTON | MK_CONTROL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editMark * 100 + int(c.keys));
        window->posted.clear();
        window->lParams.clear();
        Object("Probe")->m_nEditMark = c.editMark;
        SendMessage(probe, WM_LBUTTONDOWN, c.keys, point);
        // Posted messages arrive in order: once the marker is in, a forwarded press is too.
        PostMessage(window.get(), kMarker, 0, 0);
        ASSERT_TRUE(pumpUntil([&] { return !window->posted.empty() && window->posted.back() == kMarker; }));
        window->posted.pop_back();
        window->lParams.pop_back();
        EXPECT_EQ(window->posted, c.forwarded ? std::vector<UINT>{WM_LBUTTONDOWN} : std::vector<UINT>{});
        if (c.forwarded)
            EXPECT_EQ(window->lParams, std::vector<LPARAM>{onPage});
    }
}

}  // namespace
