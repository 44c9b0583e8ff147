/*
 * Defines the solar-thermal display's keywords. Each data row turns one of the five 32-bit point
 * values into a text. The constructor gives the record display a 20-byte image with
 * numbered-record storage. The channel expects five records of NUMBERED_RECORD_SIZE bytes each.
 */
#include "house/SOLARPROPERTIES.h"

#include "house/RecordRows.h"

namespace {

int PointValue(const CRecordDisplay* control, SOLARPROPERTIES::Point point)
{
    // Point numbers start at 1, so point n sits at byte 4 × (n − 1). For example, Laufzeit (1) is
    // at 0 and Tagesgesamtzeit (5) is at 16.
    return control->Int32At(4 * (size_t(point) - 1));
}

template <SOLARPROPERTIES::Point P>
BOOL TemperatureRow(REQUESTITEM* request, CRecordDisplay* control)
{
    return GetDataText(request, DataFormat("%d \u00B0C", PointValue(control, P)));
}

BOOL LaufzeitRow(REQUESTITEM* request, CRecordDisplay* control)
{
    const int minutes = PointValue(control, SOLARPROPERTIES::Laufzeit);
    // The run time is a count of minutes shown as hours:minutes, so 135 becomes "02:15".
    return GetDataText(request, DataFormat("%02d:%02d", minutes / 60, minutes % 60));
}

BOOL SolarpumpeRow(REQUESTITEM* request, CRecordDisplay* control)
{
    // Any nonzero pump value shows "Ein", and zero shows "Aus".
    return GetDataText(request, PointValue(control, SOLARPROPERTIES::Solarpumpe) != 0 ? "Ein" : "Aus");
}

BOOL TagesgesamtzeitRow(REQUESTITEM* request, CRecordDisplay* control)
{
    const int seconds = PointValue(control, SOLARPROPERTIES::Tagesgesamtzeit);
    // The day total is a count of seconds shown as h:mm:ss, so 3725 becomes "1:02:05".
    return GetDataText(request, DataFormat("%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60));
}

}  // namespace

// The five data rows plus the 11 shared rows fill the 16 entries, which is KEYWORD_ROWS + 1. The
// rows stay alphabetical so they sort between "click" and "font".
const std::array<CONTROLKEYWORD, SOLARPROPERTIES::KEYWORD_ROWS + 1> SOLARPROPERTIES::ROWS = RecordDisplayRows({
    RecordRow<&LaufzeitRow>("data.laufzeit"),
    RecordRow<&TemperatureRow<KollektorTemperatur>>("data.kollektortemp"),
    RecordRow<&SolarpumpeRow>("data.solarpumpe"),
    RecordRow<&TemperatureRow<SpeicherTemperatur>>("data.speichertemp"),
    RecordRow<&TagesgesamtzeitRow>("data.tagesgesamtzeit"),
});

const CUserControl::Keywords SOLARPROPERTIES::KEYWORDS{ROWS.data(), Lookup::Linear, "Solar Keyword not found: %s\n"};

const MulticastKind SOLARPROPERTIES::CHANNEL{
    1500,
    POINTS * NUMBERED_RECORD_SIZE,
    15000,
    "Solar error in bind\n",
    "error in setsockopt (IP_ADD_MEMBERSHIP) %ld\n",
    "Solar error in recvfrom %d\n",
    "solar recvfrom %d bytes received (%s)\n",
    "Solar %ld\n",
};

SOLARPROPERTIES::SOLARPROPERTIES() : CRecordDisplay(KEYWORDS, &CHANNEL, 4 * POINTS, StoreKind::NumberedRecords) {}
