#pragma once
// The solar-thermal display: a button-like control that mirrors five values of a solar-thermal
// system (pump, run time, day total, collector and storage temperature), received from its
// gateway over the building-automation channel as five numbered records, and offers them as
// texts through its data.* keywords.

#include "house/CRecordDisplay.h"

#include <array>

class SOLARPROPERTIES : public CRecordDisplay {
public:
    // The points of a datagram, by number; the image holds point n's value at 4 x (n - 1).
    enum Point { Laufzeit = 1, KollektorTemperatur, Solarpumpe, SpeicherTemperatur, Tagesgesamtzeit };
    static constexpr size_t POINTS = 5;
    static constexpr size_t KEYWORD_ROWS = 15;

    // The rows of the keyword table, which the serial-parser display shares.
    static const std::array<CONTROLKEYWORD, KEYWORD_ROWS + 1> ROWS;
    static const Keywords KEYWORDS;
    // The channel of the solar gateway: port 1500, five records of 6 bytes.
    static const MulticastKind CHANNEL;

    SOLARPROPERTIES();
};
