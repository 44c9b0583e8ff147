// The outlook bar on screen: tab changes, group toggles, hover feedback and scrolling, checked by
// the colours at known points (text pixels depend on the machine's fonts).
#include "COutlookBar.h"
#include "TestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ol = outlooklayout;

namespace {

// Turns an offset from a rectangle's top-left corner into a widget point, so a check lands a few
// pixels inside a button, header or row rather than on its border.
QPoint Inside(const RECT& rect, int dx, int dy)
{
    return QPoint(rect.left + dx, rect.top + dy);
}

// A pixel of the open or collapsed mark at a header's right edge.
QPoint Glyph(const RECT& header)
{
    // The point is fixed relative to the header's right and top edges, so it follows the header
    // when a tab change or scrolling moves it.
    return QPoint(header.right - 6, header.top + 9);
}

// Each test starts with two tabs: "Short" with two rows and "Long" with twenty. Short is current,
// and the bar is 200 by 300 pixels, shown and laid out.
class OutlookBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = std::make_unique<COutlookBar>();
        // Short's two rows fit the 300-pixel bar, while Long's twenty do not, which is what makes
        // the scroll bar appear in the tests that press Long.
        AddTab("Short", 2);
        AddTab("Long", 20);
        bar->GetModel().SetCurrentTab(&Tab("Short"));
        bar->resize(200, 300);
        bar->show();
        // The pixel checks grab the widget, so the window must be exposed first; the ASSERT stops
        // the test if it never is.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        // Laid out again after showing, so the rectangles the tests read match the final size of
        // the widget.
        bar->RecalcLayout();
    }

    void AddTab(const char* name, int items)
    {
        CObjectBarTab& tab = bar->GetModel().GetTabs().emplace_back(name);
        CObjectBarGroup& group = tab.groups.emplace_back(std::string(name) + " group");
        for (int i = 0; i < items; ++i)
            group.AddItem(CObjectBarItem("entry", "", "textbox=" + std::to_string(i)));
    }
    // The name must be one added in SetUp, because the found tab is dereferenced without a check.
    CObjectBarTab& Tab(const char* name) { return *bar->GetModel().FindTab(name); }
    CObjectBarGroup& Group(const char* tab) { return Tab(tab).groups.front(); }
    // Each call grabs the widget anew, so the colour reflects the repaint caused by the last mouse
    // event.
    QColor Pixel(QPoint at) const { return bar->grab().toImage().pixelColor(at); }
    void Press(QPoint at) { QTest::mouseClick(bar.get(), Qt::LeftButton, {}, at); }
    // The layout colour constants are used as QRgb values, and fromRgb ignores their alpha byte.
    static QColor Rgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

    // It is declared before the bar, so it is destroyed after the bar and outlives anything the
    // bar writes.
    TempProgramFolder folder;  // the bar writes its catalogue there
    std::unique_ptr<COutlookBar> bar;
};

TEST_F(OutlookBar, PaintsButtonsContentHeadersAndRows)
{
    const CObjectBarGroup& group = Group("Short");
    const struct {
        QPoint at;
        QColor colour;
    } points[] = {
        {Inside(Tab("Short").rect, 3, 3), bar->palette().color(QPalette::Button)},
        {Inside(Tab("Long").rect, 3, 3), bar->palette().color(QPalette::Button)},
        {Inside(bar->GetContentRect(), 4, 4), Rgb(ol::CONTENT_BACKGROUND)},
        {Inside(group.rect, 3, 3), Rgb(ol::HEADER_FILL)},
        {Glyph(group.GetHeaderRect()), Rgb(ol::HEADER_TEXT)},
        {Inside(group.items.front().rect, 3, 3), Rgb(ol::ITEM_FILL)},
        {QPoint(group.rect.left + 3, group.rect.bottom + 3), Rgb(ol::CONTENT_BACKGROUND)},
    };
    // One grab serves every point, and on failure the message gives the coordinates of the point
    // that did not match.
    const QImage shown = bar->grab().toImage();
    for (const auto& point : points)
        EXPECT_EQ(shown.pixelColor(point.at), point.colour) << point.at.x() << "," << point.at.y();
}

TEST_F(OutlookBar, PressedTabBecomesCurrentLaidOutFromItsTop)
{
    Press(Inside(Tab("Long").rect, 5, 5));
    ASSERT_EQ(bar->GetModel().GetCurrentTab(), &Tab("Long"));
    QScrollBar* scroll = bar->GetScrollBar();
    ASSERT_TRUE(scroll->isVisible());
    // The first group starts 10 pixels below the content top, the gap the layout leaves above each
    // group.
    const int top = bar->GetContentRect().top + 10;
    EXPECT_EQ(Group("Long").rect.top, top);

    // A scroll value of 100 moves the groups up by exactly 100 pixels.
    scroll->setValue(100);
    EXPECT_EQ(Group("Long").rect.top, top - 100);
    // The current tab's own button and another tab and back: each time from the top.
    for (const char* name : {"Long", "Short", "Long"}) {
        scroll->setValue(100);
        Press(Inside(Tab(name).rect, 5, 5));
        EXPECT_EQ(bar->GetModel().GetCurrentTab(), &Tab(name));
        EXPECT_EQ(Group(name).rect.top, bar->GetContentRect().top + 10) << name;
        // Only Long overflows the content, so the bar shows for it and hides again for Short.
        EXPECT_EQ(scroll->isVisible(), std::string(name) == "Long");
        EXPECT_EQ(Pixel(Inside(Group(name).rect, 3, 3)), Rgb(ol::HEADER_FILL)) << name;
    }
}

TEST_F(OutlookBar, PressedHeaderTogglesItsGroup)
{
    CObjectBarGroup& group = Group("Short");
    // Both points are taken from the open layout, so after collapsing, the row point lies where
    // the row used to be.
    const QPoint row = Inside(group.items.front().rect, 3, 3);
    const QPoint glyph = Glyph(group.GetHeaderRect());
    Press(Inside(group.GetHeaderRect(), 5, 5));
    EXPECT_FALSE(group.open);
    // A collapsed group keeps only its 20-pixel header.
    EXPECT_EQ(group.rect.bottom - group.rect.top, 20);
    EXPECT_EQ(Pixel(row), Rgb(ol::CONTENT_BACKGROUND));
    EXPECT_EQ(Pixel(glyph), Rgb(ol::HEADER_TEXT));
    Press(Inside(group.GetHeaderRect(), 5, 5));
    EXPECT_TRUE(group.open);
    EXPECT_EQ(Pixel(row), Rgb(ol::ITEM_FILL));
    // A press on an entry neither toggles nor changes the tab.
    Press(row);
    EXPECT_TRUE(group.open);
    EXPECT_EQ(bar->GetModel().GetCurrentTab(), &Tab("Short"));
}

TEST_F(OutlookBar, HoverMarksHeaderAndButtonAndGoesWithATabChange)
{
    const RECT header = Group("Short").GetHeaderRect();
    QTest::mouseMove(bar.get(), Inside(header, 5, 5));
    EXPECT_EQ(Pixel(Glyph(header)), Rgb(ol::HEADER_TEXT_HOVER));
    const RECT button = Tab("Long").rect;
    const QPoint lowerEdge(button.left + 5, button.bottom - 1);
    // The edge colour is sampled before hovering, so the later check does not depend on the
    // palette.
    const QColor unhovered = Pixel(lowerEdge);
    QTest::mouseMove(bar.get(), Inside(button, 5, 5));
    // Hovering the Long button turns its lower edge black, and the header loses its hover at the
    // same moment.
    EXPECT_EQ(Pixel(lowerEdge), QColor(Qt::black));
    EXPECT_EQ(Pixel(Glyph(header)), Rgb(ol::HEADER_TEXT)) << "the group is left";

    QTest::mouseMove(bar.get(), Inside(header, 5, 5));
    Press(Inside(Tab("Long").rect, 5, 5));
    // The tab change clears the hovered group, even though the pointer had last rested on a header
    // of the old tab.
    EXPECT_EQ(bar->GetHoverGroup(), nullptr);
    Press(Inside(Tab("Short").rect, 5, 5));
    // The header rectangle is read again because Short was laid out anew when it became current.
    const RECT again = Group("Short").GetHeaderRect();
    EXPECT_EQ(Pixel(Glyph(again)), Rgb(ol::HEADER_TEXT));
    EXPECT_EQ(Pixel(QPoint(Tab("Long").rect.left + 5, Tab("Long").rect.bottom - 1)), unhovered);
}

TEST_F(OutlookBar, HoverGoesWhenThePointerLeavesTheBar)
{
    const CObjectBarGroup& group = Group("Short");
    QTest::mouseMove(bar.get(), Inside(group.items.front().rect, 5, 5));
    ASSERT_EQ(bar->GetHoverItem(), &group.items.front());
    // A Leave event is sent directly, without moving the pointer out, and it is enough to clear
    // both the hovered item and the hovered group.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar.get(), &leave);
    EXPECT_EQ(bar->GetHoverItem(), nullptr);
    EXPECT_EQ(bar->GetHoverGroup(), nullptr);
    EXPECT_EQ(Pixel(Glyph(group.GetHeaderRect())), Rgb(ol::HEADER_TEXT));
}

TEST_F(OutlookBar, LineDownAtTheEndStaysAtTheEnd)
{
    Press(Inside(Tab("Long").rect, 5, 5));
    QScrollBar* scroll = bar->GetScrollBar();
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One line step scrolls by 30 pixels, and the groups move up by the same amount.
    EXPECT_EQ(scroll->value(), 30);
    EXPECT_EQ(Group("Long").rect.top, bar->GetContentRect().top + 10 - 30);
    scroll->triggerAction(QAbstractSlider::SliderToMaximum);
    const int end = scroll->value();
    // A line step at the maximum changes nothing.
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(scroll->value(), end);
    // At the end the last group and its gap meet the content bottom.
    EXPECT_EQ(Group("Long").rect.bottom + 10, bar->GetContentRect().bottom);
    EXPECT_EQ(Pixel(Inside(Group("Long").items.back().rect, 3, 3)), Rgb(ol::ITEM_FILL));
}

} // namespace

namespace {

// A file added to a folder of the current tab shows at the next refresh, laid out in its group.
TEST(OutlookBarRefresh, NewFileOfTheCurrentTabIsListedAndLaidOut)
{
    TempProgramFolder folder;
    folder.write("Temp/User Controls/First.pn", "");
    // The bar is never shown here: loading, layout and the timer refresh all work on a hidden
    // widget.
    COutlookBar bar;
    bar.resize(200, 400);
    bar.LoadUserControls();
    bar.RecalcLayout();
    bar.OnTimer();
    // The reference is held across the next OnTimer, so the check relies on the same group object
    // gaining the new row.
    CObjectBarGroup& local = bar.GetModel().GetCurrentTab()->groups.back();
    ASSERT_EQ(local.name, "Locally Used");
    ASSERT_EQ(local.items.size(), 1u);
    folder.write("Temp/User Controls/Second.pn", "");
    bar.OnTimer();
    ASSERT_EQ(local.items.size(), 2u);
    const RECT& added = local.items.back().rect;
    EXPECT_EQ(added.bottom - added.top, 20);
    // Rows follow each other with no gap, so the new row starts where the first one ends.
    EXPECT_EQ(added.top, local.items.front().rect.bottom);
}

} // namespace
