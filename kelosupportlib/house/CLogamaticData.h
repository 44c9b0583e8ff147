#pragma once
// The data image of one heating controller: the storage of its 48 data points as the gateway
// sends them, stored from gateway datagrams on the receive thread and read and changed by the
// keywords on the user-interface thread (under one lock), and the change datagram that sends the
// points a keyword changed back to the gateway. The changed marks belong to the data-point table
// and so are shared by every heating controller of the process. A marked point keeps the value
// set until its change datagram is built: the gateway's records do not overwrite it meanwhile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A row of a data-point table.
struct DATAPOINT {
    const char* name;
    uint16_t offset;    // of the point's storage in the data image
    uint8_t width;      // bytes taken from a received record: 1, 4 or 6
    uint8_t sendWidth;  // bytes sent back: 0 (never sent), 4 or 6
};

class CLogamaticData {
public:
    static constexpr int POINTS = 48;
    static constexpr size_t RECORD_SIZE = 8;
    static constexpr size_t DATAGRAM_SIZE = POINTS * RECORD_SIZE;  // from the gateway
    static constexpr size_t MAX_RECORDS = 32;                      // in a change datagram
    static constexpr size_t IMAGE_SIZE = 225;

    // The point numbers (1..48) the keywords address.
    enum Point : int {
        AussenTemperatur = 1,
        AussenTemperaturGedaempft = 2,
        Brenneransteuerung = 3,
        Brennerlaufzeit = 4,
        BrennerlaufzeitJahr = 5,
        BrennerlaufzeitMonat = 6,
        BrennerlaufzeitTag = 7,
        BrennerlaufzeitWoche = 8,
        HK1Betriebswert2 = 9,
        HK1Sommerab = 10,
        HK1Sp1 = 11,
        HK2Betriebswert2 = 25,
        HK2Sommerab = 26,
        HK2Sp1 = 27,
        KonfigurationGeladen = 41,
        Warmwasser = 42,
        WarmwasserIst = 43,
        WarmwasserMin = 44,
        WarmwasserSoll = 45,
        Zirkulation = 46,
        Zirkulationaktiv = 47,
        Zirkulationszeit = 48,
    };

    // The table in point order (row = point - 1).
    static const std::array<DATAPOINT, POINTS> LogamaticDataPoints;

    // Stores the records of a gateway datagram of DATAGRAM_SIZE bytes, each under its own number;
    // records numbered outside 1..48 are traced and skipped, and so are the records of marked
    // points (and of the point sharing a marked point's storage). Marks are not touched.
    void Store(const uint8_t* datagram, size_t size);

    uint8_t Byte(int point, int index) const;
    int32_t Int32(int point) const;
    // Changes one byte of the point's value, or its whole 32-bit value, and marks the point.
    void SetByte(int point, int index, uint8_t value);
    void SetInt32(int point, int32_t value);

    // Builds the change datagram from the marked points in table order: a record of each marked
    // point that is sent back, at most MAX_RECORDS of them; the marks of the points it went through
    // are cleared, those beyond a full datagram stay for the next one. Empty when none is marked.
    std::vector<uint8_t> TakeChanges() const;

    static void Mark(int point);
    static bool AnyMarked();
    static bool IsMarked(int point);
    static void ClearMarks();

private:
    mutable std::mutex m_mutex;
    std::array<uint8_t, IMAGE_SIZE> m_image{};
};

// ---- the values' forms ----------------------------------------------------------------------------

// A switch point's text ("Mo 1  6:30") from its day and time bytes.
std::string SwitchPointText(uint8_t day, uint8_t time);
// Reads a switch-point text; false when not even the day word is there. A missing state, hour or
// minute counts as 0.
bool ParseSwitchPoint(const char* text, uint8_t& day, uint8_t& time);
// The fuel left, from the burner counter in minutes; 0 for a counter of 0.
float Restmenge(int32_t counter);
