// Selecting and moving objects on the view with real mouse and key events.
#include "CBrowserInputScope.h"
#include "ViewFixture.h"
#include "WindowFunctions.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QSpontaneKeyEvent>

#include <string>
#include <vector>

using namespace viewtest;

namespace {

// A control with a child window of its own that records the lines it is given.
class LineControl : public TestControl {
public:
    LineControl(HOSTINFO* root, QWidget* parent, const char* name, RECT rect)
        : TestControl(root, parent, name, rect, 0, GREEN), m_inner(new QWidget(this))
    {
        // The inner window sits 5 pixels inside the control. For the target at 200,20 it covers
        // 205 to 225 and 25 to 45 in the view, so a release at 210,30 lands on it.
        m_inner->setGeometry(5, 5, 20, 20);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Lines are recorded and answered with 1; every other message goes on to TestControl.
        if (message == WM_APP_LINE) {
            lines.emplace_back(reinterpret_cast<const char*>(lParam));
            return 1;
        }
        return TestControl::WindowProc(message, wParam, lParam);
    }
    QWidget* m_inner;
    std::vector<std::string> lines;
};

class ViewSelection : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // frame.Last() reads the status texts the view reports through the root's frame.
        root.SetFrame(&frame);
        // setFocus and hasFocus act on the focus of the active window, so the scroller is made
        // active and awaited before any test runs.
        scroller->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(scroller.get()));
    }
    void TearDown() override
    {
        // The root is detached from the frame before the fixture tears down.
        root.SetFrame(nullptr);
        ViewFixture::TearDown();
    }

    std::vector<HOSTINFO*> Selection() const { return view->GetSelection(); }
    static QPoint Centre(const HOSTINFO& object)
    {
        const RECT& r = object.m_rcPosition;
        // Integer midpoint: a rectangle from 100 to 140 gives 120.
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static QPoint TopLeft(const HOSTINFO& object)
    {
        return QPoint(object.m_rcPosition.left, object.m_rcPosition.top);
    }
    // A press, moves in steps and a release on the view (its own coordinates).
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(view, Qt::LeftButton, modifiers, from);
        // The band or the move starts at the first move, as close to the press as the mouse gives.
        QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, modifiers, from + QPoint(1, 1));
        // Four steps of (to - from) / 4, the last one exactly `to`, so division's remainder is not
        // lost. From 80,80 to 280,200 the step is 50,30 and the moves go to 130,110, 180,140,
        // 230,170 and 280,200.
        const QPoint step = (to - from) / 4;
        for (int i = 1; i <= 4; ++i)
            QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, modifiers, i == 4 ? to : from + step * i);
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, to);
    }

    // One wheel step over the view as the window system delivers it.
    void Wheel(int delta)
    {
        const QPointF at(10, 10);
        // The event is built by hand and marked spontaneous, as the window system's own are; 120
        // is one wheel notch.
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(view, &wheel);
    }

    StatusFrame frame;
};

TEST_F(ViewSelection, PlainClickSelectsNothingAndCtrlClickToggles)
{
    TestDrawable& drawn = AddDrawable("Bitmap1", RECT{100, 100, 140, 140}, 0, YELLOW);
    TestControl& control = AddControl("Ctl1", RECT{200, 100, 240, 140}, 0, GREEN);
    view->OnInitialUpdate();

    // The drawable has no window of its own, so its click goes to the view at its centre. The
    // control takes its click in its own coordinates.
    QTest::mouseClick(view, Qt::LeftButton, {}, Centre(drawn));
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Selection().empty());

    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, Centre(drawn));
    QTest::mouseClick(&control, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    // The selection keeps the order of the Ctrl clicks, and the selected control's edit mark is 1.
    EXPECT_EQ(Selection(), (std::vector<HOSTINFO*>{&drawn, &control.m_object}));
    EXPECT_EQ(control.m_object.m_nEditMark, 1);

    // A marked control hands even a plain click to the view; Ctrl toggles it off.
    QTest::mouseClick(&control, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(Selection(), std::vector<HOSTINFO*>{&drawn});
    EXPECT_EQ(control.m_object.m_nEditMark, 0);

    // A click on an empty place clears the selection and takes the focus.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(350, 20));
    EXPECT_TRUE(Selection().empty());
    EXPECT_TRUE(view->hasFocus());
}

// A browser operates the controls and never edits the page: its Ctrl click stays with the control.
TEST_F(ViewSelection, BrowsersCtrlClickOnAControlSelectsNothing)
{
    TestControl& control = AddControl("Ctl1", RECT{200, 100, 240, 140}, 0, GREEN);
    view->OnInitialUpdate();
    {
        // The scope lasts only for the braces; the Ctrl click inside it must leave both the
        // selection and the edit mark untouched.
        const CBrowserInputScope browser([](int) { return false; }, [] { return 0; });
        QTest::mouseClick(&control, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    }
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(control.m_object.m_nEditMark, 0);
}

TEST_F(ViewSelection, RubberBandDragKeysAndDeleteEditThePage)
{
    TestControl& left = AddControl("Ctl1", RECT{100, 100, 140, 140}, 0, GREEN);
    TestControl& right = AddControl("Ctl2", RECT{200, 120, 260, 160}, 0, BLUE);
    TestDrawable& outside = AddDrawable("Bitmap1", RECT{300, 250, 340, 290}, 0, YELLOW);
    view->OnInitialUpdate();

    // The band from 80,80 to 280,200 encloses both controls, but not the drawable at 300,250; the
    // status then reads "Ready".
    Drag(QPoint(80, 80), QPoint(280, 200));
    EXPECT_EQ(Selection(), (std::vector<HOSTINFO*>{&left.m_object, &right.m_object}));
    EXPECT_EQ(frame.Last(), "Ready");

    // Dragged far to the left and up: the group stops at the page's edges, sizes kept.
    Drag(Centre(left.m_object), Centre(left.m_object) - QPoint(500, 500));
    // Left stops at 0,0, a shift of -100,-100. Right keeps its offset: 200,120 becomes 100,20 and
    // its right edge 160, and its widget follows. Afterwards no move frames, no move and no mouse
    // grab remain.
    EXPECT_EQ(TopLeft(left.m_object), QPoint(0, 0));
    EXPECT_EQ(TopLeft(right.m_object), QPoint(100, 20));
    EXPECT_EQ(right.pos(), QPoint(100, 20));
    EXPECT_EQ(right.m_object.m_rcPosition.right, 160);
    EXPECT_TRUE(view->GetMoveFrames().empty());
    EXPECT_FALSE(view->IsMoving());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Arrow keys: no move past the top; with grid 8 Page Down moves 80.
    view->setFocus();
    // Up at the top edge does nothing; Right without a grid moves by 1.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(TopLeft(left.m_object), QPoint(0, 0));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(TopLeft(left.m_object), QPoint(1, 0));
    // With grid 8, Page Down moves left from 1,0 to 1,80, which lands on 0,80. Right goes from
    // 101,20 to 101,100, which lands on 104,104.
    view->SetGrid(8);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(TopLeft(left.m_object), QPoint(0, 80));
    EXPECT_EQ(TopLeft(right.m_object), QPoint(104, 104));  // snapped to the grid
    EXPECT_TRUE(left.m_object.m_bModified);

    // Only the drawable is left selected, so only it is deleted.
    view->SelectObject(&outside);
    view->DeselectObject(&left.m_object);
    view->DeselectObject(&right.m_object);
    view->DeleteSelection();
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ViewSelection, WheelMovesTheSelectionElseScrolls)
{
    TestControl& control = AddControl("Ctl1", RECT{100, 100, 140, 140}, 0, GREEN);
    view->OnInitialUpdate();
    view->setFocus();
    view->SelectObject(&control.m_object);
    // One notch up moves the selected control up by one pixel, and one notch down moves it back;
    // the view does not scroll.
    Wheel(120);
    EXPECT_EQ(TopLeft(control.m_object), QPoint(100, 99));
    Wheel(-120);
    EXPECT_EQ(TopLeft(control.m_object), QPoint(100, 100));
    EXPECT_EQ(view->GetScrollPosition(), QPoint(0, 0));

    // An empty rectangle selects nothing and so clears the selection; with nothing selected the
    // wheel scrolls the view down instead.
    view->SelectObjectsInRect(&root, RECT{});
    ASSERT_TRUE(view->hasFocus());
    Wheel(-120);
    EXPECT_EQ(TopLeft(control.m_object), QPoint(100, 100));
    EXPECT_GT(view->GetScrollPosition().y(), 0);
}

TEST_F(ViewSelection, ConnectionDragHandsTheSelectedNamesToTheTarget)
{
    TestControl& source = AddControl("Src1", RECT{20, 20, 60, 60}, 0, GREEN);
    TestControl& second = AddControl("Src2", RECT{20, 80, 60, 120}, 0, GREEN);
    controls.push_back(std::make_unique<LineControl>(&root, view, "Target", RECT{200, 20, 260, 80}));
    auto& target = static_cast<LineControl&>(*controls.back());
    view->OnInitialUpdate();
    view->SelectObject(&source.m_object);
    view->SelectObject(&second.m_object);

    // A Shift press on a selected control followed by a move hands the mouse grab to the view.
    QTest::mousePress(&source, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    QTest::mouseEvent(QTest::MouseMove, &source, Qt::NoButton, Qt::ShiftModifier, QPoint(8, 8));
    ASSERT_EQ(QWidget::mouseGrabber(), view);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(210, 30));  // over the inner window
    // The target gets one line with the selected names in selection order, joined by commas, and
    // the grab ends.
    EXPECT_EQ(target.lines, std::vector<std::string>{"*connection=Src1,Src2"});
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Letting go of Shift abandons the drag: nothing is sent.
    QTest::mousePress(&source, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    QTest::mouseEvent(QTest::MouseMove, &source, Qt::NoButton, Qt::ShiftModifier, QPoint(8, 8));
    // Letting go of Shift mid-drag drops the grab, so the later release sends nothing and the line
    // count stays 1.
    QTest::keyRelease(view, Qt::Key_Shift);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(210, 30));
    EXPECT_EQ(target.lines.size(), 1u);
}

TEST_F(ViewSelection, UserWithoutRightsSeesThePositionAndChangesNothing)
{
    TestDrawable& drawn = AddDrawable("Bitmap1", RECT{100, 100, 140, 140}, 0, YELLOW);
    view->OnInitialUpdate();
    // With the administrator check false the status still shows the cursor position: "(1)" over
    // the drawable, "(0)" at 5,6.
    view->SetAdministratorCheck([] { return false; });
    view->SelectObject(&drawn);

    QTest::mouseMove(view, QPoint(110, 120));
    EXPECT_EQ(frame.Last(), "110,120 (1)");
    // Neither the move drag nor the band drag may change the position or the selection.
    Drag(QPoint(120, 120), QPoint(200, 200));
    Drag(QPoint(10, 10), QPoint(300, 300));
    EXPECT_EQ(TopLeft(drawn), QPoint(100, 100));
    EXPECT_EQ(Selection(), std::vector<HOSTINFO*>{&drawn});
    QTest::mouseMove(view, QPoint(5, 6));
    EXPECT_EQ(frame.Last(), "5,6 (0)");
}

TEST_F(ViewSelection, LostCaptureCancelsTheMove)
{
    TestDrawable& drawn = AddDrawable("Bitmap1", RECT{100, 100, 140, 140}, 0, YELLOW);
    view->OnInitialUpdate();
    view->SelectObject(&drawn);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(120, 120));
    QTest::mouseMove(view, QPoint(121, 121));
    QTest::mouseMove(view, QPoint(170, 170));
    ASSERT_TRUE(view->IsMoving());
    EXPECT_FALSE(view->GetMoveFrames().empty());
    QWidget other;
    other.show();
    // Another widget takes and releases the mouse during the move; the next mouse move must find
    // the move cancelled, so the release leaves the drawable at 100,100.
    other.grabMouse();
    other.releaseMouse();
    QTest::mouseMove(view, QPoint(180, 180));
    EXPECT_FALSE(view->IsMoving());
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(180, 180));
    EXPECT_EQ(TopLeft(drawn), QPoint(100, 100));
}

// Keys that act on the object under the mouse cursor: Ctrl shows its rectangle, Ctrl+Alt+P opens
// its property dialog once.
TEST_F(ViewSelection, KeysActOnTheObjectUnderTheCursor)
{
    TestDrawable& drawn = AddDrawable("Bitmap1", RECT{100, 100, 140, 150}, 0, YELLOW);
    view->OnInitialUpdate();
    // These keys act at the cursor's position rather than an event's, so the cursor is placed over
    // the drawable first.
    QCursor::setPos(view->mapToGlobal(QPoint(120, 120)));
    QTest::keyPress(view, Qt::Key_Control);
    // Holding Ctrl shows the rectangle as left,top-right,bottom; releasing it brings back "Ready".
    EXPECT_EQ(frame.Last(), "100,100-140,150");
    QTest::keyRelease(view, Qt::Key_Control);
    EXPECT_EQ(frame.Last(), "Ready");

    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    const HWND dialog = drawn.m_hPropertyWnd;
    ASSERT_NE(dialog, nullptr);
    // A second Ctrl+Alt+P keeps the same property window; it is destroyed at the end of the test.
    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(drawn.m_hPropertyWnd, dialog);
    DestroyWindow(dialog);
}

TEST_F(ViewSelection, HotKeysToggleFullScreenAndTheCursor)
{
    view->OnInitialUpdate();
    // Ctrl+Shift+F sets both full screen and the hidden cursor to 2 and a second press sets both
    // back to 0. Ctrl+Shift+C toggles only the cursor.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->GetFullScreen(), 2);
    EXPECT_EQ(view->GetHideCursor(), 2);
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->GetFullScreen(), 0);
    EXPECT_EQ(view->GetHideCursor(), 0);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->GetHideCursor(), 2);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->GetHideCursor(), 0);

    int shown = 0;
    view->SetLayerAdministrationHook([&](CPNView&) { ++shown; });
    // Ctrl+Alt+L calls the layer administration hook exactly once.
    QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(shown, 1);
}

} // namespace
