#pragma once
// Where a moved object may stay: it is pushed out of the objects it overlaps on the active layer,
// along the axis of the smaller overlap, and kept on the page. Free of the document, so the rule
// can be checked case by case.

#include "wintypes.h"

#include <cstdint>
#include <vector>

struct PlacementObject {
    RECT rect{};
    uint32_t layers = 0;    // bit n = layer n
    bool windowed = false;  // a control with a window; pictures and texts are only drawn
};

struct PlacementRules {
    int activeLayer = -1;  // -1: no layer is active, nothing pushes
    bool shift = false;    // Shift held: only pairs with a drawn object push, else only windowed pairs
    int pageWidth = 0;
    int pageHeight = 0;
};

// `others` are the objects of the page in list order, without the moved one.
RECT AdjustObjectRect(const PlacementObject& moved, RECT rect, const std::vector<PlacementObject>& others,
                      const PlacementRules& rules);
