/*
 * Lays out a group as stacked rows, the header first when the group is named, and finds the entry
 * under a point. SetRect stores the header height it was given so that GetHeaderRect reports that
 * same height later. ItemFromPoint only sees the entry rectangles that the last SetRect wrote.
 */
#include "CObjectBarGroup.h"

#include "OutlookLayout.h"

CObjectBarItem& CObjectBarGroup::AddItem(CObjectBarItem item)
{
    return items.emplace_back(std::move(item));
}

void CObjectBarGroup::SetRect(RECT row, const outlooklayout::Metrics& metrics)
{
    using namespace outlooklayout;
    rect = row;
    m_headerHeight = metrics.headerHeight;
    if (name.empty())
        rect.bottom = rect.top;
    else
        row = OffsetRect(row, 0, m_headerHeight);
    for (CObjectBarItem& item : items) {
        // A collapsed group gives each entry a zero-height row at the current row's top, and
        // rect.bottom is left at the header's bottom.
        if (!open) {
            item.rect = RECT{row.left, row.top, row.right, row.top};
            continue;
        }
        item.rect = row;
        rect.bottom = row.bottom;
        row = OffsetRect(row, 0, metrics.itemHeight);
    }
}

RECT CObjectBarGroup::GetHeaderRect() const
{
    return RECT{rect.left, rect.top, rect.right, name.empty() ? rect.top : rect.top + m_headerHeight};
}

CObjectBarItem* CObjectBarGroup::ItemFromPoint(POINT point)
{
    for (CObjectBarItem& item : items)
        if (outlooklayout::PtInRect(item.rect, point))
            return &item;
    return nullptr;
}
