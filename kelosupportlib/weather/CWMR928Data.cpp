/*
 * Copies a datagram of DATAGRAM_SIZE bytes into the guarded record one field at a time, following
 * a constexpr table of offsets, kinds and change-mask bits built at compile time. Store walks
 * kFields in record order, calls Take for each field to compare and copy it, and sets that field's
 * bit in the returned Stored and in the shared change mask when the field changed and has a bit.
 * The user-interface thread reads a snapshot with Record, looks at the bits with ChangeMask and
 * clears the bits it draws with TakeChanges. Every public method takes the same mutex.
 */
#include "weather/CWMR928Data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The kind decides how Take compares and copies a field: Status merges only the masked bits, Real
// never takes a NaN, Byte copies one byte, and Word and Direction copy four raw bytes.
enum class Kind : uint8_t { Status, Word, Real, Byte, Direction };

// One field of the record in the store table; bit -1: taken without marking.
struct Field {
    uint16_t offset;
    Kind kind;
    int8_t bit;
    // For a Status field, the bits taken from the datagram; the copy's other bits keep their
    // value. Other kinds leave it zero.
    uint32_t statusBits = 0;
};

constexpr int kNone = -1;

// A sensor's fields: status, temperature, humidity and dew point with their bits, then its lowest
// and highest temperatures and their times.
constexpr std::array<Field, 8> Sensor(uint16_t base, int8_t status, int8_t temperature, int8_t humidity, int8_t dew)
{
    // The offsets step by 4, so a sensor spans 32 bytes from its base. For base 132 that is 132 to
    // 163, and with the next sensor at 168 the bytes 164 to 167 are never read.
    return {{{base, Kind::Status, status, 0x07},
             {uint16_t(base + 4), Kind::Real, temperature},
             {uint16_t(base + 8), Kind::Word, humidity},
             {uint16_t(base + 12), Kind::Word, dew},
             {uint16_t(base + 16), Kind::Real, kNone},
             {uint16_t(base + 20), Kind::Real, kNone},
             {uint16_t(base + 24), Kind::Word, kNone},
             {uint16_t(base + 28), Kind::Word, kNone}}};
}

template <size_t... N>
constexpr auto Join(const std::array<Field, N>&... parts)
{
    // The array's size is the sum of the parts' sizes, here 22 + 8 + 8 + 8 + 19 = 65. The variable
    // at moves forward by each part's size so the parts lie back to back.
    std::array<Field, (N + ...)> all{};
    size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
    return all;
}

// The five words from 48 to 64 all carry bit 8, so a change in any one of them sets that bit.
constexpr std::array<Field, 22> kWindAndRain{{
    {0, Kind::Status, 4, 0x1F},
    {4, Kind::Direction, CWMR928Data::WindDirection},
    {8, Kind::Real, CWMR928Data::WindSpeed},
    {12, Kind::Real, 2},
    {16, Kind::Word, 3},
    {20, Kind::Real, kNone},
    {24, Kind::Word, kNone},
    {32, Kind::Status, 9, 0x0F},
    {36, Kind::Word, CWMR928Data::RainRate},
    {40, Kind::Real, 7},
    {44, Kind::Real, 6},
    {48, Kind::Word, 8},
    {52, Kind::Word, 8},
    {56, Kind::Word, 8},
    {60, Kind::Word, 8},
    {64, Kind::Word, 8},
    {68, Kind::Real, kNone},
    {72, Kind::Word, kNone},
    {76, Kind::Real, kNone},
    {80, Kind::Real, kNone},
    {84, Kind::Real, kNone},
    {88, Kind::Real, kNone},
}};

// The status words at 372 and 384 have no bit. Their lowest bit is merged into the copy, but a
// change in it is never reported.
constexpr std::array<Field, 19> kClocksAndIndoor{{
    {372, Kind::Status, kNone, 0x01},
    {376, Kind::Word, kNone},
    {384, Kind::Status, kNone, 0x01},
    {388, Kind::Word, kNone},
    {392, Kind::Word, kNone},
    {396, Kind::Word, kNone},
    {400, Kind::Word, kNone},
    {404, Kind::Word, kNone},
    {412, Kind::Status, 19, 0x07},
    {416, Kind::Word, CWMR928Data::IndoorHumidity},
    {420, Kind::Word, 16},
    {424, Kind::Word, CWMR928Data::Pressure},
    {428, Kind::Real, 18},
    {432, Kind::Real, CWMR928Data::IndoorTemperature},
    {436, Kind::Byte, CWMR928Data::Forecast},
    {440, Kind::Real, kNone},
    {444, Kind::Real, kNone},
    {448, Kind::Word, kNone},
    {452, Kind::Word, kNone},
}};

// Every field that is read, in record order.
constexpr auto kFields =
    Join(kWindAndRain, Sensor(132, 23, CWMR928Data::Sensor2Temperature, CWMR928Data::Sensor2Humidity, 22),
         Sensor(168, 23, CWMR928Data::Sensor3Temperature, CWMR928Data::Sensor3Humidity, 26),
         Sensor(204, 13, CWMR928Data::OutdoorTemperature, CWMR928Data::OutdoorHumidity, 9), kClocksAndIndoor);

// Copying through memcpy reads the four bytes at any alignment, in host byte order.
uint32_t Word(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

float Real(const uint8_t* at)
{
    float value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Takes one field into the copy; true when it differs from the copy (a NaN never does).
bool Take(const Field& field, const uint8_t* received, uint8_t* copy)
{
    // The datagram and the copy are indexed with the same offset, so the datagram must have the
    // layout of WMR928DATA.
    const uint8_t* from = received + field.offset;
    uint8_t* to = copy + field.offset;
    switch (field.kind) {
    case Kind::Status: {
        const uint32_t held = Word(to);
        // For example, with statusBits 0x07, held 0xF0 and incoming 0x0D, next is 0xF0 | 0x05 =
        // 0xF5, which differs from held, so the field reports a change.
        const uint32_t next = (held & ~field.statusBits) | (Word(from) & field.statusBits);
        std::memcpy(to, &next, sizeof next);
        return next != held;
    }
    case Kind::Real: {
        const float held = Real(to);
        const float next = Real(from);
        if (std::isnan(held) || std::isnan(next) || next == held)
            return false;
        std::memcpy(to, &next, sizeof next);
        return true;
    }
    case Kind::Byte:
        // The comma expression copies the byte and then yields true.
        return *to != *from ? (*to = *from, true) : false;
    case Kind::Word:
    case Kind::Direction:
        // The value is compared as four raw bytes, so a direction is stored exactly as it arrives,
        // with no normalising.
        if (std::memcmp(to, from, 4) == 0)
            return false;
        std::memcpy(to, from, 4);
        return true;
    }
    // Reached only for a Kind value outside the enumerators.
    return false;
}

}  // namespace

static_assert(kFields.size() == 22 + 3 * 8 + 19);
static_assert(kFields.back().offset == 452);

CWMR928Data::Stored CWMR928Data::Store(const uint8_t* datagram, size_t size)
{
    Stored stored;
    // A null pointer or a wrong size returns an empty Stored before the lock is taken, and neither
    // the record nor the mask changes.
    if (!datagram || size != DATAGRAM_SIZE)
        return stored;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* copy = reinterpret_cast<uint8_t*>(&m_record);
    for (const Field& field : kFields) {
        // Take runs for every field, so fields without a bit are still copied; only fields that
        // have a bit report a change.
        if (!Take(field, datagram, copy) || field.bit == kNone)
            continue;
        stored.changed |= Mask(field.bit);
        if (field.kind == Kind::Direction) {
            stored.directionChanged = true;
            // The direction is read under the same lock just after the copy, so the caller can aim
            // the needle without reading the record again.
            stored.direction = m_record.windDirection;
        }
    }
    // The bits gather across datagrams until TakeChanges clears them, while stored.changed holds
    // only this datagram's bits.
    m_changes |= stored.changed;
    return stored;
}

WMR928DATA CWMR928Data::Record() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The whole record is returned as one snapshot taken under the lock, so its fields come from
    // the same moment.
    return m_record;
}

uint32_t CWMR928Data::ChangeMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changes;
}

uint32_t CWMR928Data::TakeChanges(uint32_t bits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // For example, with m_changes 0b1011 and bits 0b0011, taken is 0b0011 and m_changes becomes
    // 0b1000.
    const uint32_t taken = m_changes & bits;
    m_changes &= ~bits;
    return taken;
}

void CWMR928Data::SetDirection(uint32_t direction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The mask is left as it is. The next datagram is compared against this value, so a datagram
    // that carries the same direction reports no change.
    m_record.windDirection = direction;
}
