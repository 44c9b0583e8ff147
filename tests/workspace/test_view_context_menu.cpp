// The view's context menus through the real view: a right press with a scripted menu choice, on a
// project's page and with objects that record the protocol messages they get.
#include "CViewContextMenu.h"
#include "ProjectViewFixture.h"
#include "ViewFixture.h"

#include "CommandIds.h"
#include "WindowFunctions.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

using namespace contextmenu;

namespace {

// Stands in for the tracked menu: records what was shown and answers the scripted command.
struct ScriptedMenu {
    // Drives the view's right-button handling through the real widget, with the shown menu
    // replaced by a seam that records its entries and returns a preset command. One fixture works
    // on a project page with objects A and B and checks deletion, the clipboard, alignment in a
    // scrolled view, stacking order in the saved file, user rights and the Ctrl shortcut. A second
    // fixture puts one recording control on a bare view to see which protocol messages the object
    // gets before and after the menu. Each test sets choice before it presses, since the seam
    // returns whatever choice holds at that moment.
    void Install(CPNView& view)
    {
        // The seam gets the built menu in place of showing it and returns choice as the picked
        // command; 0 counts as dismissed.
        view.GetContextMenu().SetMenuSeam([this](QMenu& menu, QPoint) {
            ++shown;
            shownMenu = &menu;
            // The lists are cleared at each show, so they describe only the latest menu.
            texts.clear();
            grayed.clear();
            for (const QAction* action : menu.actions()) {
                // Separators are skipped, so texts holds only the entries, in menu order.
                if (action->isSeparator())
                    continue;
                texts.push_back(action->text().toStdString());
                if (!action->isEnabled())
                    grayed.push_back(CViewContextMenu::CommandOf(action));
            }
            return choice;
        });
    }
    UINT choice = 0;
    // Counts the menus offered; a press that opens no menu leaves the count as it was.
    int shown = 0;
    const QMenu* shownMenu = nullptr;
    std::vector<std::string> texts;
    std::vector<UINT> grayed;
};

// ---- on a project's page ----

class ViewContextMenu : public ProjectViewTest {
protected:
    void SetUp() override
    {
        ProjectViewTest::SetUp();
        // m_view exists only after the base SetUp, so the seam is installed after it.
        menu.Install(*m_view);
    }
    HOSTINFO* Object(const char* name) { return a_FindHostinfo(&Doc(), name); }
    void RightPress(QPoint logical, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(m_view, Qt::RightButton, modifiers, logical);
        // Deferred deletions are flushed so that objects removed by the chosen command are gone
        // before the test looks them up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The order of the objects in the saved project's main file: "A,B" or "B,A".
    std::string SavedOrder()
    {
        const std::string path = m_folder.file("Projects/order.pn");
        // After saving, the order is read from the main file in the temporary folder, not from the
        // path passed to the save.
        if (!Doc().OnSaveDocument(path.c_str()))
            return "not saved";
        QFile file(QString::fromStdString(a_MakeFullTempPathName(CPNDoc::MAIN_FILE)));
        if (!file.open(QIODevice::ReadOnly))
            return "not read";
        const QByteArray text = file.readAll();
        // Compares where each object's PAGEOBJ entry first appears; a negative index means the
        // entry is missing.
        const qsizetype a = text.indexOf("PAGEOBJ \"A\""), b = text.indexOf("PAGEOBJ \"B\"");
        return a < 0 || b < 0 ? "missing" : a < b ? "A,B" : "B,A";
    }

    static constexpr QPoint AT_A{120, 120};
    static constexpr QPoint EMPTY{20, 20};
    ScriptedMenu menu;
};

TEST_F(ViewContextMenu, RightClickOnAnUnselectedObjectDeletesItAlone)
{
    // B is selected but the press lands on A, so the command acts on A alone and the earlier
    // selection ends up empty.
    m_view->SelectObject(Object("B"));
    menu.choice = ID_EDIT_CLEAR;
    RightPress(AT_A);
    EXPECT_EQ(menu.shown, 1);
    EXPECT_EQ(Object("A"), nullptr);
    EXPECT_NE(Object("B"), nullptr);
    EXPECT_TRUE(m_view->GetSelection().empty());
    EXPECT_TRUE(Doc().IsModified());
}

// A control that takes the press itself posts the right button on to the view, whose menu follows.
TEST_F(ViewContextMenu, RightButtonHandedOnByAControlOpensTheObjectMenu)
{
    // x goes in the low 16 bits and y in the high 16 bits, as for a mouse message. With 120,120
    // this gives 0x00780078.
    const LPARAM point = LPARAM(uint16_t(AT_A.x())) | LPARAM(uint16_t(AT_A.y())) << 16;  // unscrolled
    // Sending the message directly stands for a control handing the press on; the object menu must
    // still open, with Modify Properties first.
    SendMessage(m_view, WM_RBUTTONDOWN, MK_RBUTTON, point);
    EXPECT_EQ(menu.shown, 1);
    ASSERT_FALSE(menu.texts.empty());
    EXPECT_EQ(menu.texts.front(), "Modify Properties");
}

TEST_F(ViewContextMenu, CopyAndCutAfterARightClickOnAnUnselectedObjectDoNothing)
{
    for (UINT command : {ID_EDIT_COPY, ID_EDIT_CUT}) {
        SCOPED_TRACE(command);
        // The clipboard is primed with a marker, so any copy or cut would show up as a changed
        // text.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        m_view->SelectObject(Object("B"));
        menu.choice = command;
        RightPress(AT_A);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_NE(Object("A"), nullptr);
        EXPECT_NE(Object("B"), nullptr);
        EXPECT_FALSE(Doc().IsModified());
    }
}

TEST_F(ViewContextMenu, AlignInAScrolledViewPutsWindowsOnTheMovedRectangles)
{
    // With the view scrolled, logical and client places differ, so the window position checks the
    // conversion between them.
    m_view->ScrollToPosition(QPoint(50, 60));
    ASSERT_EQ(m_view->GetScrollPosition(), QPoint(50, 60));
    m_view->SelectObject(Object("A"));
    m_view->SelectObject(Object("B"));
    menu.choice = ID_ALIGN_RIGHT;
    RightPress(AT_A);  // on a selected object: the selection stays
    ASSERT_EQ(menu.shown, 1);
    // The moved rectangle is checked twice: once as the object's logical position and once as its
    // child window's rectangle.
    EXPECT_EQ(a_GetRectString(Object("A")->m_rcPosition), "200,100,40x40");
    RECT window{};
    ASSERT_TRUE(a_GetChildRect(Object("A")->m_hWnd, &window));
    EXPECT_EQ(a_GetRectString(window), "200,100,40x40");
    // The logical place 200,100 minus the scroll 50,60 gives 150,40 in the viewport.
    EXPECT_EQ(Object("A")->m_hWnd->mapTo(m_scroller->viewport(), QPoint(0, 0)), QPoint(150, 40));
    EXPECT_TRUE(Object("A")->m_bModified);  // the save prompt sees it
    EXPECT_FALSE(Object("B")->m_bModified);  // already on the target
}

TEST_F(ViewContextMenu, MovingInTheOrderChangesTheSavedOrder)
{
    // The file starts as A then B. Foreground moves A after B, and Background moves it back before
    // B.
    ASSERT_EQ(SavedOrder(), "A,B");
    menu.choice = ID_MOVE_TO_FOREGROUND;
    RightPress(AT_A);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(SavedOrder(), "B,A");

    menu.choice = ID_MOVE_TO_BACKGROUND;
    RightPress(AT_A);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(SavedOrder(), "A,B");
}

TEST_F(ViewContextMenu, EmptyPlaceClearsTheSelectionAndGraysItsCommands)
{
    m_view->SelectObject(Object("A"));
    // A press on empty space drops the selection. The commands that need objects are then grayed,
    // and so is Delete Layer.
    RightPress(EMPTY);
    EXPECT_TRUE(m_view->GetSelection().empty());
    ASSERT_EQ(menu.shown, 1);
    EXPECT_EQ(menu.texts.front(), "Add Device ...");
    EXPECT_EQ(menu.grayed, (std::vector<UINT>{ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_CLEAR, ID_DELETE_LAYER}));

    // With Ctrl on empty space nothing opens, so the count stays at one.
    RightPress(EMPTY, Qt::ControlModifier);  // nothing at all
    EXPECT_EQ(menu.shown, 1);
}

TEST_F(ViewContextMenu, UserGetsOnlyTheUserMenuOnAnEmptyPlace)
{
    // With the guest user current, a press on an object opens no menu, and a press on empty space
    // offers only Logout.
    ASSERT_TRUE(Doc().GetUserTable().SetCurrentUser("guest"));
    RightPress(AT_A);
    EXPECT_EQ(menu.shown, 0);
    RightPress(EMPTY);
    EXPECT_EQ(menu.shown, 1);
    EXPECT_EQ(menu.texts, std::vector<std::string>{"Logout"});
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(ViewContextMenu, CtrlRightClickOpensAPropertyDialogOnceWithoutAMenu)
{
    HOSTINFO* a = Object("A");
    // A's dialog is opened first and moved to 5,5, so that a second, new dialog could be told
    // apart from it.
    HWND open = a_PropertyDlg(0, &Doc(), a);
    ASSERT_NE(open, nullptr);
    open->move(5, 5);
    RightPress(AT_A, Qt::ControlModifier);
    EXPECT_EQ(a->m_hPropertyWnd, open);
    EXPECT_FALSE(open->isVisible());
    EXPECT_EQ(open->pos(), QPoint(5, 5));

    HOSTINFO* b = Object("B");
    // 220,120 lies on B, which has no dialog yet, so a new one is made and shown without any menu.
    RightPress(QPoint(220, 120), Qt::ControlModifier);
    ASSERT_TRUE(a_IsWindow(b->m_hPropertyWnd));
    EXPECT_TRUE(b->m_hPropertyWnd->isVisible());
    EXPECT_EQ(menu.shown, 0);
    EXPECT_FALSE(Doc().IsModified());
    // Both dialogs are destroyed here.
    DestroyWindow(open);
    DestroyWindow(b->m_hPropertyWnd);
}

// ---- the object protocol ----

// A control that records the protocol messages and adds one item of its own to the object menu.
class ProtocolControl : public viewtest::TestControl {
public:
    // The control's own menu item carries this id, so the test can choose it and see it forwarded.
    static constexpr UINT OWN_COMMAND = 4242;
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    using TestControl::TestControl;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only these four protocol messages are recorded; every message still goes on to the base
        // class.
        if (message == WM_APP_EXTENDMENU || message == WM_APP_RUNMENU || message == WM_APP_OWNPROPDLG ||
            message == WM_APP_FRAMEWORK15)
            messages.push_back({message, wParam, lParam});
        if (message == WM_APP_EXTENDMENU)
            reinterpret_cast<QMenu*>(lParam)->addAction(QStringLiteral("Own"))->setData(OWN_COMMAND);
        if (message == WM_APP_OWNPROPDLG && ownDialog)
            *reinterpret_cast<HWND*>(lParam) = ownDialog;
        return TestControl::WindowProc(message, wParam, lParam);
    }
    std::vector<Message> messages;
    HWND ownDialog = nullptr;  // stored as the property dialog when asked
};

class ViewContextMenuProtocol : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Lamp covers 50,50 to 90,90, so a press at 60,60 hits it and one at 200,200 lands on
        // empty space.
        control = std::make_unique<ProtocolControl>(&root, view, "Lamp", RECT{50, 50, 90, 90}, 0, viewtest::GREEN);
        control->show();
        menu.Install(*view);
    }
    void TearDown() override
    {
        // The control is destroyed before the fixture's own teardown runs.
        control.reset();
        ViewFixture::TearDown();
    }
    std::unique_ptr<ProtocolControl> control;
    ScriptedMenu menu;
};

TEST_F(ViewContextMenuProtocol, CommandsTheViewDoesNotRunGoToTheObject)
{
    struct Case {
        UINT choice;
        std::vector<ProtocolControl::Message> after;  // what follows WM_APP+0x36
        std::vector<std::string> rootLines;
    };
    // Dismissing, the object's own item and an id the view does not know all reach the object as
    // WM_APP_RUNMENU with the command in lParam. Copy goes to the view and sends nothing. Modify
    // Functions only writes a parameterdlg line naming the object to the root.
    const std::vector<Case> cases = {
        {0, {{WM_APP_RUNMENU, 0, 0}}, {}},  // dismissed
        {ProtocolControl::OWN_COMMAND, {{WM_APP_RUNMENU, 0, ProtocolControl::OWN_COMMAND}}, {}},
        {ID_EDIT_PASTE + 1000, {{WM_APP_RUNMENU, 0, ID_EDIT_PASTE + 1000}}, {}},
        {ID_EDIT_COPY, {}, {}},
        {ID_MODIFY_FUNCTIONS, {}, {"*parameterdlg=Lamp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        control->messages.clear();
        root.m_lines.clear();
        menu.choice = c.choice;
        QTest::mousePress(view, Qt::RightButton, {}, QPoint(60, 60));
        ASSERT_EQ(menu.shown > 0, true);
        ASSERT_FALSE(control->messages.empty());
        // The menu is offered to the object before it is shown, and the object's item is in it.
        EXPECT_EQ(control->messages.front(),
                  (ProtocolControl::Message{WM_APP_EXTENDMENU, 0, reinterpret_cast<LPARAM>(menu.shownMenu)}));
        EXPECT_EQ(menu.texts.back(), "Own");
        // The first message, which offers the menu, is checked above, so only the messages after
        // it are compared.
        const std::vector<ProtocolControl::Message> after(control->messages.begin() + 1, control->messages.end());
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(root.m_lines, c.rootLines);
    }
}

TEST_F(ViewContextMenuProtocol, ModifyPropertiesLetsTheObjectOpenItsOwnDialogFirst)
{
    // The view is expected to pass this field's address as lParam.
    HWND* field = &control->m_object.m_hPropertyWnd;
    menu.choice = ID_MODIFY_PROPERTIES;
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(60, 60));
    // Two messages are expected: the menu offer, then the request for the object's own dialog.
    ASSERT_EQ(control->messages.size(), 2u);
    EXPECT_EQ(control->messages[1], (ProtocolControl::Message{WM_APP_OWNPROPDLG, 0, reinterpret_cast<LPARAM>(field)}));
    // The object left the field empty, so the view opened its framework dialog there.
    ASSERT_TRUE(a_IsWindow(*field));  // the framework's dialog
    HWND framework = *field;
    EXPECT_TRUE(framework->isVisible());
    DestroyWindow(framework);
    // The destroyed dialog is flushed before the second round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // OwnDialog is both a widget and a CObjectWindow and stands for a dialog the object opens
    // itself.
    struct OwnDialog : QWidget, CObjectWindow {
        OwnDialog() : CObjectWindow(this) {}
        LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
    } own;
    control->ownDialog = &own;
    *field = nullptr;
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(60, 60));
    // The field is cleared again because own is a local that is destroyed when the test ends.
    EXPECT_EQ(*field, &own);  // no framework dialog over the object's own
    *field = nullptr;
}

TEST_F(ViewContextMenuProtocol, ShiftOnAnEmptyPlaceOpensTheObjectList)
{
    // Shift on empty space opens no menu. Instead, a visible top-level child titled Execute Tasks
    // must appear directly under the view.
    QTest::mousePress(view, Qt::RightButton, Qt::ShiftModifier, QPoint(200, 200));
    EXPECT_EQ(menu.shown, 0);
    const QList<QWidget*> lists = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const bool found = std::any_of(lists.begin(), lists.end(), [](const QWidget* widget) {
        return widget->isWindow() && widget->windowTitle() == QStringLiteral("Execute Tasks") && widget->isVisible();
    });
    EXPECT_TRUE(found);
}

TEST_F(ViewContextMenuProtocol, NotifyCommandReachesEveryObjectWindow)
{
    menu.choice = ID_NOTIFY_OBJECT_WINDOWS;
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(200, 200));
    // The notify command reaches the control once, with wParam 2 and lParam 3, although the press
    // was on empty space.
    EXPECT_EQ(control->messages, (std::vector<ProtocolControl::Message>{{WM_APP_FRAMEWORK15, 2, 3}}));
}

// The menu's own event loop may see the object go: the command then goes nowhere.
TEST_F(ViewContextMenuProtocol, ObjectGoneWhileTheMenuIsOpenGetsNothing)
{
    // The seam deletes the control while the menu is up, then picks Move to Foreground.
    view->GetContextMenu().SetMenuSeam([this](QMenu&, QPoint) {
        control.reset();
        return UINT(ID_MOVE_TO_FOREGROUND);
    });
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(60, 60));
    // The control's entry has left the table, and the press ends without the command reaching it.
    EXPECT_EQ(root.GetHostinfoTable()->GetFirst(), nullptr);
}

} // namespace
