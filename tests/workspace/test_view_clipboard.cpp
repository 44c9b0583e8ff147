// Copy, cut, paste and delete of placed objects through the clipboard, and files dropped on the
// view.
#include "CViewClipboard.h"
#include "ClipboardText.h"
#include "CommandIds.h"
#include "LAYERENTRY.h"
#include "ProjectViewFixture.h"
#include "ViewFixture.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

namespace {

// ---- the clipboard text ----

TEST(ClipboardText, PlacingLinesMoveByTheGroupCornerOthersStay)
{
    // 5000 characters long; the cases built from it show that RewriteLine handles a line that size
    // whole.
    const std::string longName(5000, 'n');
    struct Case {
        std::string line;
        int left, top;
        // nullopt means RewriteLine drops the line.
        std::optional<std::string> written;
    } cases[] = {
        // One object at (100, 50) lands at (0, 0).
        {"control=0x0 PAGEOBJ \"A\" 0x50000000 100,50,40x40", 100, 50,
         "control=0x00000000 PAGEOBJ \"A\" 0x50000000 0,0,40x40"},
        {"mfccontrol=Vexo Fader \"F 1\" 130,70,20x80", 100, 50, "mfccontrol=Vexo Fader \"F 1\" 30,20,20x80"},
        {"bitmap=110,60,16x16,.\\Temp\\Bitmaps\\a,b.bmp", 100, 50, "bitmap=10,10,16x16,.\\Temp\\Bitmaps\\a,b.bmp"},
        {"textbox=100,50,80x20,Caption_1", 100, 50, "textbox=0,0,80x20,Caption_1"},
        // The text before the quote keeps its blank, one more is written; the last word goes.
        {"importtemplate=T \"N\" 30,40 more", 10, 10, "importtemplate=T  \"N\" 20,30"},
        {"importtemplate=T \"N\" 30,40", 10, 10, "importtemplate=T  \"N\" 20,30"},
        // Layer memberships are not copied, with or without a path.
        {"layer=1", 0, 0, std::nullopt},
        {"A*layer=1,2", 0, 0, std::nullopt},
        // Lines with a path, connections, other keywords and values without all fields stay.
        {"A*control=0x0 PAGEOBJ \"A\" 0x50000000 100,50,40x40", 100, 50,
         "A*control=0x0 PAGEOBJ \"A\" 0x50000000 100,50,40x40"},
        {"A*connection=B,1", 100, 50, "A*connection=B,1"},
        {"control=0x0 PAGEOBJ \"A\" 0x50000000 100,50", 100, 50, "control=0x0 PAGEOBJ \"A\" 0x50000000 100,50"},
        {"bitmap=110,60,16x16,", 100, 50, "bitmap=110,60,16x16,"},
        {"bitmap=1 110,60,16x16,a.bmp", 100, 50, "bitmap=1 110,60,16x16,a.bmp"},
        {"importtemplate=\"N\" 30,40", 10, 10, "importtemplate=\"N\" 30,40"},
        {"value=" + longName, 1, 1, "value=" + longName},
        // A long line is read whole.
        {"bitmap=110,60,16x16," + longName, 100, 50, "bitmap=10,10,16x16," + longName},
        {"control=0x0 PAGEOBJ \"" + longName + "\" 0x50000000 100,50,40x40", 100, 50,
         "control=0x00000000 PAGEOBJ \"" + longName + "\" 0x50000000 0,0,40x40"},
    };
    // Only the first 80 characters of a line go into a failure message, so the long cases stay
    // readable.
    for (const Case& c : cases)
        EXPECT_EQ(clipboardtext::RewriteLine(c.line, c.left, c.top), c.written) << c.line.substr(0, 80);
}

TEST(ClipboardText, LinesEndInCrLfAndLeftOutLinesLeaveNoGap)
{
    // Each kept line ends in CR LF. The dropped layer line adds nothing, not even an empty line.
    EXPECT_EQ(clipboardtext::RewriteLines({"control=0x1 C \"A\" 0x2 110,60,4x4", "A*layer=1", "A*value=x"}, 100, 50),
              "control=0x00000001 C \"A\" 0x00000002 10,10,4x4\r\nA*value=x\r\n");
    // Both CR LF and a bare LF end a line. An empty line between them is kept, but a final CR LF
    // yields no empty last line.
    EXPECT_EQ(clipboardtext::SplitLines("a\r\nb\n\r\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(clipboardtext::SplitLines("a\r\n"), (std::vector<std::string>{"a"}));
}

// ---- commands on a project's page ----

class ViewClipboard : public ProjectViewTest {
protected:
    void SetUp() override
    {
        ProjectViewTest::SetUp();
        Object("A")->m_value = "a";
        Object("B")->m_value = "b";
        // An empty clipboard makes Paste start disabled, which the first test checks.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ProjectViewTest::TearDown();
    }

    std::string ClipboardText() const { return QGuiApplication::clipboard()->text().toStdString(); }
    // Asks the view to update the command and requires it to handle the id, then reports the
    // enabled flag it set.
    bool Enabled(UINT id) const
    {
        CCmdUI ui;
        ui.id = id;
        EXPECT_TRUE(m_view->OnUpdateCommand(ui));
        return ui.enabled;
    }
    // The selected objects as "value at rect", in selection order.
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> found;
        for (HOSTINFO* object : m_view->GetSelection())
            found.push_back(dynamic_cast<doctest::PageObject*>(object)->m_value + " at " +
                            a_GetRectString(object->m_rcPosition));
        return found;
    }
};

// Copy and Paste are both disabled with nothing selected and an empty clipboard.
TEST_F(ViewClipboard, CopiedObjectsArePastedAtThePasteCommandsPointUnderNewNames)
{
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    m_view->SelectObject(Object("A"));
    m_view->SelectObject(Object("B"));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    ASSERT_TRUE(m_view->OnCommand(ID_EDIT_COPY));
    // The last selected first, moved by the corner of both; no layer lines.
    EXPECT_EQ(ClipboardText(), "control=0x00000000 PAGEOBJ \"B\" 0x50000000 100,0,40x40\r\nB*value=b\r\n"
                               "control=0x00000000 PAGEOBJ \"A\" 0x50000000 0,0,40x40\r\nA*value=a\r\n");
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    // The pasted group's corner is placed at (20, 20). B, copied at (100, 0), lands at (120, 20)
    // and A at (20, 20), in clipboard order.
    ASSERT_TRUE(m_view->OnCommand(ID_EDIT_PASTE));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"b at 120,20,40x40", "a at 20,20,40x40"}));
    for (HOSTINFO* copy : m_view->GetSelection()) {
        EXPECT_STRNE(copy->GetName(), "A");
        EXPECT_STRNE(copy->GetName(), "B");
        // Copies get new names and belong to layer 0 alone, while the original A keeps its place.
        EXPECT_EQ(copy->m_dwLayers, 1u << 0);
    }
    EXPECT_EQ(Object("A")->m_rcPosition.left, 100);
    EXPECT_FALSE(Doc().HasInsertPoint());
}

// Ctrl+X cuts, Shift+Insert pastes, and Delete removes the selection; each goes through the
// focused view.
TEST_F(ViewClipboard, KeysCutAndPasteAndDeleteMarksTheProjectModified)
{
    m_view->setFocus();
    m_view->SelectObject(Object("A"));
    QTest::keyClick(m_view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Object("A"), nullptr);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(ClipboardText(), "control=0x00000000 PAGEOBJ \"A\" 0x50000000 0,0,40x40\r\nA*value=a\r\n");

    QTest::keyClick(m_view, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"a at 20,20,40x40"}));

    // The flag is cleared so that Delete's own marking of the project can be seen.
    Doc().SetModifiedFlag(FALSE);
    QTest::keyClick(m_view, Qt::Key_Delete);
    EXPECT_TRUE(m_view->GetSelection().empty());
    EXPECT_EQ(Doc().GetHostinfoTable()->GetCount(), 1u);  // B alone
    EXPECT_TRUE(Doc().IsModified());
}

// Each pasted line reaches the page as its Windows-1252 bytes; a line the page skips (a comment,
// blanks before one, a NUL before anything) is skipped whatever follows.
TEST_F(ViewClipboard, PastedLinesAreSkippedAndConvertedOneByOne)
{
    // The character at index 28, right after the opening quote, is the "%" that named() replaces
    // with an object name.
    const std::string control = "control=0x00000000 PAGEOBJ \"%\" 0x50000000 0,0,40x40\r\n";
    const auto named = [&](const char* name) { return control.substr(0, 28) + name + control.substr(29); };
    // X follows a semicolon and Y follows blanks and a semicolon. The W line starts with a blank
    // and a NUL, and an empty line follows it. Only the C line and its value line, whose UTF-8
    // euro sign should arrive as the single Windows-1252 byte 0x80, reach the page.
    const std::string text = ";" + named("X") + " \t;" + named("Y") + std::string(" \0", 2) + named("W") + "\r\n" +
                             named("C") + "C*value=\xE2\x82\xAC 5\r\n";
    // The length is passed, so fromUtf8 reads past the embedded NUL.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    m_view->GetClipboard().PasteFromClipboard(QPoint(20, 20));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"\x80 5 at 20,20,40x40"}));
    for (const char* skipped : {"X", "Y", "W"})
        EXPECT_EQ(Object(skipped), nullptr) << skipped;
}

// Paste stays enabled for any clipboard text. Text with no known keyword still clears the earlier
// selection of A and creates no object.
TEST_F(ViewClipboard, PastedTextWithoutKeywordLinesCreatesNothing)
{
    m_view->SelectObject(Object("A"));
    QGuiApplication::clipboard()->setText("just some words\r\n\r\nnosuchkeyword=1\r\n");
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    m_view->GetClipboard().PasteFromClipboard(QPoint(60, 70));
    EXPECT_TRUE(m_view->GetSelection().empty());
    EXPECT_EQ(Doc().GetHostinfoTable()->GetCount(), 2u);
}

// ---- dropped files ----

class ViewDrop : public ViewClipboard {
protected:
    void SetUp() override
    {
        ViewClipboard::SetUp();
        // Dropped files come from this folder, not from the project's Temp/Bitmaps.
        std::filesystem::create_directories(m_folder.file("Dropped"));
    }
    // A picture of `side` pixels saved under `name` in a folder outside the project.
    std::string Picture(const std::string& name, int side, const char* format = "PNG") const
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::green);
        const std::string path = m_folder.file("Dropped/" + name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }
    void Drop(const std::string& path, Qt::KeyboardModifiers modifiers, QPoint at = QPoint(60, 70))
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        // Enter and drop are sent one after the other and handled synchronously by the view, like
        // a real drag ending on it.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_view, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_view, &drop);
    }
    bool InBitmaps(const std::string& name) const
    {
        // A picture dropped into the project is expected as a copy in Temp/Bitmaps under its own
        // name.
        return std::filesystem::exists(m_folder.file("Temp/Bitmaps/" + name));
    }
    std::string Background() { return Doc().GetLayerList().GetActiveLayer()->background; }
};

// A plain drop copies the picture into the project and places an object of the picture's size, 8 x
// 8, at the drop point (60, 70).
TEST_F(ViewDrop, PictureBecomesABitmapObjectOrWithShiftTheLayerBackground)
{
    const std::string photo = Picture("Photo.JPG", 8, "JPG");
    Drop(photo, Qt::NoModifier);
    ASSERT_TRUE(InBitmaps("Photo.JPG"));
    HOSTINFO* bitmap = a_FindHostinfo(&Doc(), "Bitmap_1");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(a_GetRectString(bitmap->m_rcPosition), "60,70,8x8");
    EXPECT_FALSE(Doc().HasInsertPoint());

    // With Shift the same picture becomes the active layer's background. The count of 3 (A, B and
    // Bitmap_1) shows that no object is added.
    Drop(photo, Qt::ShiftModifier);
    EXPECT_EQ(Background(), ".\\Temp\\Bitmaps\\Photo.JPG");
    EXPECT_EQ(Doc().GetHostinfoTable()->GetCount(), 3u);
    const QRgb shown = m_view->GetPage().pixel(300, 300);  // the layer's own colour is red
    // JPEG compression changes the green slightly, so ranges are checked, not an exact colour.
    EXPECT_GT(qGreen(shown), 200);
    EXPECT_LT(qRed(shown), 50);
}

TEST_F(ViewDrop, PictureOfANameTheProjectHasUsesTheProjectsFile)
{
    const std::string theirs = Picture("Photo.JPG", 8, "JPG");
    std::filesystem::create_directories(m_folder.file("Temp/Bitmaps"));
    // The project already holds a 16-pixel picture under the dropped file's name.
    std::filesystem::copy_file(Picture("Photo.png", 16), m_folder.file("Temp/Bitmaps/Photo.JPG"));
    const std::string before = m_folder.read("Temp/Bitmaps/Photo.JPG");
    Drop(theirs, Qt::NoModifier);
    EXPECT_EQ(m_folder.read("Temp/Bitmaps/Photo.JPG"), before);
    HOSTINFO* bitmap = a_FindHostinfo(&Doc(), "Bitmap_1");
    ASSERT_NE(bitmap, nullptr);
    // The existing file stays as it was, and the object takes its 16 x 16 size, not the dropped 8
    // x 8.
    EXPECT_EQ(a_GetRectString(bitmap->m_rcPosition), "60,70,16x16");
}

TEST_F(ViewDrop, OtherFilesAndNamesThatCanNotGoIntoALineChangeNothing)
{
    m_folder.write("Dropped/a.PN", doctest::Control("P", "5,5,10x10") + "\r\n");
    struct Case {
        std::string path;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {m_folder.file("Dropped/a.PN"), Qt::NoModifier},
        {m_folder.file("Dropped/a.PN"), Qt::ShiftModifier},
        {Picture("b.jpeg", 4, "JPG"), Qt::NoModifier},
        {Picture("c.tif", 4, "PNG"), Qt::NoModifier},
        {Picture("x\"prog.png", 4), Qt::NoModifier},
        {Picture("line\nbreak.png", 4), Qt::NoModifier},
        {Picture("a,b.png", 4), Qt::ShiftModifier},
    };
    // Each case must leave the object count, the background, the modified flag and Temp/Bitmaps as
    // they were.
    const std::string background = Background();
    for (const Case& c : cases) {
        Drop(c.path, c.modifiers);
        EXPECT_EQ(Doc().GetHostinfoTable()->GetCount(), 2u) << c.path;
        EXPECT_EQ(Background(), background) << c.path;
        EXPECT_FALSE(Doc().IsModified()) << c.path;
        EXPECT_FALSE(InBitmaps(std::filesystem::path(c.path).filename().string())) << c.path;
    }
    // A comma is harmless in a bitmap object's line.
    Drop(m_folder.file("Dropped/a,b.png"), Qt::NoModifier);
    EXPECT_NE(a_FindHostinfo(&Doc(), "Bitmap_1"), nullptr);
}

TEST_F(ViewDrop, ProjectTextWithShiftRunsItsLinesAtTheDropPoint)
{
    m_folder.write("Dropped/part.pn", doctest::Control("P", "5,5,10x10") + "\r\n");
    // The file's lines run offset by the drop point: (5, 5) plus (60, 70) gives (65, 75).
    Drop(m_folder.file("Dropped/part.pn"), Qt::ShiftModifier);
    HOSTINFO* part = a_FindHostinfo(&Doc(), "P");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(a_GetRectString(part->m_rcPosition), "65,75,10x10");
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_FALSE(Doc().HasInsertPoint());
}

// A library control on the page: files dropped on it are dropped on the page at that point.
class ControlDrop : public ViewDrop {
protected:
    void SetUp() override
    {
        ViewDrop::SetUp();
        // The library control needs its module in the project's Controls folder; exactly one
        // library must load.
        std::filesystem::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so",
                                   m_folder.file("Controls/KeloSupportLib.so"));
        ASSERT_EQ(a_LoadLibrarys("Controls"), 1);
        Load("control=0x00000000 IAPPROXIMATION \"Fit1\" 0x50000000 150,50,100x80");
        m_control = a_FindHwnd(&Doc(), "Fit1");
        ASSERT_NE(m_control, nullptr);
    }
    void TearDown() override
    {
        // The control's window goes before its module.
        ViewDrop::TearDown();  // the control's window goes before its module
        a_UnloadLibrarys();
    }
    void DropOnControl(const std::string& path, Qt::KeyboardModifiers modifiers, QPoint at)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_control, &enter);
        // The control must accept the drag before the drop is sent to it.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_control, &drop);
    }
    HWND m_control = nullptr;
};

// The point is in the control's coordinates: (10, 20) plus the control's corner (150, 50) gives
// the page point (160, 70).
TEST_F(ControlDrop, PictureDroppedOnALibraryControlBecomesABitmapObjectAtThatPoint)
{
    DropOnControl(Picture("Photo.png", 8), Qt::NoModifier, QPoint(10, 20));
    HOSTINFO* bitmap = a_FindHostinfo(&Doc(), "Bitmap_1");
    ASSERT_NE(bitmap, nullptr) << testing::PrintToString(m_trace.lines());
    EXPECT_EQ(a_GetRectString(bitmap->m_rcPosition), "160,70,8x8");
    EXPECT_TRUE(InBitmaps("Photo.png"));
}

// What a control hands on (a_DropFiles) is a drop on the page at the point it names.
TEST_F(ViewDrop, FilesHandedOnByAnObjectWindowAreDroppedAtTheirPoint)
{
    m_folder.write("Dropped/part.pn", doctest::Control("P", "5,5,10x10") + "\r\n");
    // Two files are handed on with the point (120, 90) and the flag TRUE. The part file's lines
    // run offset to (125, 95), and the picture becomes the layer background.
    DROPFILESINFO info{{Picture("Photo.png", 8), m_folder.file("Dropped/part.pn")}, {120, 90}, TRUE};
    EXPECT_EQ(SendMessage(m_view, WM_DROPFILES, 0, reinterpret_cast<LPARAM>(&info)), 1);
    HOSTINFO* part = a_FindHostinfo(&Doc(), "P");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(a_GetRectString(part->m_rcPosition), "125,95,10x10");
    EXPECT_EQ(Background(), ".\\Temp\\Bitmaps\\Photo.png");
}

// ---- large pastes ----

class ViewLargePaste : public viewtest::ViewFixture {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ViewFixture::TearDown();
    }
};

TEST_F(ViewLargePaste, EveryLineArrivesWhole)
{
    // 100000 short lines, one line of 10 MiB and a last line with no line end.
    const std::string huge = "A*value=" + std::string(10 * 1024 * 1024, 'v');
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "A*value=" + std::to_string(i) + "\r\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(many + huge + "\r\nlast"));
    view->GetClipboard().PasteFromClipboard(QPoint(20, 20));
    // Every line reaches the root unsplit and untruncated, including the unterminated "last", so
    // there are 100002 in all.
    ASSERT_EQ(root.m_lines.size(), 100002u);
    EXPECT_EQ(root.m_lines[99999], "A*value=99999");
    EXPECT_EQ(root.m_lines[100000], huge);
    EXPECT_EQ(root.m_lines[100001], "last");
}

}  // namespace
