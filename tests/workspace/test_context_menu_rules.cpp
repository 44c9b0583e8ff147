// The view's context menus without a view: which menu a click gets, the item states and popups on
// the built menus, and where Align and Space put the selected objects.
#include "CViewContextMenu.h"

#include "CommandIds.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace contextmenu;

namespace {

struct Shown {
    std::vector<std::string> texts;  // as the menu shows them: "&&" is one '&'
    std::set<UINT> grayed;
    std::vector<std::string> popups;
};

Shown Contents(const QMenu& menu)
{
    Shown shown;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu()) {
            shown.popups.push_back(action->text().toStdString());
            continue;
        }
        shown.texts.push_back(action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString());
        if (!action->isEnabled())
            shown.grayed.insert(CViewContextMenu::CommandOf(action));
    }
    return shown;
}

// The menu a right click builds, with the popups appended as the view appends them.
std::unique_ptr<QMenu> Build(MenuKind kind, const MenuState& state)
{
    switch (kind) {
    case MenuKind::Object: {
        auto menu = CViewContextMenu::BuildObjectMenu(state);
        CViewContextMenu::AppendSelectionPopups(*menu, state.selected);
        return menu;
    }
    case MenuKind::Page:
        return CViewContextMenu::BuildPageMenu(state);
    case MenuKind::User:
        return CViewContextMenu::BuildUserMenu();
    default:
        return nullptr;
    }
}

struct StateCase {
    bool administrator;
    MenuState state;
    MenuKind menu;
    std::set<UINT> grayed;
    std::vector<std::string> popups;
};

constexpr UINT COPY = ID_EDIT_COPY, CUT = ID_EDIT_CUT, PASTE = ID_EDIT_PASTE, CLEAR = ID_EDIT_CLEAR;

TEST(ContextMenuRules, ItemStatesAndPopupsFollowTheClick)
{
    const std::vector<StateCase> cases = {
        // An empty place: the selection is always empty there.
        {true, {0, HitKind::None, 1, 0, false}, MenuKind::Page, {COPY, CUT, CLEAR, ID_DELETE_LAYER, ID_LOGOUT}, {}},
        {true, {0, HitKind::None, 32, 1, false}, MenuKind::Page, {COPY, CUT, CLEAR, ID_ADD_LAYER}, {}},
        {true, {0, HitKind::None, 2, 1, false}, MenuKind::Page, {COPY, CUT, CLEAR}, {}},
        // An unselected object: the selection was cleared.
        {true, {0, HitKind::Windowed, 1, 1, false}, MenuKind::Object,
         {PASTE, ID_EDIT_OBJECT_VISIBILITY, ID_SAVE_USER_CONTROL}, {}},
        {true, {1, HitKind::Windowed, 1, 1, false}, MenuKind::Object, {PASTE}, {}},
        {true, {1, HitKind::Windowless, 1, 1, false}, MenuKind::Object,
         {PASTE, ID_MODIFY_FUNCTIONS, ID_ADMINISTRATE_CONNECTIONS}, {}},
        {true, {1, HitKind::Windowed, 1, 1, true}, MenuKind::Object, {PASTE, ID_SAVE_USER_CONTROL}, {}},
        {true, {2, HitKind::Windowed, 1, 1, false}, MenuKind::Object,
         {PASTE, ID_MOVE_TO_FOREGROUND, ID_MOVE_TO_BACKGROUND, ID_MODIFY_FUNCTIONS, ID_ADMINISTRATE_CONNECTIONS},
         {"Alignment"}},
        {true, {3, HitKind::Windowless, 32, 0, true}, MenuKind::Object,
         {PASTE, ID_MOVE_TO_FOREGROUND, ID_MOVE_TO_BACKGROUND, ID_MODIFY_FUNCTIONS, ID_ADMINISTRATE_CONNECTIONS,
          ID_SAVE_USER_CONTROL},
         {"Alignment", "Spacing"}},
        {true, {1, HitKind::NotDirectChild, 1, 1, false}, MenuKind::None, {}, {}},
        // Any other user: the user menu on an empty place, nothing on an object.
        {false, {0, HitKind::None, 1, 0, false}, MenuKind::User, {}, {}},
        {false, {1, HitKind::Windowed, 1, 1, false}, MenuKind::None, {}, {}},
        {false, {0, HitKind::Windowless, 1, 1, false}, MenuKind::None, {}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const StateCase& c = cases[i];
        SCOPED_TRACE(i);
        const MenuKind kind = MenuFor(c.administrator, c.state.hit);
        ASSERT_EQ(kind, c.menu);
        const std::unique_ptr<QMenu> menu = Build(kind, c.state);
        if (!menu)
            continue;
        const Shown shown = Contents(*menu);
        EXPECT_EQ(shown.grayed, c.grayed);
        EXPECT_EQ(shown.popups, c.popups);
    }
}

TEST(ContextMenuRules, MenusShowTheirTextsInOrder)
{
    const MenuState state{3, HitKind::Windowed, 2, 1, false};
    const Shown object = Contents(*Build(MenuKind::Object, state));
    EXPECT_EQ(object.texts, (std::vector<std::string>{
                                "Modify Properties", "Modify Functions & Connections", "Administrate Connections",
                                "Copy Component(s)", "Cut Component(s)", "Paste Component(s)", "Delete Component(s)",
                                "Move To Foreground", "Move To Background", "Edit Object Visibility ...",
                                "Save User Control ..."}));
    const std::unique_ptr<QMenu> withPopups = Build(MenuKind::Object, state);
    const QList<QAction*> actions = withPopups->actions();
    ASSERT_GE(actions.size(), 3);
    // "Alignment" follows a separator, "Spacing" follows "Alignment" directly.
    EXPECT_TRUE(actions[actions.size() - 3]->isSeparator());
    EXPECT_EQ(Contents(*actions[actions.size() - 2]->menu()).texts,
              (std::vector<std::string>{"Align Left", "Align Top", "Align Right", "Align Bottom"}));
    EXPECT_EQ(Contents(*actions.back()->menu()).texts, (std::vector<std::string>{"Space Across", "Space Down"}));

    const Shown page = Contents(*Build(MenuKind::Page, state));
    EXPECT_EQ(page.texts.front(), "Add Device ...");
    EXPECT_EQ(page.texts.back(), "Logout");
    EXPECT_EQ(page.texts.size(), 15u);
    EXPECT_EQ(Contents(*Build(MenuKind::User, state)).texts, (std::vector<std::string>{"Logout"}));
}

// ---- Align and Space ----

constexpr QSize PAGE{100, 80};

RECT At(int left, int top, int width = 10, int height = 10)
{
    return RECT{left, top, left + width, top + height};
}

struct AlignCase {
    Edge edge;
    std::vector<RECT> rects;
    std::vector<int> offsets;
};

TEST(ContextMenuRules, AlignMovesEdgesToTheClampedTarget)
{
    const std::vector<AlignCase> cases = {
        {Edge::Left, {At(30, 0), At(10, 5), At(20, 9)}, {-20, 0, -10}},
        // Every object right of the page: their left edges go to the page width.
        {Edge::Left, {At(150, 0), At(120, 5)}, {-50, -20}},
        {Edge::Top, {At(0, 90), At(0, 200)}, {-10, -120}},
        {Edge::Right, {At(0, 0, 5), At(20, 0, 10)}, {25, 0}},
        // Every object left of the page: their right edges go to 0.
        {Edge::Bottom, {At(0, -40), At(0, -20)}, {30, 10}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(AlignOffsets(cases[i].rects, cases[i].edge, PAGE), cases[i].offsets);
    }
}

struct SpaceCase {
    Axis axis;
    std::vector<RECT> rects;
    std::vector<size_t> order;
    std::vector<int> offsets;  // by sorted position
};

TEST(ContextMenuRules, SpaceSortsByCentreAndMovesTheInnerObjects)
{
    const std::vector<SpaceCase> cases = {
        // Centres 105, 5, 20: only the middle one moves, to c0 + (cmax - cmin) / 2 = 55.
        {Axis::Down, {At(0, 100), At(0, 0), At(0, 15)}, {1, 2, 0}, {0, 35, 0}},
        // Equal centres keep their order.
        {Axis::Across, {At(10, 0), At(10, 0), At(0, 0), At(40, 0)}, {2, 0, 1, 3}, {0, 3, 16, 0}},
        // Centres -3, 0, 10 (not -4 and -1): truncation toward zero; target -3 + 13 / 2 = 3.
        {Axis::Across, {RECT{-7, 0, 0, 1}, RECT{-1, 0, 1, 1}, RECT{10, 0, 11, 1}}, {0, 1, 2}, {0, 3, 0}},
        // The smallest centre is clamped to the page: cmin 100, cmax 600, target 300 + 500 / 2.
        {Axis::Across, {At(595, 0), At(395, 0), At(295, 0)}, {2, 1, 0}, {0, 150, 0}},
        // Two objects are not spaced.
        {Axis::Down, {At(0, 50), At(0, 0)}, {0, 1}, {0, 0}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Spacing spacing = SpaceOffsets(cases[i].rects, cases[i].axis, PAGE);
        EXPECT_EQ(spacing.order, cases[i].order);
        EXPECT_EQ(spacing.offsets, cases[i].offsets);
    }
}

} // namespace
