#pragma once
// The heating controller's consumption pop-up: today's, this week's (with the week number), this
// month's, this year's and the total fuel consumption, worked out from the burner run-time
// counters at 2 litres per burner hour. One at a time; a click into it closes it.

#include "CControlPopup.h"

#include <array>
#include <string>

#include <ctime>

class CLogamaticData;
class LOGAMATICPROPERTIES;

class CLogamaticInfoWindow : public CControlPopup<CLogamaticInfoWindow, LOGAMATICPROPERTIES> {
public:
    static constexpr const char* CLASS_NAME = "LOGAMATICINFO";
    static constexpr const char* TITLE = "LogamaticInfo";
    static constexpr int WIDTH = 330;
    static constexpr int HEIGHT = 140;

    using CControlPopup::CControlPopup;

protected:
    void PaintClient(QPainter& dc, const QSize& client) override;
};

// Opens the pop-up for the control in the middle of the screen, or closes the open one.
void ToggleLogamaticInfo(LOGAMATICPROPERTIES& control);
// Litres used since a counter reading (0 while the counter is 0).
float LogamaticConsumptionSince(int32_t counter, int32_t reading);

// The pop-up's five lines, label and value, from the data image on a local date.
struct LogamaticInfoLine {
    std::string label;
    std::string value;
};
std::array<LogamaticInfoLine, 5> LogamaticInfoLines(const CLogamaticData& data, const std::tm& date);
