// The rows "bitmap", "textbox" and "newbitmap": objects made from each value form, their names,
// layers and places while a file is read and at the cursor, values that make nothing, and the
// document that ends its drawn objects when it is emptied.
#include "CBitmapObject.h"
#include "CDocumentView.h"
#include "CTextboxObject.h"
#include "DocumentTestFixture.h"

#include <QImage>

using namespace doctest;

namespace {

class DrawnObjectRows : public DocumentTest {
protected:
    void WritePicture(const std::string& name, int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        ASSERT_TRUE(picture.save(QString::fromStdString(m_folder.file(name)), "PNG"));
    }
    CBitmapObject* Bitmap(const char* name) { return dynamic_cast<CBitmapObject*>(a_FindHostinfo(&Doc(), name)); }
    CTextboxObject* Textbox(const char* name)
    {
        return dynamic_cast<CTextboxObject*>(a_FindHostinfo(&Doc(), name));
    }
    size_t ObjectCount()
    {
        size_t count = 0;
        for (auto* entry = Doc().GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
            ++count;
        return count;
    }
    // Lines as a project file gives them.
    void Read(const std::string& line)
    {
        Doc().SetLoadCode(1);
        Load(line);
        Doc().SetLoadCode(0);
    }
};

// A taken name gives way to the first free numbered one, and the lines that name what was asked
// for reach the new object.
TEST_F(DrawnObjectRows, ASavedBitmapWhoseNameIsTakenTakesTheFirstFreeNumberedName)
{
    WritePicture("pic.png", 7, 3);
    Read("bitmap=10,20,30x40,Logo");
    for (const char* taken : {"Bitmap_1", "Bitmap_3", "Bitmap_01", "Bitmap_x2"})
        Read(std::string("bitmap=0,0,1x1,") + taken);
    Read("bitmap=1,1,1x1,Logo");
    Read("bitmap=50,60,30x40,Logo");
    Read("Logo*bitmap=pic.png");
    Read("Logo*layer=1");

    CBitmapObject* first = Bitmap("Logo");
    CBitmapObject* renamed = Bitmap("Bitmap_4");
    ASSERT_TRUE(first && renamed && Bitmap("Bitmap_2"));
    EXPECT_TRUE(first->GetBitmapName().empty());
    EXPECT_EQ(renamed->GetBitmapName(), "pic.png");
    EXPECT_EQ(renamed->m_dwLayers, 0b10u);
    EXPECT_EQ(renamed->m_wType, 1);
    EXPECT_EQ(renamed->m_pParent, &Doc());
    EXPECT_EQ(renamed->GetOwnerView(), nullptr);
    // Read from a file: where the line puts it, as large as its picture.
    EXPECT_EQ(a_GetRectString(renamed->m_rcPosition), "50,60,7x3");
    EXPECT_FALSE(renamed->m_bModified);
}

// The number of an object that left is free again, for the next object of its kind.
TEST_F(DrawnObjectRows, ANumberFreedByAnObjectThatLeftIsGivenAgain)
{
    for (int i = 0; i < 3; ++i)
        Read("textbox=0 1,1,1x1 0 \"Box\" DejaVu Sans,9");
    ASSERT_TRUE(Textbox("Textbox_3"));
    Textbox("Textbox_2")->Delete();
    Read("textbox=0 1,1,1x1 0 \"Again\" DejaVu Sans,9");
    Read("textbox=0 1,1,1x1 0 \"Next\" DejaVu Sans,9");
    ASSERT_TRUE(Textbox("Textbox_2") && Textbox("Textbox_4"));
    EXPECT_EQ(Textbox("Textbox_2")->GetCaption(), "Again");
    EXPECT_EQ(Textbox("Textbox_4")->GetCaption(), "Next");
}

TEST_F(DrawnObjectRows, PictureFormsGiveLayersPictureAndLink)
{
    WritePicture("pic.png", 7, 3);
    Read("bitmap=1,5,5,1x1,pic.png");
    Read("bitmap=0,2 8,9,1x1,pic.png\"notes.txt");

    CBitmapObject* single = Bitmap("Bitmap_1");
    CBitmapObject* listed = Bitmap("Bitmap_2");
    ASSERT_TRUE(single && listed);
    EXPECT_EQ(single->m_dwLayers, 0b10u);  // layer number 1 counts from 0: the second layer
    EXPECT_EQ(a_GetRectString(single->m_rcPosition), "5,5,7x3");
    EXPECT_TRUE(single->GetLink().empty());
    EXPECT_EQ(listed->m_dwLayers, 0b101u);
    EXPECT_EQ(a_GetRectString(listed->m_rcPosition), "8,9,7x3");
    EXPECT_EQ(listed->GetLink(), "notes.txt");
    EXPECT_EQ(listed->GetBitmapName(), "pic.png");
}

TEST_F(DrawnObjectRows, TextboxFormsGiveCaptionFontColourAndLink)
{
    Read("textbox=0,3 10,20,1x1 ff00 \"Hall A\\nStage\" DejaVu Sans,12,bold\"manual.pdf");
    Read("textbox=2 4,5,1x1 0xff \"Zones\" DejaVu Sans,9");
    Read("textbox=30,40,50x60,Title");

    CTextboxObject* listed = Textbox("Textbox_1");
    CTextboxObject* single = Textbox("Textbox_2");
    CTextboxObject* named = Textbox("Title");
    ASSERT_TRUE(listed && single && named);
    EXPECT_EQ(listed->GetCaption(), "Hall A\nStage");
    EXPECT_EQ(listed->GetFontText(), "DejaVu Sans,12,bold");
    EXPECT_EQ(listed->GetTextColor(), 0xff00u);
    EXPECT_EQ(listed->GetBackgroundColor(), CTextboxObject::NO_COLOR);
    EXPECT_EQ(listed->GetLink(), "manual.pdf");
    EXPECT_EQ(listed->m_dwLayers, 0b1001u);
    // As large as the two wrapped lines of its caption, where the line put it.
    const RECT needed = listed->CalcSize();
    EXPECT_GT(needed.bottom, 20);
    EXPECT_EQ(a_GetRectString(listed->m_rcPosition), a_GetRectString(RECT{10, 20, 10 + needed.right, 20 + needed.bottom}));
    EXPECT_EQ(single->m_dwLayers, 0b100u);
    EXPECT_EQ(single->GetCaption(), "Zones");
    EXPECT_EQ(a_GetRectString(named->m_rcPosition), "30,40,50x60");
    EXPECT_EQ(named->m_wType, 0);
}

// Nothing half made: the value is refused with a trace line, and the table stays as it was.
TEST_F(DrawnObjectRows, ValuesThatMakeNoObjectLeaveNothing)
{
    m_folder.write("broken.png", "not a picture");
    const struct {
        const char* line;
        const char* trace;
    } cases[] = {
        {"bitmap=10,20,30x40", "bitmap: no object made, fields missing in 10,20,30x40"},
        {"bitmap=0 5,5,1x1,missing.png", "bitmap: no object made, bitmap=missing.png refused"},
        {"bitmap=1,5,5,1x1,broken.png", "bitmap: no object made, bitmap=broken.png refused"},
        {"textbox=0 1,2,3x4 ff \"\" DejaVu Sans,9", "textbox: no object made, fields missing"},
        {"textbox=0 1,2,3x4 ff \"Caption\"", "textbox: no object made, fields missing"},
        {"newbitmap=missing.png", "no object made, bitmap=missing.png refused"},
        {"newbitmap=pic.png\"run.sh", "newbitmap: no picture made"},
    };
    const size_t before = ObjectCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        m_trace.clear();
        Read(c.line);
        EXPECT_EQ(ObjectCount(), before);
        EXPECT_TRUE(m_trace.contains(c.trace));
    }
    EXPECT_EQ(Bitmap("Bitmap_1"), nullptr);
    EXPECT_EQ(Textbox("Textbox_1"), nullptr);
}

// Pasted or dropped: at the insert point on the scrolled page, on the active layer, shown at once.
TEST_F(DrawnObjectRows, NewBitmapGoesToTheCursorOnTheActiveLayer)
{
    WritePicture("pic.png", 7, 3);
    RecordingView view;
    view.scroll = QPoint(100, 200);
    view.cursor = QPoint(30, 40);
    Doc().SetView(&view);
    Doc().SetActiveLayer(2);
    Load("newbitmap=pic.png");

    CBitmapObject* made = Bitmap("Bitmap_1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwnerView(), &view);
    EXPECT_EQ(a_GetRectString(made->m_rcPosition), "130,240,7x3");
    EXPECT_TRUE(getonebit(&made->m_dwLayers, 2));
    EXPECT_FALSE(Doc().HasInsertPoint());
    ASSERT_EQ(view.updated.size(), 1u);
    EXPECT_EQ(view.updated[0], made);
    ASSERT_FALSE(view.rebuilt.empty());
    EXPECT_EQ(a_GetRectString(view.rebuilt.back()), a_GetRectString(made->m_rcPosition));
    EXPECT_EQ(view.selected, std::vector<HOSTINFO*>{made});
    Doc().SetView(nullptr);
}

// Objects read from a project are not selected; reading and emptying clear the selection, and an
// object that leaves the table leaves the selection, however it goes.
TEST_F(DrawnObjectRows, SelectionFollowsReadingDeletingAndEmptying)
{
    WritePicture("pic.png", 7, 3);
    RecordingView view;
    Doc().SetView(&view);
    Read("bitmap=0 0,0,1x1,pic.png");
    EXPECT_TRUE(view.selected.empty());
    Load("newbitmap=pic.png");
    Load("newbitmap=pic.png");
    ASSERT_EQ(view.selected.size(), 2u);
    CBitmapObject* first = Bitmap("Bitmap_2");
    ASSERT_EQ(view.selected[0], first);
    first->Delete();
    EXPECT_EQ(view.selected, std::vector<HOSTINFO*>{Bitmap("Bitmap_3")});

    m_folder.write("Temp/other.pn", "");
    const int clearsBefore = view.selectionClears;
    Doc().LoadTextFile("Temp\\other.pn");
    EXPECT_EQ(view.selectionClears, clearsBefore + 1);
    Doc().DeleteContents();
    EXPECT_EQ(view.selectionClears, clearsBefore + 2);
    Doc().SetView(nullptr);
}

// An emptied document lets go of its drawn objects and their pictures: a picture file that
// changed meanwhile is read anew.
TEST_F(DrawnObjectRows, EmptyingTheDocumentEndsItsDrawnObjects)
{
    WritePicture("pic.png", 7, 3);
    Read("bitmap=0 0,0,1x1,pic.png");
    Read("textbox=0 0,0,1x1 0 \"Hi\" DejaVu Sans,9");
    ASSERT_NE(Bitmap("Bitmap_1"), nullptr);
    Doc().DeleteContents();
    EXPECT_EQ(Bitmap("Bitmap_1"), nullptr);
    EXPECT_EQ(Textbox("Textbox_1"), nullptr);

    WritePicture("pic.png", 9, 4);
    Read("bitmap=0 0,0,1x1,pic.png");
    ASSERT_NE(Bitmap("Bitmap_1"), nullptr);
    EXPECT_EQ(a_GetRectString(Bitmap("Bitmap_1")->m_rcPosition), "0,0,9x4");
}

}  // namespace
