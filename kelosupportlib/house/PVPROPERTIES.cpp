/*
 * Builds the photovoltaic display's keyword table and channel. Each data.* row reads one field of
 * the 80-byte inverter record by its byte offset and formats it as a number and a text. The
 * constructor hands the table, the channel and the record size to the record display with the
 * whole-record store kind.
 */
#include "house/PVPROPERTIES.h"

#include "house/RecordRows.h"

namespace {

// The fields of the inverter record that the keywords read.
constexpr RecordField kString1Voltage{0, "%d V"};
// Offsets are bytes into the record, and the handler chosen in kRows decides how the bytes are
// read. For example, kGridPower at 36 goes through IntegerField as a signed 32-bit value, so 1234
// shows as "1234 W".
constexpr RecordField kString1Current{4, "%g A"};
constexpr RecordField kString2Voltage{8, "%d V"};
constexpr RecordField kString2Current{12, "%g A"};
constexpr RecordField kGridVoltage{28, "%d V"};
constexpr RecordField kGridCurrent{32, "%g A"};
constexpr RecordField kGridPower{36, "%d W"};
constexpr RecordField kEnergy{52, "%.1f kWh"};
// kRun and kStatus are single flag bytes at 76 and 77. A nonzero byte gives "online" or "ein", and
// zero gives "offline" or "aus".
constexpr RecordField kRun{76, "online", "offline"};
constexpr RecordField kStatus{77, "ein", "aus"};

// The ten data rows stay in alphabetical keyword order so they sort between the shared "click" and
// "font" rows. With the 11 shared rows, the table has 21 entries.
constexpr auto kRows = RecordDisplayRows({
    RecordRow<&FloatField<kEnergy>>("data.energie"),
    RecordRow<&IntegerField<kGridPower>>("data.netzleistung"),
    RecordRow<&IntegerField<kGridVoltage>>("data.netzspannung"),
    RecordRow<&FloatField<kGridCurrent>>("data.netzstrom"),
    RecordRow<&FlagField<kRun>>("data.run"),
    RecordRow<&FlagField<kStatus>>("data.status"),
    RecordRow<&IntegerField<kString1Voltage>>("data.string1.spannung"),
    RecordRow<&FloatField<kString1Current>>("data.string1.strom"),
    RecordRow<&IntegerField<kString2Voltage>>("data.string2.spannung"),
    RecordRow<&FloatField<kString2Current>>("data.string2.strom"),
});

}  // namespace

const CUserControl::Keywords PVPROPERTIES::KEYWORDS{kRows.data(), Lookup::Linear, "PV Keyword not found: %s\n"};

const MulticastKind PVPROPERTIES::CHANNEL{
    1503,
    RECORD_SIZE,
    15000,
    "PV error in bind\n",
    "error in setsockopt (IP_ADD_MEMBERSHIP) %ld\n",
    "PV error in recvfrom %d\n",
    "pv recvfrom %d bytes received (%s)\n",
    "PV %ld\n",
};

PVPROPERTIES::PVPROPERTIES() : CRecordDisplay(KEYWORDS, &CHANNEL, RECORD_SIZE, StoreKind::WholeRecord) {}
