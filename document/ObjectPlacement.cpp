/*
 * Moves an object's rectangle off the objects it overlaps and then keeps it on the page. Each
 * other object that counts is tested in order against the rectangle as already moved, so the
 * pushes add up. Where the overlap is taller than wide, the rectangle moves sideways by the
 * overlap's width; otherwise it moves vertically by the overlap's height. A pair counts only when
 * both objects are on the active layer. With rules.shift off, only pairs of two windowed objects
 * push; with it on, only pairs where at least one object is not windowed push.
 */
#include "ObjectPlacement.h"

#include <algorithm>

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

void Offset(RECT& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

bool Intersect(const RECT& a, const RECT& b, RECT& out)
{
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

bool OnLayer(const PlacementObject& object, int layer)
{
    // A layer outside 0..31 makes nothing count, and the check keeps the shift in range.
    return layer >= 0 && layer < 32 && (object.layers >> layer) & 1u;
}

bool Counts(const PlacementObject& moved, const PlacementObject& other, const PlacementRules& rules)
{
    if (!OnLayer(moved, rules.activeLayer) || !OnLayer(other, rules.activeLayer))
        return false;
    const bool bothWindowed = moved.windowed && other.windowed;
    return bothWindowed != rules.shift;
}

// The overlap is taller than wide: out sideways, then level with the other when equally tall.
void PushSideways(RECT& r, const RECT& o, const RECT& i)
{
    const int iw = Width(i);
    const int ih = Height(i);
    // For example, with other {0,0,100,50} and rect {80,0,180,50}, the overlap is {80,0,100,50};
    // its right edge equals other's, so rect moves right by 20 to {100,0,200,50}. An overlap that
    // touches neither side of other leaves rect where it is.
    if (i.right == o.right)
        Offset(r, iw, 0);
    else if (i.left == o.left)
        Offset(r, -iw, 0);
    else
        return;
    if (Height(o) != Height(r))
        return;
    if (i.top == o.top)
        Offset(r, 0, Height(o) - ih);
    else if (i.bottom == o.bottom)
        Offset(r, 0, -(Height(o) - ih));
}

void PushVertically(RECT& r, const RECT& o, const RECT& i)
{
    const int iw = Width(i);
    const int ih = Height(i);
    if (i.bottom == o.bottom)
        Offset(r, 0, ih);
    else if (i.top == o.top)
        Offset(r, 0, -ih);
    else
        return;
    if (Width(o) != Width(r))
        return;
    if (i.left == o.left)
        Offset(r, Width(o) - iw, 0);
    else if (i.right == o.right)
        Offset(r, -(Width(o) - iw), 0);
}

// Top and left first, then bottom and right: a rectangle larger than the page ends at its
// bottom right corner.
void KeepOnPage(RECT& r, const PlacementRules& rules)
{
    if (r.top < 0)
        Offset(r, 0, -r.top);
    if (r.left < 0)
        Offset(r, -r.left, 0);
    if (r.bottom > rules.pageHeight)
        Offset(r, 0, rules.pageHeight - r.bottom);
    if (r.right > rules.pageWidth)
        Offset(r, rules.pageWidth - r.right, 0);
}

}  // namespace

RECT AdjustObjectRect(const PlacementObject& moved, RECT rect, const std::vector<PlacementObject>& others,
                      const PlacementRules& rules)
{
    for (const PlacementObject& other : others) {
        if (!Counts(moved, other, rules))
            continue;
        RECT overlap;
        if (!Intersect(other.rect, rect, overlap))
            continue;
        if (Height(overlap) > Width(overlap))
            PushSideways(rect, other.rect, overlap);
        else
            PushVertically(rect, other.rect, overlap);
    }
    // This runs after every push, so it can move the rectangle back over an object it was pushed
    // off.
    KeepOnPage(rect, rules);
    return rect;
}
