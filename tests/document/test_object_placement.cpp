// Where a moved object ends: pushed out of the objects it overlaps on the active layer, along the
// axis of the smaller overlap, level with an object of the same height or width, and kept on the
// page.
#include "DocumentTestFixture.h"
#include "ObjectPlacement.h"

namespace {

// Lets EXPECT_TRUE compare two rectangles as a whole; all four edges must match.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Formats a rectangle as left,top,right,bottom so a failed case shows the rectangle it got.
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

constexpr RECT OTHER{100, 100, 200, 150};  // 100 wide, 50 high

struct PlacementCase {
    const char* name;
    // Whether the moved object has a window; false makes it a drawn object.
    bool movedWindowed;
    // Layer bit mask of the moved object; with active layer 0, only the value 1 puts it on the
    // active layer.
    uint32_t movedLayers;
    PlacementObject other;
    // Whether Shift is held: it makes pushing apply when either object is drawn, and stops it
    // between two objects that both have windows.
    bool shift;
    RECT proposed;
    RECT expected;
};

// Worked rows against OTHER: {180,110,230,140} overlaps it 20 across and 30 down, so it moves
// right by 20; {70,120,110,170} overlaps 10 across, so it moves left to 60..100, and since it is
// 50 high like OTHER its top is levelled to 100; {120,140,160,180} overlaps 40 across and 10 down,
// so it moves down by 10.
const PlacementCase kCases[] = {
    {"taller overlap pushes right", true, 1, {OTHER, 1, true}, false, {180, 110, 230, 140}, {200, 110, 250, 140}},
    {"equal height pushes left and levels", true, 1, {OTHER, 1, true}, false, {70, 120, 110, 170}, {60, 100, 100, 150}},
    {"wider overlap pushes down", true, 1, {OTHER, 1, true}, false, {120, 140, 160, 180}, {120, 150, 160, 190}},
    {"equal width pushes up and levels", true, 1, {OTHER, 1, true}, false, {90, 80, 190, 110}, {100, 70, 200, 100}},
    {"two controls with Shift stay", true, 1, {OTHER, 1, true}, true, {180, 110, 230, 140}, {180, 110, 230, 140}},
    {"a drawn object stays without Shift", true, 1, {OTHER, 1, false}, false, {180, 110, 230, 140}, {180, 110, 230, 140}},
    {"a drawn object pushes with Shift", true, 1, {OTHER, 1, false}, true, {180, 110, 230, 140}, {200, 110, 250, 140}},
    {"a drawn moved object pushes with Shift", false, 1, {OTHER, 1, true}, true, {180, 110, 230, 140}, {200, 110, 250, 140}},
    {"an object of another layer is ignored", true, 1, {OTHER, 2, true}, false, {180, 110, 230, 140}, {180, 110, 230, 140}},
    {"a moved object off the active layer stays", true, 2, {OTHER, 3, true}, false, {180, 110, 230, 140}, {180, 110, 230, 140}},
    {"touching is no overlap", true, 1, {OTHER, 1, true}, false, {200, 110, 250, 140}, {200, 110, 250, 140}},
    {"beyond the top left ends at 0", true, 1, {OTHER, 1, true}, false, {-10, -5, 40, 45}, {0, 0, 50, 50}},
    {"beyond the bottom right ends inside", true, 1, {OTHER, 1, true}, false, {950, 980, 1050, 1020}, {900, 960, 1000, 1000}},
};

TEST(ObjectPlacement, MovedRectangles)
{
    PlacementRules rules;
    rules.activeLayer = 0;
    rules.pageWidth = 1000;
    rules.pageHeight = 1000;
    for (const PlacementCase& c : kCases) {
        rules.shift = c.shift;
        // The moved object carries the proposed rectangle, its layers and its window flag; OTHER
        // is the only other object.
        const PlacementObject moved{c.proposed, c.movedLayers, c.movedWindowed};
        const RECT result = AdjustObjectRect(moved, c.proposed, {c.other}, rules);
        EXPECT_TRUE(result == c.expected) << c.name << ": " << Text(result);
    }
}

TEST(ObjectPlacement, ARectangleLargerThanThePageEndsAtItsBottomRight)
{
    PlacementRules rules;
    rules.activeLayer = 0;
    rules.pageWidth = 300;
    rules.pageHeight = 200;
    // A 400 by 250 rectangle on a 300 by 200 page: its right and bottom edges go to 300 and 200, a
    // shift of -110 and -60, so left and top end at -100 and -50 rather than 0.
    const RECT result = AdjustObjectRect({}, RECT{10, 10, 410, 260}, {}, rules);
    EXPECT_TRUE(result == (RECT{-100, -50, 300, 200})) << Text(result);
}

// Each push works on the rectangle as the ones before left it, in list order.
TEST(ObjectPlacement, PushesFollowTheListOrderAndNoActiveLayerPushesNothing)
{
    PlacementRules rules;
    rules.activeLayer = 0;
    rules.pageWidth = 1000;
    rules.pageHeight = 1000;
    const PlacementObject first{OTHER, 1, true};
    const PlacementObject second{RECT{200, 60, 220, 200}, 1, true};  // a narrow one right beside it
    const PlacementObject moved{RECT{}, 1, true};
    // The first push moves the rectangle right by 20 to {200,110,250,140}; that overlaps second by
    // 20 across and 30 down, so it moves right by 20 again.
    const RECT pushedTwice = AdjustObjectRect(moved, RECT{180, 110, 230, 140}, {first, second}, rules);
    EXPECT_TRUE(pushedTwice == (RECT{220, 110, 270, 140})) << Text(pushedTwice);

    // -1 names no layer, so nothing pushes and the proposed rectangle, already on the page, comes
    // back unchanged.
    rules.activeLayer = -1;
    const RECT kept = AdjustObjectRect(moved, RECT{180, 110, 230, 140}, {first, second}, rules);
    EXPECT_TRUE(kept == (RECT{180, 110, 230, 140})) << Text(kept);
}

// The document's objects: controls have windows, the moved object itself never pushes.
class DocumentPlacement : public doctest::DocumentTest {};

TEST_F(DocumentPlacement, TheDocumentsControlsOnTheActiveLayerPush)
{
    Doc().OnNewDocument();
    const int layer = Doc().GetLayerList().GetActiveLayerNumber();
    ASSERT_GE(layer, 0);
    Load(doctest::Control("Fixed", "100,100,100x50"));
    Load(doctest::Control("Moved", "0,0,50x30"));
    HOSTINFO* fixed = a_FindHostinfo(&Doc(), "Fixed");
    HOSTINFO* moved = a_FindHostinfo(&Doc(), "Moved");
    // Without windows these would count as drawn objects and would not push without Shift.
    ASSERT_TRUE(fixed && moved && fixed->m_hWnd && moved->m_hWnd);
    fixed->m_dwLayers = moved->m_dwLayers = 1u << layer;

    RECT rect{180, 110, 230, 140};
    // The rectangle is changed in place; it is pushed right out of Fixed as in the first table
    // row, and the call reports true.
    EXPECT_TRUE(Doc().AdjustObjectRect(moved, rect, false));
    EXPECT_TRUE(rect == (RECT{200, 110, 250, 140})) << Text(rect);

    rect = RECT{180, 110, 230, 140};
    // With Shift, two controls keep the proposed rectangle, as in the table.
    Doc().AdjustObjectRect(moved, rect, true);
    EXPECT_TRUE(rect == (RECT{180, 110, 230, 140})) << Text(rect);
}

}  // namespace
