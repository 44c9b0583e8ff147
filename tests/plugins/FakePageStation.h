#pragma once
// The station as the configuration window's pages see it: a polled state the test sets, a CAN
// address, and the lines handed to the station.

#include "CVexoPageStation.h"
#include "VexoStationState.h"

#include <string>
#include <vector>

class FakePageStation : public CVexoPageStation {
public:
    VexoStationState& PageState() override { return state; }
    int PageAddress() override { return address; }
    long PageLine(const std::string& line) override
    {
        lines.push_back(line);
        return 1;
    }

    VexoStationState state;
    int address = 7;
    std::vector<std::string> lines;
};
