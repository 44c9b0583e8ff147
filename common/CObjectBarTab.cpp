/*
 * Finds or appends a tab's groups by exact name, stacks them top to bottom in the content area
 * shifted up by the scroll, and hit-tests points against the groups' headers or whole rectangles
 * in list order.
 */
#include "CObjectBarTab.h"

#include "OutlookLayout.h"

CObjectBarGroup* CObjectBarTab::FindGroup(const std::string& groupName)
{
    for (CObjectBarGroup& group : groups) {
        if (group.name == groupName)
            return &group;
    }
    return nullptr;
}

CObjectBarGroup& CObjectBarTab::FindOrAddGroup(const std::string& groupName)
{
    if (CObjectBarGroup* group = FindGroup(groupName))
        return *group;
    return groups.emplace_back(groupName);
}

int CObjectBarTab::LayoutGroups(RECT content, int scroll, const outlooklayout::Metrics& metrics)
{
    using namespace outlooklayout;
    const int margin = metrics.groupMargin;
    RECT row{content.left + margin, content.top + margin, content.right - margin,
             content.top + margin + metrics.headerHeight};
    // A positive scroll moves every group up: scroll 30 puts the first header 30 pixels above
    // content.top plus the margin.
    row = OffsetRect(row, 0, -scroll);
    for (CObjectBarGroup& group : groups) {
        group.SetRect(row, metrics);
        // The next group starts below this group's full height, which SetRect has just set, plus
        // the gap.
        row = OffsetRect(row, 0, group.rect.bottom - group.rect.top + metrics.groupGap);
    }
    return row.top;
}

CObjectBarGroup* CObjectBarTab::GroupHeaderFromPoint(POINT point)
{
    for (CObjectBarGroup& group : groups)
        if (outlooklayout::PtInRect(group.GetHeaderRect(), point))
            return &group;
    return nullptr;
}

CObjectBarGroup* CObjectBarTab::GroupFromPoint(POINT point)
{
    for (CObjectBarGroup& group : groups)
        if (outlooklayout::PtInRect(group.rect, point))
            return &group;
    return nullptr;
}
