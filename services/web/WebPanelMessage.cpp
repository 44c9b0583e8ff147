/*
 * Reads a panel's JSON text message into the Message variant. Parse picks the branch by "type".
 * For an input message, Event reads each event: it matches kind and device names against fixed
 * tables and checks every numeric and string member against the header's bounds. One event that
 * fails refuses the whole message with a Bad reason; the event is not just skipped.
 */
#include "WebPanelMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>

namespace webpanel {
namespace {

using Kind = WebPanelInput::Kind;
using Device = WebPanelInput::Device;

struct KindName {
    const char* name;
    Kind kind;
};
// The names the browser sends for each Kind; any other name makes the event unreadable.
constexpr KindName KINDS[] = {
    {"down", Kind::Down},       {"move", Kind::Move},       {"up", Kind::Up},       {"cancel", Kind::Cancel},
    {"wheel", Kind::Wheel},     {"keydown", Kind::KeyDown}, {"keyup", Kind::KeyUp},
};

struct DeviceName {
    const char* name;
    Device device;
};
constexpr DeviceName DEVICES[] = {{"mouse", Device::Mouse}, {"touch", Device::Touch}, {"pen", Device::Pen}};

// A linear search of a name table; a value that is not a string, or an unknown name, gives null.
template <typename Row>
const Row* Named(const Row* begin, const Row* end, const QJsonValue& value)
{
    if (!value.isString())
        return nullptr;
    const QString name = value.toString();
    for (const Row* row = begin; row != end; ++row)
        if (name == QLatin1String(row->name))
            return row;
    return nullptr;
}

bool IsKey(Kind kind)
{
    return kind == Kind::KeyDown || kind == Kind::KeyUp;
}

// A whole number from `least` to `most`; none for anything else.
std::optional<int64_t> Whole(const QJsonValue& value, double least, double most)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Rejects fractions and values out of range: for 0 to 4, 2.5 and -2 fail while 3.0 reads as 3.
    // NaN fails the floor comparison.
    if (number < least || number > most || number != std::floor(number))
        return std::nullopt;
    return int64_t(number);
}

// A member that is absent reads as 0; one that is there must be a number within the page's bound.
bool Number(const QJsonObject& object, const char* name, double& out)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    // Infinity and NaN are refused before the magnitude check; -65535 passes and -65536 does not.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::fabs(value.toDouble()) > MAX_COORDINATE)
        return false;
    out = value.toDouble();
    return true;
}

bool Small(const QJsonObject& object, const char* name, int least, int most, int& out)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    const std::optional<int64_t> number = Whole(value, least, most);
    if (number)
        out = int(*number);
    // A value out of range leaves `out` unchanged and fails the whole event.
    return number.has_value();
}

bool Text(const QJsonObject& object, const char* name, std::string& out)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    out = value.toString().toStdString();
    // The bound counts UTF-8 bytes after conversion: 32 ASCII letters pass, but 11 three-byte
    // characters (33 bytes) fail. `out` is already overwritten when this fails.
    return out.size() <= MAX_KEY_BYTES;
}

std::optional<WebPanelInput> Event(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const KindName* kind = Named(std::begin(KINDS), std::end(KINDS), object.value("kind"));
    if (!kind)
        return std::nullopt;
    WebPanelInput event;
    event.kind = kind->kind;
    const QJsonValue deviceName = object.value("device");
    // A missing device keeps the default Mouse; a device that is there but unknown refuses the
    // event.
    if (!deviceName.isUndefined()) {
        const DeviceName* device = Named(std::begin(DEVICES), std::end(DEVICES), deviceName);
        if (!device)
            return std::nullopt;
        event.device = device->device;
    }
    // The && chain stops at the first member that fails. pointer may be -1, and button, buttons
    // and mods are held to the bit ranges the header describes.
    const bool read = Small(object, "pointer", -1, 1 << 30, event.pointer) && Number(object, "x", event.x) &&
                      Number(object, "y", event.y) && Small(object, "button", 0, 4, event.button) &&
                      Small(object, "buttons", 0, 31, event.buttons) && Number(object, "dx", event.deltaX) &&
                      Number(object, "dy", event.deltaY) && Small(object, "mods", 0, 15, event.modifiers) &&
                      Text(object, "key", event.key) && Text(object, "text", event.text);
    // Key events need a key name that is not empty.
    if (!read || (IsKey(event.kind) && event.key.empty()))
        return std::nullopt;
    // Pointer events must carry x and y, since Number alone lets them be absent.
    if (!IsKey(event.kind) && (!object.value("x").isDouble() || !object.value("y").isDouble()))
        return std::nullopt;
    return event;
}

Message Events(const QJsonObject& message)
{
    const QJsonValue events = message.value("events");
    if (!events.isArray())
        return Bad{"an input message has \"events\", a list"};
    const QJsonArray list = events.toArray();
    // Checked before any event is read, so an oversized list costs no parsing. The reason's 512 is
    // MAX_EVENTS.
    if (size_t(list.size()) > MAX_EVENTS)
        return Bad{"at most 512 events a message"};
    Input input;
    input.events.reserve(size_t(list.size()));
    for (const QJsonValue& value : list) {
        std::optional<WebPanelInput> event = Event(value);
        if (!event)
            return Bad{"an event that does not read"};
        input.events.push_back(std::move(*event));
    }
    return input;
}

}  // namespace

Message Parse(const std::string& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // Invalid JSON and a top-level array or scalar get the same reason.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Bad{"a message is a JSON object"};
    const QJsonObject message = document.object();
    const QJsonValue type = message.value("type");
    // A missing or non-string type matches none of the names and falls through to the last
    // refusal.
    if (type == QLatin1String("ack")) {
        // The whole u32 range, 0 to 4294967295, is accepted, the same range as the frame's
        // sequence numbers.
        const std::optional<int64_t> sequence = Whole(message.value("seq"), 0, 4294967295.0);
        return sequence ? Message(Ack{uint32_t(*sequence)}) : Message(Bad{"an ack has \"seq\", a number"});
    }
    if (type == QLatin1String("layer")) {
        // Layers from 0 to 1 << 20 (1048576) read. Whether the layer is one of the session's tabs
        // is left to the host.
        const std::optional<int64_t> layer = Whole(message.value("layer"), 0, 1 << 20);
        return layer ? Message(Layer{int(*layer)}) : Message(Bad{"a layer message has \"layer\", a number"});
    }
    if (type == QLatin1String("input"))
        return Events(message);
    return Bad{"no such message type: use ack, layer or input"};
}

}  // namespace webpanel
