/*
 * Keeps the serial bytes not yet taken in m_bytes; Next cuts complete 7-byte touch reports from
 * the front and counts the bytes it discards in m_dropped.
 */
#include "display/CILCDReportBuffer.h"

namespace {

bool IsKnownKind(uint8_t kind) { return kind >= ILCDTOUCH::Drag && kind <= ILCDTOUCH::SelectSecond; }

// Example: bytes 0x01 0x2C give 300, and 0xFF 0xFE give -2.
int16_t HighFirst(const uint8_t* bytes) { return int16_t(uint16_t(bytes[0] << 8 | bytes[1])); }

}  // namespace

void CILCDReportBuffer::Append(const uint8_t* bytes, size_t count)
{
    m_bytes.append(reinterpret_cast<const char*>(bytes), count);
}

std::optional<ILCDTOUCH> CILCDReportBuffer::Next()
{
    // Drop everything before the next 'K' whose following byte, once it has come, is a kind of
    // report.
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_bytes.data());
    size_t start = 0;
    // A 'K' that is the last buffered byte is kept, because its kind byte has not arrived yet.
    while (start < m_bytes.size() &&
           (bytes[start] != REPORT_START || (start + 1 < m_bytes.size() && !IsKnownKind(bytes[start + 1]))))
        ++start;
    m_dropped += start;
    m_bytes.erase(0, start);
    if (m_bytes.size() < REPORT_SIZE)
        return std::nullopt;
    // erase invalidates pointers into the string, so the data pointer is taken again.
    bytes = reinterpret_cast<const uint8_t*>(m_bytes.data());
    const ILCDTOUCH touch{bytes[1], HighFirst(&bytes[2]), HighFirst(&bytes[4]), bytes[6]};
    m_bytes.erase(0, REPORT_SIZE);
    return touch;
}
