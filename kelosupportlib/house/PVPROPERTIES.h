#pragma once
// The photovoltaic display: a button-like control that mirrors the operating data of an inverter
// with two module strings, received from its gateway over the building-automation channel as one
// 80-byte record, and offers them as numbers and texts through its data.* keywords.

#include "house/CRecordDisplay.h"

class PVPROPERTIES : public CRecordDisplay {
public:
    static constexpr size_t RECORD_SIZE = 80;
    static const Keywords KEYWORDS;
    // The channel of the inverter's gateway: port 1503, one record of 80 bytes.
    static const MulticastKind CHANNEL;

    PVPROPERTIES();
};
