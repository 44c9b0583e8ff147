/*
 * Holds the context menus as constant item tables and decides, without widgets, which menu a right
 * click opens, which items are grayed and how far Align and Space move the selected rectangles.
 * MenuFor picks the menu kind, the table functions hand out spans over static arrays, and
 * ItemEnabled checks each command against GRAY_RULES for one MenuState. AlignOffsets and
 * SpaceOffsets only compute offsets and move nothing.
 */
#include "ContextMenuRules.h"

#include "CommandIds.h"

#include <algorithm>
#include <array>
#include <utility>

namespace contextmenu {

namespace {

// Command 0 marks a separator, so its text stays null.
constexpr MenuItem SEPARATOR{0, nullptr};
// The clipboard items of both the object and the page menu.
constexpr MenuItem COPY_ITEM{ID_EDIT_COPY, "Copy Component(s)"};
constexpr MenuItem CUT_ITEM{ID_EDIT_CUT, "Cut Component(s)"};
constexpr MenuItem PASTE_ITEM{ID_EDIT_PASTE, "Paste Component(s)"};
constexpr MenuItem DELETE_ITEM{ID_EDIT_CLEAR, "Delete Component(s)"};

// Each array's order is the menu's order; the tables are spans over these static arrays, so they
// stay valid for the whole run.
constexpr std::array OBJECT_ITEMS{
    MenuItem{ID_MODIFY_PROPERTIES, "Modify Properties"},
    MenuItem{ID_MODIFY_FUNCTIONS, "Modify Functions && Connections"},
    MenuItem{ID_ADMINISTRATE_CONNECTIONS, "Administrate Connections"},
    SEPARATOR,
    COPY_ITEM,
    CUT_ITEM,
    PASTE_ITEM,
    DELETE_ITEM,
    SEPARATOR,
    MenuItem{ID_MOVE_TO_FOREGROUND, "Move To Foreground"},
    MenuItem{ID_MOVE_TO_BACKGROUND, "Move To Background"},
    SEPARATOR,
    MenuItem{ID_EDIT_OBJECT_VISIBILITY, "Edit Object Visibility ..."},
    SEPARATOR,
    MenuItem{ID_SAVE_USER_CONTROL, "Save User Control ..."},
};

constexpr std::array ALIGNMENT_ITEMS{
    MenuItem{ID_ALIGN_LEFT, "Align Left"},
    MenuItem{ID_ALIGN_TOP, "Align Top"},
    MenuItem{ID_ALIGN_RIGHT, "Align Right"},
    MenuItem{ID_ALIGN_BOTTOM, "Align Bottom"},
};

constexpr std::array SPACING_ITEMS{
    MenuItem{ID_SPACE_ACROSS, "Space Across"},
    MenuItem{ID_SPACE_DOWN, "Space Down"},
};

constexpr std::array PAGE_ITEMS{
    MenuItem{ID_ADD_DEVICE, "Add Device ..."},
    MenuItem{ID_ADD_INTERFACE, "Add Interface ..."},
    MenuItem{ID_ADD_CONTROL, "Add Control ..."},
    MenuItem{ID_ADD_USER_CONTROLS, "Add User Controls ..."},
    MenuItem{ID_ADD_BITMAP, "Add Bitmap ..."},
    MenuItem{ID_ADD_TEXTBOX, "Add Textbox ..."},
    SEPARATOR,
    MenuItem{ID_MODIFY_PROPERTIES, "Modify Properties"},
    SEPARATOR,
    COPY_ITEM,
    CUT_ITEM,
    PASTE_ITEM,
    DELETE_ITEM,
    SEPARATOR,
    MenuItem{ID_ADD_LAYER, "Add Layer"},
    MenuItem{ID_DELETE_LAYER, "Delete Layer"},
    SEPARATOR,
    MenuItem{ID_PASSWORDS, "Passwords ..."},
    MenuItem{ID_LOGOUT, "Logout"},
};

constexpr std::array USER_ITEMS{
    MenuItem{ID_LOGOUT, "Logout"},
};

// When an item is grayed; items without a rule are always enabled.
struct GrayRule {
    MenuKind menu;
    UINT command;
    // A plain function pointer, so the capture-free lambdas below convert to it and GRAY_RULES can
    // be constexpr.
    bool (*grayed)(const MenuState& state);
};

constexpr bool Several(const MenuState& s) { return s.selected >= 2; }
constexpr bool NoSelection(const MenuState& s) { return s.selected == 0; }

// ItemEnabled takes the first rule whose menu and command match. Paste is always grayed in the
// object menu but has no rule in the page menu, so it is always enabled there. With MAX_LAYERS 32,
// Add Layer grays at 32 layers and Delete Layer at one.
constexpr std::array GRAY_RULES{
    GrayRule{MenuKind::Object, ID_MOVE_TO_FOREGROUND, Several},
    GrayRule{MenuKind::Object, ID_MOVE_TO_BACKGROUND, Several},
    GrayRule{MenuKind::Object, ID_EDIT_OBJECT_VISIBILITY, NoSelection},
    GrayRule{MenuKind::Object, ID_ADMINISTRATE_CONNECTIONS,
             [](const MenuState& s) { return Several(s) || s.hit != HitKind::Windowed; }},
    GrayRule{MenuKind::Object, ID_MODIFY_FUNCTIONS,
             [](const MenuState& s) { return Several(s) || s.hit != HitKind::Windowed; }},
    GrayRule{MenuKind::Object, ID_EDIT_PASTE, [](const MenuState&) { return true; }},
    GrayRule{MenuKind::Object, ID_SAVE_USER_CONTROL, [](const MenuState& s) { return NoSelection(s) || s.typeCode5; }},
    GrayRule{MenuKind::Page, ID_ADD_LAYER, [](const MenuState& s) { return s.layers >= MAX_LAYERS; }},
    GrayRule{MenuKind::Page, ID_DELETE_LAYER, [](const MenuState& s) { return s.layers <= 1; }},
    GrayRule{MenuKind::Page, ID_LOGOUT, [](const MenuState& s) { return s.users == 0; }},
    GrayRule{MenuKind::Page, ID_EDIT_COPY, NoSelection},
    GrayRule{MenuKind::Page, ID_EDIT_CUT, NoSelection},
    GrayRule{MenuKind::Page, ID_EDIT_CLEAR, NoSelection},
};

// With negative coordinates, -11 and 0 give -5, not -6.
int Centre(int first, int second)
{
    return (first + second) / 2;  // truncates toward zero
}

// Across yields left and right, Down yields top and bottom: the pair whose midpoint is the centre.
std::pair<int, int> Edges(const RECT& rect, Axis axis)
{
    return axis == Axis::Across ? std::pair{int(rect.left), int(rect.right)} : std::pair{int(rect.top), int(rect.bottom)};
}

} // namespace

MenuTable ObjectMenu() { return {"Menu", OBJECT_ITEMS}; }
MenuTable AlignmentMenu() { return {"Alignment", ALIGNMENT_ITEMS}; }
MenuTable SpacingMenu() { return {"Spacing", SPACING_ITEMS}; }
MenuTable PageMenu() { return {"Configuration", PAGE_ITEMS}; }
MenuTable UserMenu() { return {"Menu", USER_ITEMS}; }

MenuKind MenuFor(bool administrator, HitKind hit)
{
    if (!administrator)
        return hit == HitKind::None ? MenuKind::User : MenuKind::None;
    // For an administrator, Windowed and Windowless both fall to the default and get the object
    // menu.
    switch (hit) {
    case HitKind::None:
        return MenuKind::Page;
    case HitKind::NotDirectChild:
        return MenuKind::None;
    default:
        return MenuKind::Object;
    }
}

// A linear scan over a few rules; a separator's command 0 has no rule and is reported enabled.
bool ItemEnabled(MenuKind menu, UINT command, const MenuState& state)
{
    for (const GrayRule& rule : GRAY_RULES)
        if (rule.menu == menu && rule.command == command)
            return !rule.grayed(state);
    return true;
}

// Align needs two objects and Space three: with two, the first and last are the whole selection
// and nothing would move.
bool HasAlignment(size_t selected) { return selected >= 2; }
bool HasSpacing(size_t selected) { return selected >= 3; }

std::vector<int> AlignOffsets(const std::vector<RECT>& rects, Edge edge, QSize page)
{
    // Offsets keep the order of rects. An empty input returns before min_element is read on an
    // empty range.
    std::vector<int> offsets(rects.size(), 0);
    if (rects.empty())
        return offsets;
    auto edgeOf = [edge](const RECT& r) -> int {
        switch (edge) {
        case Edge::Left:
            return r.left;
        case Edge::Top:
            return r.top;
        case Edge::Right:
            return r.right;
        default:
            return r.bottom;
        }
    };
    std::vector<int> edges;
    edges.reserve(rects.size());
    for (const RECT& r : rects)
        edges.push_back(edgeOf(r));
    // For Left with lefts 30, 10, 50 on a page 800 wide, the target is 10 and the offsets are -20,
    // 0, -40. For Right with rights 100, 150, the target is 150 and the offsets are 50, 0.
    int target = 0;
    switch (edge) {
    case Edge::Left:
        target = std::min(*std::ranges::min_element(edges), page.width());
        break;
    case Edge::Top:
        target = std::min(*std::ranges::min_element(edges), page.height());
        break;
    case Edge::Right:
    case Edge::Bottom:
        target = std::max(*std::ranges::max_element(edges), 0);
        break;
    }
    for (size_t i = 0; i < edges.size(); ++i)
        offsets[i] = target - edges[i];
    return offsets;
}

Spacing SpaceOffsets(const std::vector<RECT>& rects, Axis axis, QSize page)
{
    // Order starts as the identity and offsets as zeros, so fewer than three rectangles come back
    // unmoved.
    Spacing result;
    const size_t n = rects.size();
    result.offsets.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        result.order.push_back(i);
    if (n < 3)
        return result;
    std::vector<int> centres;
    for (const RECT& r : rects) {
        const auto [first, second] = Edges(r, axis);
        centres.push_back(Centre(first, second));
    }
    const int pageSize = axis == Axis::Across ? page.width() : page.height();
    // The smallest centre is capped at the page size and the largest floored at 0, as AlignOffsets
    // does with its edges.
    const int cmin = std::min(*std::ranges::min_element(centres), pageSize);
    const int cmax = std::max(*std::ranges::max_element(centres), 0);
    // Neighbours swap only when the first centre is greater: equal centres keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (centres[result.order[i]] > centres[result.order[i + 1]]) {
                std::swap(result.order[i], result.order[i + 1]);
                swapped = true;
            }
        }
    }
    // c0 is the smallest centre after sorting. Targets are spread evenly from it over span, and
    // positions 0 and n-1 keep offset 0. Example with centres 10, 40, 100 on a wide page: c0 is 10
    // and span 90, so position 1 targets 10 + 90*1/2 = 55 and moves by 15.
    const int c0 = centres[result.order.front()];
    const int span = cmax - cmin;
    for (size_t i = 1; i + 1 < n; ++i) {
        // Multiplying before dividing lets the integer division truncate only once.
        const int target = c0 + (span * int(i)) / int(n - 1);
        result.offsets[i] = target - centres[result.order[i]];
    }
    return result;
}

} // namespace contextmenu
