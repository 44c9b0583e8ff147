#pragma once
// The touch display's reports as they come in over the serial line: 7 bytes each, beginning with
// 'K'. Bytes arrive in pieces of any size; the buffer keeps them until a report is complete and
// drops what cannot begin one (late acknowledges, noise), so a report split across reads is read
// whole and a stray byte never shifts the next report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// One touch report.
struct ILCDTOUCH {
    enum Kind : uint8_t { Drag = 1, SelectFirst = 2, SelectSecond = 3 };
    uint8_t kind = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t last = 0;  // not used by the display's reports
};

class CILCDReportBuffer {
public:
    static constexpr size_t REPORT_SIZE = 7;
    static constexpr uint8_t REPORT_START = 'K';

    void Append(const uint8_t* bytes, size_t count);
    // The next complete report; none while no complete one is buffered.
    std::optional<ILCDTOUCH> Next();
    // Bytes dropped since the buffer was made, for the trace.
    size_t Dropped() const { return m_dropped; }

private:
    // The bytes not taken yet.
    std::string m_bytes;
    size_t m_dropped = 0;
};
