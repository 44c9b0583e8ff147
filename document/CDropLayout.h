#pragma once
// Where the windows of one dropcontrol line go: from the drop point, each window below the last
// when it is wider than high, else to the right; a window that would pass the page's bottom
// starts a new column, one that would pass its right edge a new row.

#include "wintypes.h"

#include <cstdint>

class CDropLayout {
public:
    CDropLayout(POINT start, int pageWidth, int pageHeight);

    // A drop point snapped to a grid of `step` (steps up to 1 leave it as it is).
    static POINT SnapToGrid(POINT point, int step);

    // The place of the next window of the given size; moves on to the one after it.
    POINT Place(int width, int height);

private:
    static int32_t ToCoordinate(int64_t value);

    int64_t m_startX;
    int64_t m_startY;
    int64_t m_x;
    int64_t m_y;
    int m_pageWidth;
    int m_pageHeight;
};
