#pragma once
// The electricity-meter display: a button-like control that mirrors a meter's consumption total
// and whether it is online, received from its gateway over the building-automation channel as one
// 64-byte record, and offers them as numbers and texts through its data.* keywords.

#include "house/CRecordDisplay.h"

class STROMPROPERTIES : public CRecordDisplay {
public:
    static constexpr size_t RECORD_SIZE = 64;
    static const Keywords KEYWORDS;
    // The channel of the meter's gateway: port 1504, one record of 64 bytes.
    static const MulticastKind CHANNEL;

    STROMPROPERTIES();
};
