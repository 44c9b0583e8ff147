#pragma once
// The weather display's copy of the station's record and the change mask that says which groups
// of fields changed since they were last drawn. The receive thread stores datagrams into it, the
// user-interface thread reads and draws it; one lock guards both.

#include "weather/WMR928DATA.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

class CWMR928Data {
public:
    static constexpr size_t DATAGRAM_SIZE = sizeof(WMR928DATA);

    // The change-mask bits of the fields the panel shows (the others are listed with the record's
    // fields in the store table).
    enum Bit : int {
        WindDirection = 0,
        WindSpeed = 1,
        RainRate = 5,
        OutdoorTemperature = 10,
        OutdoorHumidity = 11,
        IndoorTemperature = 14,
        IndoorHumidity = 15,
        Pressure = 17,
        Sensor2Temperature = 20,
        Sensor2Humidity = 21,
        Sensor3Temperature = 24,
        Sensor3Humidity = 25,
        Forecast = 28,
    };
    static constexpr uint32_t Mask(int bit) { return uint32_t(1) << bit; }
    // Bits 0 to 28: every bit a store may set.
    static constexpr uint32_t STORED_BITS = (uint32_t(1) << 29) - 1;

    struct Stored {
        uint32_t changed = 0;  // bits set by this datagram
        bool directionChanged = false;
        uint32_t direction = 0;
    };

    // Stores a datagram of DATAGRAM_SIZE bytes field by field: a field that differs from the copy
    // is taken and its bit set; status words only in their named bits; a NaN is never taken (and
    // compares equal); fields without a bit are taken as they come, bytes not read are skipped.
    // A datagram of another size changes nothing.
    Stored Store(const uint8_t* datagram, size_t size);

    WMR928DATA Record() const;
    uint32_t ChangeMask() const;
    // Clears the given bits and answers those of them that were set.
    uint32_t TakeChanges(uint32_t bits);
    void SetDirection(uint32_t direction);

private:
    mutable std::mutex m_mutex;
    WMR928DATA m_record{};
    uint32_t m_changes = 0;
};
