#pragma once
// The rules of the view's context menus, without widgets: the three menus as tables, which items
// are grayed for one right click, which popups the object menu gets, and where Align and Space
// put the selected objects. Rectangles are RECTs in page coordinates: right and bottom outside.

#include "CommandIds.h"
#include "wintypes.h"

#include <QSize>

#include <cstddef>
#include <span>
#include <vector>

namespace contextmenu {

// A selected object of this type code can not go into a user control.
constexpr uint16_t NO_USER_CONTROL_TYPE = 5;
constexpr size_t MAX_LAYERS = 32;

// One item of a menu table; command 0 is a separator. Texts as the menu shows them, with "&&"
// for one ampersand.
struct MenuItem {
    UINT command;
    const char* text;
};

struct MenuTable {
    const char* title;  // the popup's title
    std::span<const MenuItem> items;
};

MenuTable ObjectMenu();     // "Menu"
MenuTable AlignmentMenu();  // "Alignment"
MenuTable SpacingMenu();    // "Spacing"
MenuTable PageMenu();       // "Configuration"
MenuTable UserMenu();       // "Menu"

// What lies under the click point.
enum class HitKind {
    None,            // an empty place
    Windowed,        // an object with a window, a direct child of the view
    Windowless,      // a placed (bitmap or textbox) object without a window
    NotDirectChild,  // an object whose window is not a direct child of the view
};

enum class MenuKind { None, Object, Page, User };

// Everything of one right click that the item states depend on.
struct MenuState {
    size_t selected = 0;      // after the selection has been adjusted to the click
    HitKind hit = HitKind::None;
    size_t layers = 1;        // the project's layers
    size_t users = 0;         // the project's users
    bool typeCode5 = false;   // a selected object has type code NO_USER_CONTROL_TYPE
};

// The menu a plain right click shows: the user menu on an empty place for anyone but an
// administrator, else the object or page menu; none on an object for a user and on an object
// whose window is not the view's own child.
MenuKind MenuFor(bool administrator, HitKind hit);
// Whether the item is enabled in that menu.
bool ItemEnabled(MenuKind menu, UINT command, const MenuState& state);
bool HasAlignment(size_t selected);
bool HasSpacing(size_t selected);

enum class Edge { Left, Top, Right, Bottom };
enum class Axis { Across, Down };

// How far each rectangle moves along the edge's axis so that the edge meets the target: the
// smallest left (top) edge but not more than the page width (height), or the largest right
// (bottom) edge but not less than 0.
std::vector<int> AlignOffsets(const std::vector<RECT>& rects, Edge edge, QSize page);

// The spacing of the rectangles along the axis: `order` is the selection sorted by centre
// (stable for equal centres), `offsets[i]` the move of the rectangle at sorted position i; the
// first and the last do not move.
struct Spacing {
    std::vector<size_t> order;
    std::vector<int> offsets;
};
Spacing SpaceOffsets(const std::vector<RECT>& rects, Axis axis, QSize page);

} // namespace contextmenu
