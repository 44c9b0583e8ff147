#pragma once
// The geometry of the outlook bar without a window: tab buttons, the content area between the
// upper and lower buttons, the groups laid out in it and the vertical scroll bar's state.

#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>

class CObjectBarModel;
class CObjectBarTab;

namespace outlooklayout {

constexpr int FIRST_TAB_TOP = 1;
constexpr int ICON_OFFSET = 2;        // right of and below an item row's top-left corner
constexpr int CAPTION_OFFSET = 22;    // from an item row's left edge
constexpr int LINE_STEP = 30;         // scroll step of the arrows
constexpr int GLYPH_SIZE = 13;        // the open or collapsed mark at a header's right edge
constexpr int TEXT_PADDING = 4;       // free on either side of a tab's or an entry's text

// Colours as 0xRRGGBB.
constexpr uint32_t CONTENT_BACKGROUND = 0xFFFFCE;
constexpr uint32_t HEADER_FILL = 0xA0A0DC;
constexpr uint32_t HEADER_TEXT = 0xFFFFFF;
constexpr uint32_t HEADER_TEXT_HOVER = 0x0000C8;
constexpr uint32_t ITEM_FILL = 0xE6E6F0;
constexpr uint32_t ITEM_TEXT = 0x000000;
constexpr uint32_t ITEM_TEXT_HOVER = 0xFF0000;
constexpr uint32_t TAB_TEXT_HOVER = 0x0000C8;

// The distances a bar's build may choose; the defaults are the workspace's bar.
struct Metrics {
    int tabHeight = 29;       // from one tab button to the next
    int firstTabBottom = 30;  // the first button runs from FIRST_TAB_TOP to here
    int groupMargin = 10;     // left, right and top inside the content area
    int headerHeight = 20;
    int itemHeight = 20;
    int groupGap = 10;
};

// Left <= x < right and top <= y < bottom.
inline bool PtInRect(const RECT& rect, POINT point)
{
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

inline RECT OffsetRect(RECT rect, int dx, int dy)
{
    return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// The vertical scroll bar: shown only when the groups do not fit. Positions run from 0 to
// `maximum`, the end of the groups then meeting the content bottom.
struct ScrollState {
    bool visible = false;
    int position = 0;
    int maximum = 0;
    int page = 0;
    RECT bar{};  // where the scroll bar lies while it is shown
};

struct Layout {
    RECT content{};  // where the groups are drawn, the scroll bar left out
    ScrollState scroll;
};

// Places the tab buttons (the current one and those above it from the top, the rest upwards from
// the bottom edge) and answers the content rectangle between them.
RECT LayoutTabs(std::list<CObjectBarTab>& tabs, const CObjectBarTab* current, int width, int height,
                const Metrics& metrics = {});

// Lays out the tab buttons and the current tab's groups for a client area of width x height.
// `scroll` is the scroll bar as it is now; the answer is how it must be.
Layout RecalcLayout(CObjectBarModel& model, int width, int height, const ScrollState& scroll, int scrollBarWidth,
                    const Metrics& metrics = {});

// The width of a bar in which no text of any tab is cut: tab names, group names beside the header's
// mark (both centred) and entry captions, with the scroll bar shown. `textWidth` measures a text.
int LabelsWidth(const CObjectBarModel& model, const std::function<int(const std::string&)>& textWidth,
                int scrollBarWidth, const Metrics& metrics = {});

// The first tab whose button holds the point, or null.
CObjectBarTab* TabFromPoint(std::list<CObjectBarTab>& tabs, POINT point);

} // namespace outlooklayout
