#pragma once
// A browser panel's messages to the door, read from their JSON: an acknowledgement of a drawn
// picture message, the choice of one of the session's layer tabs, or input events in page
// coordinates. Anything else is refused with the reason the socket is closed with.

#include "WebPanelHost.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace webpanel {

// Bounds of one message: events, and the key names and typed text they carry.
inline constexpr size_t MAX_EVENTS = 512;
inline constexpr size_t MAX_KEY_BYTES = 32;
// Page coordinates and wheel distances beyond this are no page's.
inline constexpr double MAX_COORDINATE = 65535;

struct Ack {
    uint32_t sequence = 0;
};
struct Layer {
    int layer = 0;
};
struct Input {
    std::vector<WebPanelInput> events;
};
struct Bad {
    std::string why;
};
using Message = std::variant<Ack, Layer, Input, Bad>;

Message Parse(const std::string& text);

}  // namespace webpanel
