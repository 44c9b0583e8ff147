/*
 * Keeps a byte image of numbered data points, which received datagrams fill and the user interface
 * changes, and builds the datagram of changed values to send back. The point table of name,
 * offset, width and bytes sent is computed at compile time from a list of shapes, with Zirkulation
 * sharing the storage of Warmwasser. Every change marks its point in a global atomic array. Store
 * leaves marked storage alone, and TakeChanges sends marked points and clears their marks. Free
 * functions format and parse switch points and convert a counter.
 */
#include "house/CLogamaticData.h"

#include "basalt.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The points in table order: name, width, bytes sent back.
struct PointShape {
    const char* name;
    uint8_t width;
    uint8_t sendWidth;
};

constexpr PointShape kSwitchBlock{nullptr, 6, 6};

// The lists give 48 rows in this order: 10 head points, 14 HK1 switch points, two HK2 points, 14
// HK2 switch points and 8 tail points.
constexpr std::array<PointShape, CLogamaticData::POINTS> Shapes()
{
    std::array<PointShape, CLogamaticData::POINTS> shapes{};
    const PointShape head[] = {
        {"AußenTemperatur", 1, 0},    {"AußenTemperaturGedämpft", 1, 0}, {"Brenneransteuerung", 1, 0},
        {"Brennerlaufzeit", 4, 0},    {"BrennerlaufzeitJahr", 4, 0},     {"BrennerlaufzeitMonat", 4, 0},
        {"BrennerlaufzeitTag", 4, 0}, {"BrennerlaufzeitWoche", 4, 0},    {"HK1.Betriebswert2", 1, 0},
        {"HK1.Sommerab", 6, 6},
    };
    const char* const hk1[] = {"HK1.Sp1", "HK1.Sp2", "HK1.Sp3",  "HK1.Sp4",  "HK1.Sp5",  "HK1.Sp6",  "HK1.Sp7",
                               "HK1.Sp8", "HK1.Sp9", "HK1.Sp10", "HK1.Sp11", "HK1.Sp12", "HK1.Sp13", "HK1.Sp14"};
    const char* const hk2[] = {"HK2.Sp1", "HK2.Sp2", "HK2.Sp3",  "HK2.Sp4",  "HK2.Sp5",  "HK2.Sp6",  "HK2.Sp7",
                               "HK2.Sp8", "HK2.Sp9", "HK2.Sp10", "HK2.Sp11", "HK2.Sp12", "HK2.Sp13", "HK2.Sp14"};
    const PointShape tail[] = {
        {"KonfigurationGeladen", 1, 0}, {"Warmwasser", 6, 6},  {"WarmwasserIst", 1, 0},    {"WarmwasserMin", 1, 0},
        {"WarmwasserSoll", 6, 6},       {"Zirkulation", 6, 6}, {"Zirkulationaktiv", 1, 0}, {"Zirkulationszeit", 4, 4},
    };
    size_t row = 0;
    for (const PointShape& shape : head)
        shapes[row++] = shape;
    for (const char* name : hk1)
        shapes[row++] = {name, kSwitchBlock.width, kSwitchBlock.sendWidth};
    shapes[row++] = {"HK2.Betriebswert2", 1, 0};
    shapes[row++] = {"HK2.Sommerab", 6, 6};
    for (const char* name : hk2)
        shapes[row++] = {name, kSwitchBlock.width, kSwitchBlock.sendWidth};
    for (const PointShape& shape : tail)
        shapes[row++] = shape;
    return shapes;
}

// Lays the points out one after the other; Zirkulation shares the storage of Warmwasser.
constexpr std::array<DATAPOINT, CLogamaticData::POINTS> Layout()
{
    constexpr auto shapes = Shapes();
    std::array<DATAPOINT, CLogamaticData::POINTS> table{};
    uint16_t offset = 0;
    for (size_t row = 0; row < shapes.size(); ++row) {
        const int point = int(row) + 1;
        // Warmwasser lies earlier in the table, so its offset is already set; Zirkulation takes
        // that offset, and the running offset does not advance.
        if (point == CLogamaticData::Zirkulation) {
            table[row] = {shapes[row].name, table[CLogamaticData::Warmwasser - 1].offset, shapes[row].width,
                          shapes[row].sendWidth};
            continue;
        }
        table[row] = {shapes[row].name, offset, shapes[row].width, shapes[row].sendWidth};
        // Example: the first three points take offsets 0, 1 and 2, Brennerlaufzeit takes 3 to 6,
        // and the next point begins at 7.
        offset = uint16_t(offset + shapes[row].width);
    }
    return table;
}

constexpr auto kTable = Layout();
// The layout must fill the image exactly, and 34 points carry bytes back: the two Sommerab points,
// the 28 switch points and four tail points.
static_assert(kTable.back().offset + kTable.back().width == CLogamaticData::IMAGE_SIZE);
static_assert(std::count_if(kTable.begin(), kTable.end(), [](const DATAPOINT& p) { return p.sendWidth != 0; }) == 34);

// For each point, the other point whose storage begins where its own does (0: none).
constexpr std::array<uint8_t, CLogamaticData::POINTS> Sharers()
{
    std::array<uint8_t, CLogamaticData::POINTS> sharers{};
    for (size_t row = 0; row < kTable.size(); ++row)
        for (size_t other = 0; other < kTable.size(); ++other)
            if (other != row && kTable[other].offset == kTable[row].offset)
                sharers[row] = uint8_t(other + 1);
    return sharers;
}

constexpr auto kSharers = Sharers();
static_assert(kSharers[CLogamaticData::Warmwasser - 1] == CLogamaticData::Zirkulation);
static_assert(kSharers[CLogamaticData::Zirkulation - 1] == CLogamaticData::Warmwasser);

// Set and cleared on the user-interface thread, read by the receive threads' stores.
std::array<std::atomic<int>, CLogamaticData::POINTS> g_marks{};

// Points count from 1: point 1 is row 0, and callers pass 1 to POINTS.
const DATAPOINT& Row(int point) { return kTable[size_t(point - 1)]; }

// A point's storage holds a change not yet sent: its own mark or that of the point sharing it.
bool Held(int point)
{
    const int sharer = kSharers[size_t(point - 1)];
    return CLogamaticData::IsMarked(point) || (sharer != 0 && CLogamaticData::IsMarked(sharer));
}

const char* const kDayNames[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

}  // namespace

const std::array<DATAPOINT, CLogamaticData::POINTS> CLogamaticData::LogamaticDataPoints = kTable;

void CLogamaticData::Store(const uint8_t* datagram, size_t size)
{
    // A datagram of any other size is ignored whole.
    if (size != DATAGRAM_SIZE)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t at = 0; at < size; at += RECORD_SIZE) {
        // Each record holds the point number in its first byte and the value from its third byte
        // on.
        const int point = datagram[at];
        if (point < 1 || point > POINTS) {
            TRACE("Logamatic record %d ignored: no such data point\n", point);
            continue;
        }
        // A change not yet sent keeps its bytes: the gateway's block still holds the old value,
        // and taking it would send that back and undo the change.
        if (Held(point))
            continue;
        const DATAPOINT& row = Row(point);
        std::memcpy(&m_image[row.offset], &datagram[at + 2], row.width);
    }
}

uint8_t CLogamaticData::Byte(int point, int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image[Row(point).offset + size_t(index)];
}

int32_t CLogamaticData::Int32(int point) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint8_t* bytes = &m_image[Row(point).offset];
    // Little-endian: the bytes 0x10, 0x27, 0, 0 give 10000.
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// The mark is set under the lock with the bytes, so that no store comes between the two.
void CLogamaticData::SetByte(int point, int index, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image[Row(point).offset + size_t(index)] = value;
    Mark(point);
}

void CLogamaticData::SetInt32(int point, int32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint8_t* bytes = &m_image[Row(point).offset];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    Mark(point);
}

std::vector<uint8_t> CLogamaticData::TakeChanges() const
{
    std::vector<uint8_t> datagram;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The datagram stops growing at MAX_RECORDS records; the marks of later points stay set for
    // the next call.
    for (int point = 1; point <= POINTS && datagram.size() < MAX_RECORDS * RECORD_SIZE; ++point) {
        if (!g_marks[size_t(point - 1)])
            continue;
        // The mark is cleared before the width check, so a point without send bytes is unmarked
        // without a record.
        g_marks[size_t(point - 1)] = 0;
        const DATAPOINT& row = Row(point);
        if (!row.sendWidth)
            continue;
        // The rest of the record is zero; sendWidth bytes of the image follow the point number and
        // a zero byte.
        uint8_t record[RECORD_SIZE] = {uint8_t(point), 0};
        std::memcpy(&record[2], &m_image[row.offset], row.sendWidth);
        datagram.insert(datagram.end(), record, record + RECORD_SIZE);
    }
    return datagram;
}

// The marks are one global array, so all instances share them.
void CLogamaticData::Mark(int point) { g_marks[size_t(point - 1)] = 1; }

bool CLogamaticData::AnyMarked()
{
    return std::any_of(g_marks.begin(), g_marks.end(), [](int mark) { return mark != 0; });
}

bool CLogamaticData::IsMarked(int point) { return g_marks[size_t(point - 1)] != 0; }

void CLogamaticData::ClearMarks()
{
    for (std::atomic<int>& mark : g_marks)
        mark = 0;
}

// ---- the values' forms ----------------------------------------------------------------------------

std::string SwitchPointText(uint8_t day, uint8_t time)
{
    const uint8_t code = day & 0xFE;
    // The low bit is the on/off state. Codes 0 and 0x20 to 0xC0 in steps of 0x20 name Mo to So,
    // 0xC2 gives "-", and any other code "*".
    const char* name = code == 0xC2 ? "-" : (code % 0x20 == 0 && code <= 0xC0 ? kDayNames[code / 0x20] : "*");
    const int minutes = time * 10;
    char text[32];
    // Example: day 0x41 and time 45 give "Mi 1  7:30", from code 0x40 and 450 minutes.
    snprintf(text, sizeof text, "%s %d %2d:%02d", name, day & 1, minutes / 60, minutes % 60);
    return text;
}

bool ParseSwitchPoint(const char* text, uint8_t& day, uint8_t& time)
{
    char word[16] = "";
    int state = 0;
    int hour = 0;
    int minute = 0;
    // Only the word is required; a missing state, hour or minute stays 0.
    if (!text || sscanf(text, "%15s %d %d:%d", word, &state, &hour, &minute) < 1)
        return false;
    uint8_t code = 0xC2;
    // Any word beginning with F takes code 0x80, the Fr entry, so the loop skips index 4; an
    // unknown word keeps 0xC2.
    if (toupper(static_cast<unsigned char>(word[0])) == 'F') {
        code = 0x80;
    } else {
        for (int i = 0; i < 7; ++i)
            if (i != 4 && strncasecmp(word, kDayNames[i], 2) == 0)
                code = uint8_t(i * 0x20);
    }
    day = uint8_t(code | (state != 0 ? 1 : 0));
    // The hour and minute come from outside and may be any int: the steps are counted in 64 bits,
    // where no such text can overflow, and only their low 8 bits are kept.
    time = uint8_t((int64_t(hour) * 60 + minute) / 10);
    return true;
}

float Restmenge(int32_t counter)
{
    if (counter == 0)
        return 0.0f;
    // Example: 296665 gives 1861, and each 60 counts more lower the result by 2, so 296725 gives
    // 1859.
    return float(1861.0 - 2.0 * (double(counter) - 296665.0) / 60.0);
}
