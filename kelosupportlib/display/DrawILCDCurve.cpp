/*
 * Turns a FILTERRESPONSE into calls on the display writer. After the opening calls, the response's
 * points follow, one call each, with x counted from 10 and y mapped through Row. The first two
 * sections then get a box of five text lines each.
 */
#include "display/DrawILCDCurve.h"

#include <cstdio>

namespace {

// Display rows: a screen point's y (0 dB at 150, 10 per dB) a third as tall, 0 dB on row 68.
uint16_t Row(int32_t y) { return uint16_t(y / 3 + 18); }

std::string Format(const char* format, double value)
{
    char text[32];
    snprintf(text, sizeof text, format, value);
    return text;
}

void DrawSectionBox(CILCDWriter& display, const EQSECTION& section, uint16_t left)
{
    display.CK(left, 155);
    display.ACB(255, 255, 255);
    display.ACF(0, 0, 0);
    display.DR(9, 90, 80);
    const std::string lines[] = {EqTypeName(section.type), Format("%.1f Hz", section.frequency),
                                 Format("%.1f dB", section.gain), EqSlopeName(section.order),
                                 Format("%.1f", section.q)};
    // The five lines sit 15 units apart, on rows 160, 175, 190, 205 and 220.
    uint16_t row = 160;
    for (const std::string& line : lines) {
        display.CK(left + 10, row);
        display.DT(line);
        row += 15;
    }
}

}  // namespace

void DrawILCDCurve(CILCDWriter& display, const FILTERRESPONSE& response)
{
    display.ACB(0, 0, 0);
    display.CK(11, 11);
    display.De(296, 116);
    display.ACF(0, 225, 0);
    const auto& points = response.Points();
    if (!points.empty())
        display.CK(10, Row(points.front().y));
    for (size_t i = 0; i < points.size(); ++i)
        display.DL(uint16_t(i + 10), Row(points[i].y));
    for (int index = 0; index < 2 && index < response.SectionCount(); ++index)
        DrawSectionBox(display, response.Section(index), uint16_t(45 + 160 * index));
}
