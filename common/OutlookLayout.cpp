/*
 * Computes the outlook bar's geometry without a window: LayoutTabs writes each tab's button
 * rectangle into the model and yields the content area, RecalcLayout lays out the current tab's
 * groups in it and decides the scroll bar, LabelsWidth sizes a bar, and TabFromPoint hit-tests the
 * buttons of the last layout.
 */
#include "OutlookLayout.h"

#include "CObjectBarModel.h"

#include <algorithm>

namespace outlooklayout {

RECT LayoutTabs(std::list<CObjectBarTab>& tabs, const CObjectBarTab* current, int width, int height,
                const Metrics& metrics)
{
    const int TAB_HEIGHT = metrics.tabHeight;
    RECT content{1, 1, width - 1, height - 1};
    RECT running{1, FIRST_TAB_TOP, width - 1, metrics.firstTabBottom};
    int below = static_cast<int>(tabs.size()) - 1;  // buttons still to come
    bool upper = true;
    for (CObjectBarTab& tab : tabs) {
        tab.rect = running;
        // Buttons up to the current one push the content top down, and only the first button below
        // it sets the content bottom. With no current tab every button stays above.
        if (upper)
            content.top = tab.rect.bottom;
        else if (content.bottom == height - 1)
            content.bottom = tab.rect.top;
        running = OffsetRect(running, 0, TAB_HEIGHT);
        if (&tab == current) {
            // The buttons after the current one are stacked to end at the bottom edge. Three tabs
            // with the first current and height 300 put the second at 300 - 2*29 - 1 = 241 and the
            // third ending at 299.
            const int top = height - below * TAB_HEIGHT - 1;
            running = RECT{1, top, width - 1, top + TAB_HEIGHT};
            upper = false;
        }
        --below;
    }
    return content;
}

Layout RecalcLayout(CObjectBarModel& model, int width, int height, const ScrollState& scroll, int scrollBarWidth,
                    const Metrics& metrics)
{
    Layout layout;
    layout.content = LayoutTabs(model.GetTabs(), model.GetCurrentTab(), width, height, metrics);
    CObjectBarTab* current = model.GetCurrentTab();
    if (!current)
        return layout;
    RECT& content = layout.content;
    // The groups' extent from the content top, so that the last one is never cut off unseen.
    const int end = current->LayoutGroups(content, 0, metrics) - content.top;
    const int visible = content.bottom - content.top;
    if (end <= visible)
        return layout;
    ScrollState& bar = layout.scroll;
    bar.visible = true;
    bar.page = visible;
    bar.maximum = end - visible;
    // A newly shown bar starts at 0, and a kept position is clamped: an extent of 500 with 300
    // visible gives maximum 200, so 250 becomes 200.
    bar.position = scroll.visible ? std::clamp(scroll.position, 0, bar.maximum) : 0;
    content.right -= scrollBarWidth;
    bar.bar = RECT{content.right, content.top, content.right + scrollBarWidth, content.bottom};
    current->LayoutGroups(content, bar.position, metrics);
    return layout;
}

int LabelsWidth(const CObjectBarModel& model, const std::function<int(const std::string&)>& textWidth,
                int scrollBarWidth, const Metrics& metrics)
{
    constexpr int FRAME = 2;  // the content area's one pixel on either side
    // Group rows need the margins and room for the scroll bar; the defaults and a 16-pixel bar
    // give 2 + 20 + 16 = 38.
    const int group = FRAME + 2 * metrics.groupMargin + scrollBarWidth;
    int width = 0;
    for (const CObjectBarTab& tab : model.GetTabs()) {
        width = std::max(width, FRAME + textWidth(tab.name) + 2 * TEXT_PADDING);
        for (const CObjectBarGroup& each : tab.groups) {
            width = std::max(width, group + textWidth(each.name) + 2 * GLYPH_SIZE);
            for (const CObjectBarItem& item : each.items)
                width = std::max(width, group + CAPTION_OFFSET + textWidth(item.caption) + TEXT_PADDING);
        }
    }
    return width;
}

CObjectBarTab* TabFromPoint(std::list<CObjectBarTab>& tabs, POINT point)
{
    for (CObjectBarTab& tab : tabs)
        if (PtInRect(tab.rect, point))
            return &tab;
    return nullptr;
}

} // namespace outlooklayout
