/*
 * Writes and reads the binary picture message laid out in the header. Encode adds each rectangle's
 * Size to the fixed head so it can reserve the buffer once, then writes every field little-endian
 * through Put. Decode walks the same layout with Take, which moves a shared offset forward and
 * fails rather than read past the end.
 */
#include "WebPanelFrame.h"

#include <QtEndian>

namespace {

// The message head is a u32 sequence and a u16 rectangle count, 6 bytes.
constexpr size_t HEAD = 4 + 2;
// Each rectangle starts with four u16 (x, y, width, height, 8 bytes), a u8 format (1) and a u32
// length (4), so 13 bytes come before its compressed bytes.
constexpr size_t PART_HEAD = 4 * 2 + 1 + 4;

template <typename T>
void Put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, qsizetype(sizeof(T)));
}

// Reads a T at `at` and moves past it; false when the message ends before.
template <typename T>
bool Take(const QByteArray& in, qsizetype& at, T& value)
{
    if (in.size() - at < qsizetype(sizeof(T)))
        return false;
    value = qFromLittleEndian<T>(in.constData() + at);
    at += qsizetype(sizeof(T));
    return true;
}

}  // namespace

size_t WebPanelFrame::Size(const WebPanelPart& part)
{
    // A rectangle with no bytes still takes its 13-byte head; 1000 compressed bytes make 1013.
    return PART_HEAD + (part.bytes ? size_t(part.bytes->size()) : 0);
}

QByteArray WebPanelFrame::Encode(uint32_t sequence, const std::vector<WebPanelPart>& parts)
{
    size_t size = HEAD;
    for (const WebPanelPart& part : parts)
        size += Size(part);
    QByteArray out;
    out.reserve(qsizetype(size));
    Put<uint32_t>(out, sequence);
    // The count is cast to u16; the session's sender stops filling a message before UINT16_MAX
    // parts.
    Put<uint16_t>(out, uint16_t(parts.size()));
    for (const WebPanelPart& part : parts) {
        Put<uint16_t>(out, uint16_t(part.x));
        Put<uint16_t>(out, uint16_t(part.y));
        Put<uint16_t>(out, uint16_t(part.width));
        Put<uint16_t>(out, uint16_t(part.height));
        Put<uint8_t>(out, part.format);
        // A null bytes pointer is written as length 0 with nothing after it, and Decode reads that
        // back as an empty array.
        Put<uint32_t>(out, part.bytes ? uint32_t(part.bytes->size()) : 0);
        if (part.bytes)
            out.append(*part.bytes);
    }
    return out;
}

std::optional<WebPanelFrame::Decoded> WebPanelFrame::Decode(const QByteArray& message)
{
    Decoded decoded;
    qsizetype at = 0;
    uint16_t count = 0;
    if (!Take(message, at, decoded.sequence) || !Take(message, at, count))
        return std::nullopt;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t x = 0, y = 0, width = 0, height = 0;
        uint8_t format = 0;
        uint32_t length = 0;
        if (!Take(message, at, x) || !Take(message, at, y) || !Take(message, at, width) || !Take(message, at, height) ||
            !Take(message, at, format) || !Take(message, at, length) || message.size() - at < qsizetype(length))
            return std::nullopt;
        decoded.parts.push_back({x, y, width, height, WebPanelPart::Format(format),
                                 std::make_shared<const QByteArray>(message.mid(at, qsizetype(length)))});
        at += qsizetype(length);
    }
    // Bytes left after the last counted rectangle make the message too long, and it is refused
    // too.
    if (at != message.size())
        return std::nullopt;
    return decoded;
}
