/*
 * Free functions with no shared state: small rectangle helpers feed the snapping, clamping, band
 * selection and hit testing. Right and bottom are exclusive, so zero width or height counts as
 * empty.
 */
#include "ViewEditing.h"

#include "RectConversion.h"

#include <QRect>
#include <QRegion>

#include <algorithm>

namespace ViewEditing {

namespace {

// Disjoint inputs give an inverted rectangle, so callers test it with IsEmpty before using it.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

RECT OffsetRect(RECT rect, POINT by)
{
    return RECT{rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

bool ContainsPoint(const RECT& rect, POINT point)
{
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

RECT SnapRect(RECT rect, int grid)
{
    if (grid <= 1)
        return rect;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Adding half a step rounds to the nearest point: grid 10 sends 14 to 10 and 15 to 20.
    rect.left = ((rect.left + grid / 2) / grid) * grid;
    rect.top = ((rect.top + grid / 2) / grid) * grid;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

POINT ClampToPage(const RECT& bounds, QSize page)
{
    POINT shift{0, 0};
    if (bounds.left < 0)
        shift.x = -bounds.left;
    if (bounds.top < 0)
        shift.y = -bounds.top;
    // Checked after the left edge, so it overwrites it: page width 100 and bounds -10..120 give
    // 10, then -20.
    if (bounds.right > page.width())
        shift.x = page.width() - bounds.right;
    if (bounds.bottom > page.height())
        shift.y = page.height() - bounds.bottom;
    return shift;
}

std::vector<size_t> CoveredSelection(const std::vector<RECT>& candidates, const RECT& band)
{
    std::vector<size_t> chosen;
    QRegion covered;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const RECT meet = Intersect(candidates[i], band);
        // A band wholly inside a candidate does not select it.
        if (IsEmpty(meet) || SameRect(meet, band))
            continue;
        const QRegion own(ToQRect(candidates[i]));
        // Covered grows by whole rectangles, so order matters: a later object inside an earlier
        // chosen one is skipped, not the reverse.
        if (!covered.isEmpty() && own.subtracted(covered).isEmpty())
            continue;
        chosen.push_back(i);
        covered += own;
    }
    return chosen;
}

std::optional<size_t> HitIndex(const std::vector<Candidate>& candidates, POINT point)
{
    for (bool windowed : {true, false}) {
        // Counting down makes the last matching entry win; i-- > 0 stops before unsigned
        // wraparound.
        for (size_t i = candidates.size(); i-- > 0;) {
            if (candidates[i].windowed == windowed && ContainsPoint(candidates[i].rect, point))
                return i;
        }
    }
    return std::nullopt;
}

std::optional<POINT> KeyOffset(UINT virtualKey, int grid)
{
    // Grid 0 or below still moves one unit; grid 8 makes Page Up -80.
    const int s = std::max(grid, 1);
    switch (virtualKey) {
    case VK_PRIOR:
        return POINT{0, -10 * s};
    case VK_NEXT:
        return POINT{0, 10 * s};
    case VK_LEFT:
        return POINT{-s, 0};
    case VK_UP:
        return POINT{0, -s};
    case VK_RIGHT:
        return POINT{s, 0};
    case VK_DOWN:
        return POINT{0, s};
    default:
        return std::nullopt;
    }
}

std::string ConnectionLine(const std::vector<std::string>& names)
{
    // With no names only the prefix remains.
    std::string line = "*connection=";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            line += ',';
        line += names[i];
    }
    return line;
}

} // namespace ViewEditing
