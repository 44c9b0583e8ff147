/*
 * Defines the electricity-meter display's two data rows over its 64-byte record. A flag byte at
 * offset 0 gives the online state, and a 32-bit float at 48 gives the consumption, for example
 * 1234.5 as "1234.5 kWh". With the shared rows, this makes a 13-entry keyword table.
 */
#include "house/STROMPROPERTIES.h"

#include "house/RecordRows.h"

namespace {

// The fields of the meter record that the keywords read.
constexpr RecordField kRun{0, "online", "offline"};
constexpr RecordField kConsumption{48, "%.1f kWh"};

constexpr auto kRows = RecordDisplayRows({
    RecordRow<&FloatField<kConsumption>>("data.stromverbrauch"),
    RecordRow<&FlagField<kRun>>("data.run"),
});

}  // namespace

const CUserControl::Keywords STROMPROPERTIES::KEYWORDS{kRows.data(), Lookup::Linear, "STROM Keyword not found: %s\n"};

const MulticastKind STROMPROPERTIES::CHANNEL{
    1504,
    RECORD_SIZE,
    15000,
    "STROM error in bind\n",
    "error in setsockopt (IP_ADD_MEMBERSHIP) %ld\n",
    "STROM error in recvfrom %d\n",
    "strom recvfrom %d bytes received (%s)\n",
    "STROM %ld\n",
};

STROMPROPERTIES::STROMPROPERTIES() : CRecordDisplay(KEYWORDS, &CHANNEL, RECORD_SIZE, StoreKind::WholeRecord) {}
