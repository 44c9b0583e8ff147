#pragma once
// The rules of editing objects on the page, free of widgets: grid snapping, keeping a moved group
// on the page, what a rubber band catches, which object lies under a point, the key moves and
// the connection line. Rectangles are RECTs: right and bottom lie outside.

#include "wintypes.h"

#include <QSize>

#include <optional>
#include <string>
#include <vector>

namespace ViewEditing {

// Virtual-key codes of the keys that move the selection.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;

struct Candidate {
    RECT rect;
    bool windowed;
};

RECT OffsetRect(RECT rect, POINT by);
bool ContainsPoint(const RECT& rect, POINT point);

// With a grid step over 1 the top left corner goes to the nearest grid point (integer division
// truncating toward zero); the size stays.
RECT SnapRect(RECT rect, int grid);

// The shift that brings `bounds` back onto a page of `page`: the left and top edges first, the
// right and bottom edges win when the group is larger than the page.
POINT ClampToPage(const RECT& bounds, QSize page);

// The objects a rubber band catches, as indices into `candidates` (in their order): those it
// meets without lying wholly inside them, skipping any that add nothing to the area already
// taken.
std::vector<size_t> CoveredSelection(const std::vector<RECT>& candidates, const RECT& band);

// The object under `point`: windowed objects first, and among one kind the last in the list.
std::optional<size_t> HitIndex(const std::vector<Candidate>& candidates, POINT point);

// How far a key moves the selection; none for keys that do not move it. The step is the grid,
// at least 1; Page Up and Page Down move ten steps.
std::optional<POINT> KeyOffset(UINT virtualKey, int grid);

// "*connection=" and the names joined by ",".
std::string ConnectionLine(const std::vector<std::string>& names);

} // namespace ViewEditing
