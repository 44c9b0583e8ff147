// The editing rules of the view without any widget.
#include "ViewEditing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ViewEditing;

namespace {

// Checks the view's editing geometry on plain rectangles and points: grid snapping, keeping a
// moved group on the page, rubber-band selection, hit tests, key steps and the connection keyword
// line. Same compares two rectangles edge by edge, so the tests can check every edge of a result
// at once.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(ViewEditing, SnapRectMovesTheCornerToTheNearestGridPointKeepingTheSize)
{
    struct Case {
        int grid;
        int left;
        int top;
        int snappedLeft;
        int snappedTop;
    };
    // Each expected corner equals adding half the grid and dividing with truncation toward zero:
    // 14+5=19 gives 10, 15+5=20 gives 20, and -14+5=-9 gives 0. Grids 0 and 1 leave the place
    // unchanged, and the 33 by 21 size is always kept.
    const Case cases[] = {
        {10, 14, 15, 10, 20}, {10, 0, 4, 0, 0},    {10, 25, 35, 30, 40}, {0, 14, 15, 14, 15},
        {1, 14, 15, 14, 15},  {10, -14, -15, 0, -10}, {10, -26, -4, -20, 0}, {8, 12, 11, 16, 8},
    };
    for (const Case& c : cases) {
        const RECT snapped = SnapRect(RECT{c.left, c.top, c.left + 33, c.top + 21}, c.grid);
        EXPECT_TRUE(Same(snapped, RECT{c.snappedLeft, c.snappedTop, c.snappedLeft + 33, c.snappedTop + 21}))
            << "grid " << c.grid << " at " << c.left << "," << c.top;
    }
}

TEST(ViewEditing, ClampToPageStopsTheGroupAtTheEdgesAndRightAndBottomWin)
{
    struct Case {
        RECT bounds;
        POINT shift;
    };
    const QSize page(1000, 800);
    // Each shift brings the bounds inside the page; for example, a right edge of 1020 on a width
    // of 1000 gives -20. When the bounds are larger than the page, the right and bottom edges are
    // put on the page and the left and top stay outside.
    const Case cases[] = {
        {{10, 10, 100, 100}, {0, 0}},         // inside
        {{-30, -5, 70, 95}, {30, 5}},         // past left and top
        {{950, 790, 1020, 810}, {-20, -10}},  // past right and bottom
        {{-10, -10, 1010, 810}, {-10, -10}},  // larger than the page: right and bottom win
        {{0, 0, 1000, 800}, {0, 0}},          // exactly the page
    };
    for (const Case& c : cases) {
        const POINT shift = ClampToPage(c.bounds, page);
        EXPECT_EQ(shift.x, c.shift.x);
        EXPECT_EQ(shift.y, c.shift.y);
    }
}

TEST(ViewEditing, CoveredSelectionFollowsTheRubberBandRules)
{
    struct Case {
        const char* what;
        std::vector<RECT> candidates;
        RECT band;
        std::vector<size_t> chosen;
    };
    const RECT big{0, 0, 300, 300};
    const RECT small{50, 50, 100, 100};
    const RECT apart{400, 0, 450, 50};
    // A band catches an object only if it overlaps the object's inside; matching the rectangle
    // exactly or touching an edge does not count. An object lying inside an earlier caught one is
    // skipped, but not when it comes first in the list.
    const Case cases[] = {
        {"band inside a big object catches only what it touches", {big, small}, {40, 40, 60, 60}, {1}},
        {"band wholly inside one object catches nothing", {big}, {10, 10, 20, 20}, {}},
        {"small inside an earlier large one is skipped", {big, small}, {-10, -10, 500, 500}, {0}},
        {"small before the large one: both", {small, big}, {-10, -10, 500, 500}, {0, 1}},
        {"objects apart are both caught", {small, apart}, {0, 0, 500, 500}, {0, 1}},
        {"an object the band misses is left", {small, apart}, {0, 0, 200, 200}, {0}},
        {"band exactly an object's rectangle does not catch it", {small}, small, {}},
        {"touching edge only is no meeting", {small}, {100, 100, 120, 120}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoveredSelection(c.candidates, c.band), c.chosen) << c.what;
}

TEST(ViewEditing, HitIndexPrefersWindowedObjectsAndTheLastEntry)
{
    // Windowed objects win over drawn ones; among the hits of the winning kind, the last entry
    // wins. Right and bottom edges lie outside: at 10,10 entries 1 and 2 both hit and the result
    // is 2, while at 60,60 only entry 1 is a windowed hit.
    const std::vector<Candidate> candidates = {
        {{0, 0, 100, 100}, false}, {{0, 0, 100, 100}, true}, {{0, 0, 50, 50}, true}, {{0, 0, 100, 100}, false}};
    struct Case {
        POINT point;
        std::optional<size_t> hit;
    };
    const Case cases[] = {
        {{10, 10}, 2},             // the later windowed object
        {{60, 60}, 1},             // outside the later one
        {{99, 99}, 1},             // last pixel inside
        {{100, 10}, std::nullopt}, // right edge lies outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitIndex(candidates, c.point), c.hit) << c.point.x << "," << c.point.y;
    const std::vector<Candidate> drawnOnly = {{{0, 0, 100, 100}, false}, {{0, 0, 100, 100}, false}};
    // With no windowed objects, the last drawn hit is taken.
    EXPECT_EQ(HitIndex(drawnOnly, POINT{5, 5}), 1u);
}

TEST(ViewEditing, KeyOffsetMovesByTheGridStep)
{
    struct Case {
        UINT key;
        int grid;
        POINT offset;
    };
    // The page keys move ten grid steps vertically, and the arrow keys move one step. Grid 0 or 1
    // counts as a step of 1, so grid 8 gives 80 and grid 0 gives 10.
    const Case cases[] = {
        {VK_NEXT, 0, {0, 10}}, {VK_NEXT, 8, {0, 80}}, {VK_PRIOR, 1, {0, -10}}, {VK_LEFT, 0, {-1, 0}},
        {VK_UP, 5, {0, -5}},   {VK_RIGHT, 5, {5, 0}}, {VK_DOWN, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        const auto offset = KeyOffset(c.key, c.grid);
        ASSERT_TRUE(offset.has_value()) << c.key;
        EXPECT_EQ(offset->x, c.offset.x) << c.key << " grid " << c.grid;
        EXPECT_EQ(offset->y, c.offset.y) << c.key << " grid " << c.grid;
    }
    // A key that is not a movement key gives no offset.
    EXPECT_FALSE(KeyOffset(0x41, 10).has_value());
}

TEST(ViewEditing, ConnectionLineJoinsNamesWithoutALengthLimit)
{
    EXPECT_EQ(ConnectionLine({}), "*connection=");
    EXPECT_EQ(ConnectionLine({"Fader1", "Dev.sub"}), "*connection=Fader1,Dev.sub");
    const std::vector<std::string> many(100, std::string(100, 'n'));
    // The 12 characters of "*connection=", plus 100 names of 100 characters and 99 commas, give
    // 10111; the line is never cut short.
    EXPECT_EQ(ConnectionLine(many).size(), 12u + 100 * 100 + 99);
}
