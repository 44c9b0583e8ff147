#pragma once
// A binary message of a browser panel: the changed rectangles of its picture, each compressed on
// its own. Little-endian: u32 sequence, u16 count, then per rectangle u16 x, u16 y, u16 width,
// u16 height, u8 format, u32 length and the compressed bytes. The browser acknowledges each
// sequence number once it drew that message.

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct WebPanelPart {
    enum Format : uint8_t { Png = 1, Jpeg = 2, WebP = 3 };
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Format format = Png;
    std::shared_ptr<const QByteArray> bytes;  // shared by every panel that sends this rectangle
};

namespace WebPanelFrame {

// The bytes a rectangle takes in a message, its compressed bytes with it.
size_t Size(const WebPanelPart& part);
QByteArray Encode(uint32_t sequence, const std::vector<WebPanelPart>& parts);

// A message read back (the tests' and the tools' side); none when it is cut short or too long.
struct Decoded {
    uint32_t sequence = 0;
    std::vector<WebPanelPart> parts;
};
std::optional<Decoded> Decode(const QByteArray& message);

}  // namespace WebPanelFrame
