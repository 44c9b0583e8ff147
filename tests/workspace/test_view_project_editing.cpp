// Editing a project's page with the mouse and keys: the rights come from the project's users, the
// changes mark the project modified and survive saving and opening it again.
#include "ProjectViewFixture.h"
#include "WindowFunctions.h"

#include <QTest>

namespace {

class ViewProjectEditing : public ProjectViewTest {
protected:
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(m_view, Qt::LeftButton, {}, from);
        QTest::mouseMove(m_view, from + QPoint(1, 1));
        QTest::mouseMove(m_view, (from + to) / 2);
        QTest::mouseMove(m_view, to);
        QTest::mouseRelease(m_view, Qt::LeftButton, {}, to);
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
