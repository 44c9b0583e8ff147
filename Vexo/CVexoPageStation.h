#pragma once
// What the pages of a station's configuration window need of the station beyond its model: the
// polled state, the CAN address and a way to hand it keyword lines as if they came from the
// project (load code 0).

#include <string>

struct VexoStationState;

class CVexoPageStation {
public:
    virtual ~CVexoPageStation() = default;
    virtual VexoStationState& PageState() = 0;
    virtual int PageAddress() = 0;
    // 1 when the station took the line.
    virtual long PageLine(const std::string& line) = 0;
};
