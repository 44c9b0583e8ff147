#pragma once
// One layer of a project's pages.

#include <cstdint>
#include <string>

struct LAYERENTRY {
    static constexpr size_t TEXT_LIMIT = 4095;

    int32_t active = 0;   // 1 = the active layer
    int32_t number = 0;   // internal 0..31; written as number + 1
    std::string name;
    std::string background;    // picture file, relative to the program folder or absolute
    std::string selectLine;    // runs when the layer becomes active
    std::string deselectLine;  // runs when it stops being active
    uint32_t colour = 0;       // COLORREF of the page
};
