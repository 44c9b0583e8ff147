#pragma once
// The rows of the keyword tables that the controls share, each defined once: keyword, handler and
// flags together. A control's table names the shared rows its keywords include beside its own
// rows; every table starts with Nothing and ends with End.

#include "CUserControl.h"

class CommonRow {
public:
    static constexpr CONTROLKEYWORD Nothing{" ", &CUserControl::NothingRow, 0};
    static constexpr CONTROLKEYWORD BackgroundColor{"backgroundcolor", &CUserControl::BackgroundColorRow, KW_SAVED};
    static constexpr CONTROLKEYWORD Bitmap{"bitmap", &CUserControl::BitmapRow, KW_SAVED};
    static constexpr CONTROLKEYWORD Caption{"caption", &CUserControl::CaptionRow, KW_SAVED};
    static constexpr CONTROLKEYWORD Click{"click", &CUserControl::ClickRow, KW_SAVED};
    static constexpr CONTROLKEYWORD Connection{"connection", &CUserControl::ConnectionRow, KW_COMMAND};
    static constexpr CONTROLKEYWORD Font{"font", &CUserControl::FontRow, KW_SAVED};
    static constexpr CONTROLKEYWORD Interval{"interval", &CUserControl::IntervalRow, KW_SAVED};
    static constexpr CONTROLKEYWORD Layer{"layer", &CUserControl::LayerRow, KW_COMMAND};
    static constexpr CONTROLKEYWORD Level{"level", &CUserControl::LayerRow, KW_COMMAND};
    static constexpr CONTROLKEYWORD TextColor{"textcolor", &CUserControl::TextColorRow, KW_SAVED};
    static constexpr CONTROLKEYWORD End{nullptr, nullptr, 0};

    // Every shared keyword row, in byte order.
    static constexpr CONTROLKEYWORD Shared[] = {BackgroundColor, Bitmap, Caption, Click, Connection,
                                                Font, Interval, Layer, Level, TextColor};
};
