// Editing a project's page with the mouse and keys: the rights come from the project's users, the
// changes mark the project modified and survive saving and opening it again.
#include "ProjectViewFixture.h"
#include "WindowFunctions.h"

#include <QTest>

namespace {

class ViewProjectEditing : public ProjectViewTest {
protected:
    // `atRelease`: the keys held when the button is let go.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers atRelease = {})
    {
        QTest::mousePress(m_view, Qt::LeftButton, {}, from);
        QTest::mouseMove(m_view, from + QPoint(1, 1));
        QTest::mouseMove(m_view, (from + to) / 2);
        QTest::mouseMove(m_view, to);
        QTest::mouseRelease(m_view, Qt::LeftButton, atRelease, to);
    }
    static std::string Place(const char* name, HOSTINFO* root)
    {
        const HOSTINFO* object = a_FindHostinfo(root, name);
        return object ? a_GetRectString(object->m_rcPosition) : "gone";
    }
};

TEST_F(ViewProjectEditing, MovedAndDeletedObjectsAreSavedAndReadBack)
{
    Drag(QPoint(50, 50), QPoint(300, 200));
    ASSERT_EQ(m_view->GetSelection().size(), 2u);
    // The move counts from the first mouse move, one pixel below the press.
    Drag(QPoint(120, 120), QPoint(-200, 120));
    EXPECT_EQ(Place("A", &Doc()), "0,99,40x40");
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_Down);
    EXPECT_EQ(Place("A", &Doc()), "0,100,40x40");
    EXPECT_EQ(Place("B", &Doc()), "100,100,40x40");
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(a_FindHostinfo(&Doc(), "A")->m_bModified);

    Doc().SetModifiedFlag(FALSE);
    QTest::mouseClick(a_FindHostinfo(&Doc(), "A")->m_hWnd, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    m_view->DeleteSelection();
    EXPECT_EQ(Place("B", &Doc()), "gone");
    EXPECT_TRUE(Doc().IsModified());

    const std::string path = m_folder.file("Projects/edited.pn");
    ASSERT_TRUE(Doc().OnSaveDocument(path.c_str()));
    ASSERT_TRUE(Doc().OnOpenDocument(path.c_str()));
    EXPECT_EQ(Place("A", &Doc()), "0,100,40x40");
    EXPECT_EQ(Place("B", &Doc()), "gone");
    EXPECT_TRUE(m_view->GetSelection().empty());
}

TEST_F(ViewProjectEditing, UserWithoutRightsChangesNothing)
{
    ASSERT_TRUE(Doc().GetUserTable().SetCurrentUser("guest"));
    Drag(QPoint(50, 50), QPoint(300, 200));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ControlModifier, QPoint(120, 120));
    EXPECT_TRUE(m_view->GetSelection().empty());
    m_view->SelectObject(a_FindHostinfo(&Doc(), "A"));
    Drag(QPoint(120, 120), QPoint(300, 120));
    EXPECT_EQ(Place("A", &Doc()), "100,100,40x40");
    EXPECT_FALSE(Doc().IsModified());
}

// One object moved onto another control is pushed out of the overlap; with Shift held at the end
// of the move (the button's release or the arrow key) two controls may overlap.
TEST_F(ViewProjectEditing, ShiftAtTheEndOfAMoveLetsControlsOverlap)
{
    struct Case {
        Qt::KeyboardModifiers keys;
        const char* afterDrag;  // A dragged 79 pixels right, 19 into B
        const char* afterKey;   // then one pixel right, from touching B
    };
    const Case cases[] = {
        {Qt::NoModifier, "160,100,40x40", "160,100,40x40"},
        {Qt::ShiftModifier, "179,100,40x40", "161,100,40x40"},
    };
    HOSTINFO* a = a_FindHostinfo(&Doc(), "A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys == Qt::ShiftModifier ? "Shift" : "no key");
        a->m_rcPosition = RECT{100, 100, 140, 140};
        m_view->SelectObjectsInRect(&Doc(), RECT{});
        m_view->SelectObject(a);
        Drag(QPoint(120, 120), QPoint(200, 121), c.keys);
        EXPECT_EQ(Place("A", &Doc()), c.afterDrag);
        a->m_rcPosition = RECT{160, 100, 200, 140};
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_Right, c.keys);
        EXPECT_EQ(Place("A", &Doc()), c.afterKey);
    }
}

// A selected object whose window goes by other means than the view leaves the selection.
TEST_F(ViewProjectEditing, ObjectWhoseWindowIsDestroyedLeavesTheSelection)
{
    HOSTINFO* a = a_FindHostinfo(&Doc(), "A");
    HOSTINFO* b = a_FindHostinfo(&Doc(), "B");
    m_view->SelectObject(a);
    m_view->SelectObject(b);
    DestroyWindow(a->m_hWnd);
    EXPECT_EQ(m_view->GetSelection(), std::vector<HOSTINFO*>{b});
    QTest::keyClick(m_view, Qt::Key_Right);  // moves only what is left
    EXPECT_EQ(Place("B", &Doc()), "201,100,40x40");
}

}  // namespace
