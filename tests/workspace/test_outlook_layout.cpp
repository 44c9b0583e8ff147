// Where the outlook bar puts its tab buttons, groups, entries and scroll bar.
#include "CObjectBarModel.h"
#include "OutlookLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace ol = outlooklayout;

namespace {

// Client width shared by every case in this file.
constexpr int W = 200;
constexpr int SCROLL_W = 16;

// Puts a rectangle into a tuple so that EXPECT_EQ can compare all four sides at once and print
// them on failure.
std::tuple<int, int, int, int> Tuple(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Builds a group with rows captioned item0, item1 and so on, each with a textbox line, open unless
// told otherwise.
CObjectBarGroup Group(const char* name, int items, bool open = true)
{
    CObjectBarGroup group(name);
    group.open = open;
    for (int i = 0; i < items; ++i)
        group.AddItem(CObjectBarItem("item" + std::to_string(i), "", "textbox=" + std::to_string(i)));
    return group;
}

CObjectBarTab& AddTab(CObjectBarModel& model, const char* name)
{
    return model.GetTabs().emplace_back(name);
}

} // namespace

// Buttons are 29 pixels high and 29 apart. Those up to and including the current tab stack from
// y=1, and the rest stack at the bottom ending at H-1. With 3 tabs and the first current, the tops
// are 1, H-59 and H-30, and the content spans 30..H-59.
TEST(OutlookLayout, TabButtonsStackAboveAndBelowTheCurrentOne)
{
    constexpr int H = 400;
    struct Case {
        int tabs;
        // With no current tab and no tabs, the content covers the whole client from 1 to H-1.
        int current;                // index, -1 for none
        std::vector<int> tops;      // of the buttons, in order
        int contentTop, contentBottom;
    };
    const Case cases[] = {
        {0, -1, {}, 1, H - 1},
        {1, 0, {1}, 30, H - 1},
        {3, 0, {1, H - 59, H - 30}, 30, H - 59},
        {3, 1, {1, 30, H - 30}, 59, H - 30},
        {3, 2, {1, 30, 59}, 88, H - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, current " << c.current);
        CObjectBarModel model;
        for (int i = 0; i < c.tabs; ++i) {
            CObjectBarTab& tab = AddTab(model, "tab");
            if (i == c.current)
                model.SetCurrentTab(&tab);
        }
        // LayoutTabs sets each tab's rect and returns the space left for the content between the
        // stacks.
        const RECT content = ol::LayoutTabs(model.GetTabs(), model.GetCurrentTab(), W, H);
        std::vector<int> tops;
        for (const CObjectBarTab& tab : model.GetTabs()) {
            EXPECT_EQ(tab.rect.left, 1);
            EXPECT_EQ(tab.rect.right, W - 1);
            EXPECT_EQ(tab.rect.bottom - tab.rect.top, 29);
            tops.push_back(tab.rect.top);
        }
        EXPECT_EQ(tops, c.tops);
        EXPECT_EQ(Tuple(content), std::make_tuple(1, c.contentTop, W - 1, c.contentBottom));
    }
}

// Groups sit 10 pixels inside the content on the left, right and top. A named group has a 20-pixel
// header, and open rows add 20 pixels each. For "Open" with 3 rows that is 20+60=80. An unnamed
// group has no header, so collapsed it is 0 high.
TEST(OutlookLayout, GroupsTakeHeaderRowsAndGap)
{
    struct Case {
        const char* name;
        bool open;
        int items;
        int height;  // group rectangle
    };
    const Case cases[] = {
        {"Collapsed", false, 3, 20},
        {"Open", true, 3, 80},
        {"", true, 3, 60},
        {"", false, 3, 0},
        {"Empty", true, 0, 20},
    };
    const RECT content{1, 30, W - 1, 399};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.name << "' open " << c.open);
        CObjectBarTab tab("tab");
        tab.groups.push_back(Group(c.name, c.items, c.open));
        tab.groups.push_back(Group("Next", 0));
        const int end = tab.LayoutGroups(content, 0);
        const CObjectBarGroup& group = tab.groups.front();
        EXPECT_EQ(Tuple(group.rect), std::make_tuple(11, 40, W - 11, 40 + c.height));
        EXPECT_EQ(tab.groups.back().rect.top, 40 + c.height + 10);
        // The returned end counts the next group's 20-pixel header and its trailing 10-pixel gap.
        EXPECT_EQ(end, 40 + c.height + 10 + 20 + 10);
        // Rows start below the header only when the group has a name.
        const int firstRow = c.name[0] ? 60 : 40;
        int row = 0;
        for (const CObjectBarItem& item : group.items) {
            // In a collapsed group every row is zero high and sits at the first-row position.
            const int top = firstRow + (c.open ? 20 * row++ : 0);
            EXPECT_EQ(Tuple(item.rect), std::make_tuple(11, top, W - 11, c.open ? top + 20 : top));
        }
    }
}

TEST(OutlookLayout, HitTestsFindHeadersAndVisibleRowsOnly)
{
    CObjectBarTab tab("tab");
    tab.groups.push_back(Group("", 2));          // rows 10..30, 30..50
    tab.groups.push_back(Group("Shut", 2, false));  // header 60..80
    tab.groups.push_back(Group("Open", 1));      // header 90..110, row 110..130
    // With content from x=0, the groups span x 10..90. The right and bottom edges are exclusive,
    // which is why x=90 and y=50 miss.
    tab.LayoutGroups(RECT{0, 0, 100, 300}, 0);
    CObjectBarGroup& unnamed = tab.groups.front();
    CObjectBarGroup& shut = *std::next(tab.groups.begin());
    CObjectBarGroup& open = tab.groups.back();
    struct Case {
        POINT point;
        CObjectBarGroup* header;
        CObjectBarGroup* group;
        const char* item;  // caption in the group found, null for none
    };
    const Case cases[] = {
        {{10, 10}, nullptr, &unnamed, "item0"},
        {{89, 49}, nullptr, &unnamed, "item1"},
        {{90, 49}, nullptr, nullptr, nullptr},
        {{10, 50}, nullptr, nullptr, nullptr},  // the gap
        {{10, 60}, &shut, &shut, nullptr},      // a collapsed group's rows have no height
        {{10, 109}, &open, &open, nullptr},
        {{10, 110}, nullptr, &open, "item0"},
        {{10, 130}, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // The header lookup finds only headers, while the group lookup finds a group by its header
        // or by a visible row.
        EXPECT_EQ(tab.GroupHeaderFromPoint(c.point), c.header);
        CObjectBarGroup* group = tab.GroupFromPoint(c.point);
        EXPECT_EQ(group, c.group);
        const CObjectBarItem* item = group ? group->ItemFromPoint(c.point) : nullptr;
        EXPECT_EQ(item ? item->caption : "", c.item ? c.item : "");
    }
}

// One tab on a client of height H: content 30..H-1. One open group of 5 entries ends 140 below the
// content top (10 + 20 + 100 + 10).
TEST(OutlookLayout, ScrollBarOnlyWhenTheGroupsDoNotFit)
{
    struct Case {
        int height;
        bool bar;
    };
    // At height 171 the content is 30..170, exactly 140 high, so the groups fit. At 170 the
    // content is only 139 high, one pixel short, so the bar appears.
    for (const Case c : {Case{171, false}, Case{170, true}}) {
        SCOPED_TRACE(c.height);
        CObjectBarModel model;
        CObjectBarTab& tab = AddTab(model, "tab");
        tab.groups.push_back(Group("G", 5));
        model.SetCurrentTab(&tab);
        const ol::Layout layout = ol::RecalcLayout(model, W, c.height, ol::ScrollState{}, SCROLL_W);
        EXPECT_EQ(layout.scroll.visible, c.bar);
        // When the bar shows, the content gives up SCROLL_W pixels on the right, and the groups
        // shrink with it.
        const int right = c.bar ? W - 1 - SCROLL_W : W - 1;
        EXPECT_EQ(Tuple(layout.content), std::make_tuple(1, 30, right, c.height - 1));
        EXPECT_EQ(tab.groups.front().rect.right, right - 10);
        if (c.bar) {
            // The maximum is the overflow, 140-139=1, and the page is the content height.
            EXPECT_EQ(layout.scroll.maximum, 1);
            EXPECT_EQ(layout.scroll.page, c.height - 31);
            EXPECT_EQ(Tuple(layout.scroll.bar), std::make_tuple(right, 30, W - 1, c.height - 1));
        }
    }
}

// A scroll position beyond the end (a group was collapsed meanwhile) comes back to the end, and the
// groups are laid out with the position the bar shows.
TEST(OutlookLayout, ScrollPositionStaysWithinTheGroups)
{
    CObjectBarModel model;
    CObjectBarTab& tab = AddTab(model, "tab");
    tab.groups.push_back(Group("G", 20));  // 10 + 420 + 10 = 440 below the content top
    model.SetCurrentTab(&tab);
    ol::ScrollState shown;
    shown.visible = true;
    // On a 200-high client the content is 169 high, so the end is 440-169=271. A position of 1000
    // is clamped to 271 and -5 to 0, and the group top moves to 40 minus the kept position.
    for (const auto& [asked, expected] : {std::pair{50, 50}, std::pair{1000, 440 - 169}, std::pair{-5, 0}}) {
        shown.position = asked;
        const ol::Layout layout = ol::RecalcLayout(model, W, 200, shown, SCROLL_W);
        EXPECT_EQ(layout.scroll.position, expected);
        EXPECT_EQ(tab.groups.front().rect.top, 40 - expected);
    }
    // Shown for the first time, the bar starts at the top whatever it held.
    shown.visible = false;
    shown.position = 50;
    EXPECT_EQ(ol::RecalcLayout(model, W, 200, shown, SCROLL_W).scroll.position, 0);
}
