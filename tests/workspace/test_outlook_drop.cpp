// Dragging an entry of the outlook bar onto a page: the page runs the entry's line once, where the
// button was let go.
#include "../document/DocumentTestFixture.h"
#include "COutlookBar.h"
#include "CPNView.h"
#include "CViewScroller.h"

#include <QTest>

namespace {

constexpr const char* LINE = "newbitmap=.\\Bitmaps\\pic.png";
// A textbox entry as the bar's menu files give it: a file of lines run at the cursor.
constexpr const char* TEXTBOX_LINE = "newobject=.\\Dialogs\\Label.pn";
constexpr const char* TEXTBOX_FILE = "textbox=0 0,0,140x24 0 \"Label\" DejaVu Sans,9\r\n";

class OutlookDrop : public doctest::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Load("password=Administrator,,1");
        ASSERT_TRUE(Doc().GetUserTable().SetCurrentUser("Administrator"));
        Load("layer=1,Main,,0x0000ff,,");
        Doc().GetLayerList().SelectLayer(0, false);
        std::filesystem::create_directories(m_folder.file("Bitmaps"));
        QImage picture(7, 3, QImage::Format_RGB32);
        picture.fill(Qt::green);
        ASSERT_TRUE(picture.save(QString::fromStdString(m_folder.file("Bitmaps/pic.png"))));
        m_folder.write("Dialogs/Label.pn", TEXTBOX_FILE);

        m_view = new CPNView(&Doc(), &Doc().GetLayerList());
        m_scroller = std::make_unique<CViewScroller>(m_view);
        m_scroller->setGeometry(0, 0, 400, 300);
        m_scroller->show();
        m_view->OnInitialUpdate();

        m_bar = std::make_unique<COutlookBar>();
        CObjectBarTab& tab = m_bar->GetModel().GetTabs().emplace_back("Bitmaps");
        CObjectBarGroup& group = tab.groups.emplace_back("Pictures");
        group.AddItem(CObjectBarItem("pic", "", LINE));
        group.AddItem(CObjectBarItem("label", "", TEXTBOX_LINE));
        m_bar->GetModel().SetCurrentTab(&tab);
        m_bar->setGeometry(500, 0, 200, 300);
        m_bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_bar.get()));
        m_bar->RecalcLayout();
    }
    void TearDown() override
    {
        m_bar.reset();
        m_scroller.reset();
        DocumentTest::TearDown();
    }

    // Press on the entry (the first unless told), move a little and let go at `global`.
    void Drag(QPoint global, size_t entry = 0)
    {
        const auto& items = m_bar->GetModel().GetCurrentTab()->groups.front().items;
        ASSERT_LT(entry, items.size());
        const RECT& row = std::next(items.begin(), long(entry))->rect;
        const QPoint start(row.left + 5, row.top + 5);
        QTest::mouseMove(m_bar.get(), start);  // the entry is hovered when pressed
        QTest::mousePress(m_bar.get(), Qt::LeftButton, {}, start);
        ASSERT_EQ(QWidget::mouseGrabber(), m_bar.get());
        QTest::mouseMove(m_bar.get(), start + QPoint(3, 3));
        QCursor::setPos(global);
        QTest::mouseRelease(m_bar.get(), Qt::LeftButton, {}, m_bar->mapFromGlobal(global));
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
    std::string Place(const char* name)
    {
        const HOSTINFO* object = a_FindHostinfo(&Doc(), name);
        return object ? a_GetRectString(object->m_rcPosition) : "none";
    }

    CPNView* m_view = nullptr;  // owned by the scroller
    std::unique_ptr<CViewScroller> m_scroller;
    std::unique_ptr<COutlookBar> m_bar;
};

TEST_F(OutlookDrop, EntryDroppedOnThePageMakesOneObjectThere)
{
    Drag(m_view->mapToGlobal(QPoint(120, 80)));
    EXPECT_EQ(m_bar->GetDraggedItem().line, LINE);
    EXPECT_EQ(Place("Bitmap_1"), "120,80,7x3");
    EXPECT_EQ(Place("Bitmap_2"), "none");
}

// The new object is made at the page's corner and then put where it was dropped: the corner shows
// the page again, not a copy of the object.
TEST_F(OutlookDrop, DroppedObjectLeavesNothingAtThePageCorner)
{
    struct Case {
        size_t entry;
        const char* name;
        QRect made;  // where the object is made before it is placed
    };
    for (const Case& c : {Case{0, "Bitmap_1", QRect(0, 0, 7, 3)}, Case{1, "Textbox_1", QRect(0, 0, 140, 24)}}) {
        SCOPED_TRACE(c.name);
        Drag(m_view->mapToGlobal(QPoint(120, 80)), c.entry);
        ASSERT_NE(Place(c.name), "none");
        EXPECT_EQ(Place(c.name).rfind("120,80,", 0), 0u) << Place(c.name);
        const QImage& page = m_view->GetPage();
        const QRgb background = page.pixel(390, 290);
        int stale = 0;
        for (int y = c.made.top(); y <= c.made.bottom(); ++y)
            for (int x = c.made.left(); x <= c.made.right(); ++x)
                stale += page.pixel(x, y) != background;
        EXPECT_EQ(stale, 0) << "pixels of the object left at the corner";
    }
}

TEST_F(OutlookDrop, EntryDroppedOnTheBarItselfMakesNothing)
{
    Drag(m_bar->mapToGlobal(QPoint(100, 200)));
    EXPECT_EQ(Place("Bitmap_1"), "none");
    EXPECT_EQ(m_bar->GetModel().GetCurrentTab()->groups.front().items.size(), 2u);
}

// The hover follows the pointer through a drag: let go on the page, nothing of the bar stays
// hovered; let go on the other entry, that one is.
TEST_F(OutlookDrop, TheHoverIsWhereTheDragLeftThePointer)
{
    const CObjectBarGroup& group = m_bar->GetModel().GetCurrentTab()->groups.front();
    Drag(m_view->mapToGlobal(QPoint(120, 80)));
    EXPECT_EQ(m_bar->GetHoverItem(), nullptr);
    EXPECT_EQ(m_bar->GetHoverGroup(), nullptr);

    const RECT& other = group.items.back().rect;
    Drag(m_bar->mapToGlobal(QPoint(other.left + 5, other.top + 5)));
    EXPECT_EQ(m_bar->GetHoverItem(), &group.items.back());
}

} // namespace
