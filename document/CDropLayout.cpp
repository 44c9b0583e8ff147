/*
 * Snaps drop points to a grid and lays the dropped windows out on the page. Positions are kept in
 * 64 bits and cut to int only when returned, so sums near the ends of the int range do not
 * overflow.
 */
#include "CDropLayout.h"

#include <algorithm>
#include <climits>

CDropLayout::CDropLayout(POINT start, int pageWidth, int pageHeight)
    : m_startX(start.x), m_startY(start.y), m_x(start.x), m_y(start.y), m_pageWidth(pageWidth),
      m_pageHeight(pageHeight)
{
}

// Wide arithmetic: coordinates from a line may be near the ends of the int range.
POINT CDropLayout::SnapToGrid(POINT point, int step)
{
    if (step <= 1)
        return point;
    // Rounds to the nearest multiple, halves up: with step 10, 14 gives (14+5)/10*10 = 10 and 15
    // gives 20.
    auto snap = [step](int32_t value) { return ToCoordinate((int64_t(value) + step / 2) / step * step); };
    return POINT{snap(point.x), snap(point.y)};
}

POINT CDropLayout::Place(int width, int height)
{
    if (m_y + height > m_pageHeight) {
        m_x += width;
        m_y = m_startY;
    }
    if (m_x + width > m_pageWidth) {
        m_x = m_startX;
        m_y += height;
    }
    // Clamped at 0, so no place lies left of or above the page.
    m_x = std::max<int64_t>(m_x, 0);
    m_y = std::max<int64_t>(m_y, 0);
    // The far edge must stay a coordinate too.
    const POINT placed{ToCoordinate(std::min<int64_t>(m_x, int64_t(INT_MAX) - std::max(width, 0))),
                       ToCoordinate(std::min<int64_t>(m_y, int64_t(INT_MAX) - std::max(height, 0)))};
    // The cursor moves past the placed window: down for a wide one, right for a tall or square
    // one.
    if (width > height)
        m_y += height;
    else
        m_x += width;
    return placed;
}

int32_t CDropLayout::ToCoordinate(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }
