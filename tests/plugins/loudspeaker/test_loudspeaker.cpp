// The loudspeaker preset button, placed and set up from project lines only.
#include "ControlPage.h"

#include <QAction>
#include <QImage>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QTableWidget>

namespace {

// The control line places Speaker1 at 170,180 with a size of 120x60. The keyword lines follow, and
// the connection line names both targets.
const char kProject[] =
    "control=0x00000000 LOUDSPEAKER \"Speaker1\" 0x50000000 170,180,120x60\n"
    "Speaker1*bitmap=\n"
    "Speaker1*click=\n"
    "Speaker1*interval=250\n"
    "Speaker1*speakerfile=Hall_A\n"
    "Speaker1*connection=Amp1,Amp2\n";

class Loudspeaker : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        // Both targets exist before the project lines that name them are loaded.
        amp1 = &AddTarget("Amp1");
        amp2 = &AddTarget("Amp2");
        Load(kProject);
        speaker = Window("Speaker1");
        ASSERT_NE(speaker, nullptr) << testing::PrintToString(trace.lines());
    }

    // The id of "Apply" as the control puts it into the host's context menu.
    QVariant ApplyId()
    {
        QMenu menu;
        // The control appends its items to the menu passed through the LPARAM.
        SendMessage(speaker, WM_APP_EXTENDMENU, 0, reinterpret_cast<LPARAM>(&menu));
        const QList<QAction*> actions = menu.actions();
        EXPECT_EQ(actions.size(), 2);
        // On a wrong item count an empty QVariant is returned; its toUInt is 0, so the caller's
        // check for id 1 fails.
        if (actions.size() != 2)
            return {};
        EXPECT_TRUE(actions[0]->isSeparator());
        EXPECT_EQ(actions[1]->text(), "Apply");
        return actions[1]->data();
    }

    TestObject* amp1 = nullptr;
    TestObject* amp2 = nullptr;
    HWND speaker = nullptr;
};

TEST_F(Loudspeaker, ClassBelongsToTheLibrary)
{
    EXPECT_EQ(a_GetClassModule("LOUDSPEAKER"), a_GetModuleByName("KeloSupportLib"));
    EXPECT_EQ(a_GetWindowClassName(speaker), "LOUDSPEAKER");
}

TEST_F(Loudspeaker, ApplySendsThePresetToEveryConnectedObject)
{
    const QVariant id = ApplyId();
    ASSERT_EQ(id.toUInt(), 1u);
    // Running the Apply id sends each connected object one Speaker value: the speakerfile followed
    // by ,1.
    SendMessage(speaker, WM_APP_RUNMENU, 0, LPARAM(id.toUInt()));
    for (TestObject* amp : {amp1, amp2}) {
        EXPECT_EQ(amp->values["Speaker"], "Hall_A,1");
        EXPECT_EQ(amp->values.size(), 1u);
    }
}

TEST_F(Loudspeaker, NothingIsSentWithoutApply)
{
    Load("Speaker1*click=Amp1*volume=3\n");
    // Menu id 0 is not Apply, and a left click sends nothing either, even with a click line that
    // names Amp1.
    SendMessage(speaker, WM_APP_RUNMENU, 0, 0);
    SendMessage(speaker, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessage(speaker, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(amp1->values.empty());
    EXPECT_TRUE(amp2->values.empty());
}

TEST_F(Loudspeaker, RightButtonAlwaysGoesToThePage)
{
    // Control plus the raw bits 2 and 4: even with these modifiers the right button is posted to
    // the page and opens no property window.
    const WPARAM ctrlShiftRight = 2 | 4 | MK_CONTROL;
    const auto posted = PostedToPage(speaker, WM_RBUTTONDOWN, ctrlShiftRight, 0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, WM_RBUTTONDOWN);
    EXPECT_EQ(Object("Speaker1")->m_hPropertyWnd, nullptr);
}

TEST_F(Loudspeaker, SavesTheLinesItWasMadeFrom)
{
    const std::string project = kProject;
    const size_t connection = project.find("Speaker1*connection");
    std::string expected = project.substr(0, connection);
    std::string expectedConnection = project.substr(connection);
    // The saved text is expected in two parts, everything before the connection line and the
    // connection line itself, each with CRLF line ends.
    for (std::string* text : {&expected, &expectedConnection})
        for (size_t at = text->find('\n'); at != std::string::npos; at = text->find('\n', at + 2))
            text->replace(at, 1, "\r\n");
    EXPECT_EQ(Saved(speaker, 0), expected);
    EXPECT_EQ(Saved(speaker, 1), expectedConnection);
    EXPECT_EQ(Object("Speaker1")->m_bModified, 0) << "lines of a file being read leave the modified bit";
}

TEST_F(Loudspeaker, PropertyListShowsTheSettings)
{
    QTableWidget list;
    SendMessage(speaker, WM_APP_LISTCTRL, 0, reinterpret_cast<LPARAM>(&list));
    QStringList rows;
    // Each row reads keyword=value; connection gets no row in the list.
    for (int row = 0; row < list.rowCount(); ++row)
        rows << list.item(row, 0)->text() + "=" + list.item(row, 1)->text();
    EXPECT_EQ(rows, (QStringList{"bitmap=", "click=", "interval=250", "speakerfile=Hall_A"}));
}

TEST_F(Loudspeaker, PaintsLightBlueOrItsBitmap)
{
    // With no bitmap, the face is filled light blue.
    EXPECT_EQ(speaker->grab().toImage().pixelColor(5, 5), QColor(170, 213, 255));

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("Bitmaps/speaker.bmp"))));
    // The relative path finds the picture saved in the folder, and the window takes on the
    // picture's 40x30 size.
    Load("Speaker1*bitmap=Bitmaps\\speaker.bmp\n");
    const QImage shown = speaker->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(shown.pixelColor(39, 29), QColor(10, 20, 30));
}

TEST_F(Loudspeaker, SelectedButtonShowsTheEditMark)
{
    Object("Speaker1")->m_nEditMark = 1;
    // The edit mark draws the selection frame over the corner pixel. Once cleared, the corner
    // shows the face colour again.
    EXPECT_EQ(speaker->grab().toImage().pixel(0, 0), SELECTION_FRAME_COLOR);
    Object("Speaker1")->m_nEditMark = 0;
    EXPECT_EQ(speaker->grab().toImage().pixelColor(0, 0), QColor(170, 213, 255));
}

TEST_F(Loudspeaker, DroppedPictureBecomesTheBitmap)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("Bitmaps/drop.bmp"))));
    EXPECT_TRUE(speaker->acceptDrops());
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.file("Bitmaps/drop.bmp")))});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(speaker)->event(&event);  // as the drag manager hands it over
    std::string bitmap;
    a_GetObjectText(Object("Speaker1"), "bitmap", bitmap);
    // The dropped file is stored as a path relative to the folder, beginning with .\, and the
    // control takes on the picture's 16x8 size.
    EXPECT_EQ(bitmap, ".\\Bitmaps\\drop.bmp") << testing::PrintToString(trace.lines());
    EXPECT_EQ(speaker->size(), QSize(16, 8));
}

TEST_F(Loudspeaker, UnknownKeywordChangesNothing)
{
    // OnLoad answers 0 for a keyword the control does not know, and it traces the line.
    EXPECT_EQ(root.OnLoad(0, reinterpret_cast<long>("Speaker1*font=Tahoma,20")), 0);
    EXPECT_TRUE(trace.contains("Error reading line font=Tahoma,20"));
    REQUESTITEM find{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>("bitmap")};
    // The lookup still finds bitmap, at index 1.
    EXPECT_EQ(SendMessage(speaker, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&find)), 1);
    EXPECT_EQ(find.dwIndex, 1u);
}

TEST_F(Loudspeaker, SpeakerFileKeepsToOneLine)
{
    char value[] = "Hall_B\r\nSpeaker1*click=evil";
    REQUESTITEM find{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>("speakerfile")};
    SendMessage(speaker, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&find));
    REQUESTITEM set{REQ_SET, find.dwIndex, TYPE_TEXT, 0, value};
    // The CR and LF in the value are dropped, so the text after them stays inside the speakerfile
    // line instead of forming a click line of its own.
    EXPECT_EQ(SendMessage(speaker, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&set)), 1);
    EXPECT_NE(Saved(speaker, 0).find("Speaker1*speakerfile=Hall_BSpeaker1*click=evil\r\n"), std::string::npos);
}

}  // namespace
