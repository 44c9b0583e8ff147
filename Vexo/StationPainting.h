#pragma once
// How a wall station looks on its page: the symbol, the state field chosen by the status word,
// the online lamp while connected and the CAN address.

#include <cstdint>
#include <string>

class CStationPictures;
class QPainter;

struct StationLook {
    uint32_t status = 0;
    bool connected = false;
    int address = 0;
};

struct StationStateText {
    const char* text;    // null: nothing drawn
    uint32_t fill;       // COLORREF
};

// The first state of the status word that matches, in the order of precedence.
StationStateText StationStateOf(uint32_t status);
void PaintStation(QPainter& dc, const CStationPictures& pictures, const StationLook& look);
