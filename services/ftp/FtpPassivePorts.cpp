/*
 * Parses FtpPassivePorts into a port range: the text, trimmed of blanks and tabs, is empty for any
 * port, a single port, or first-last; the range is written only when the text reads.
 */
#include "FtpPassivePorts.h"

#include "Decimal.h"
#include "DoorKeys.h"

namespace {

bool ReadPort(const std::string& text, uint16_t& port)
{
    const auto value = ReadDecimal(text, PORT_DECIMAL);
    // A failed read leaves 0 in `port` and returns false.
    port = uint16_t(value.value_or(0));
    return value.has_value();
}

} // namespace

std::string FtpParsePassivePorts(const std::string& text, FtpPortRange& range)
{
    const std::string trimmed = [&] {
        const size_t first = text.find_first_not_of(" \t");
        return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }();
    if (trimmed.empty()) {
        range = {};
        return {};
    }
    const size_t dash = trimmed.find('-');
    FtpPortRange read;
    const bool ok = dash == std::string::npos
                        ? ReadPort(trimmed, read.first) && ReadPort(trimmed, read.last)
                        : ReadPort(trimmed.substr(0, dash), read.first) && ReadPort(trimmed.substr(dash + 1), read.last);
    // "2000-" fails its second read, "2010-2000" its order; either way `range` is kept.
    if (!ok || read.first > read.last)
        return std::string(FTP_PASSIVE_PORTS_KEY) + ": '" + text
               + "' is not a port range (first-last, ports 1 to 65535, the first not above the last)";
    range = read;
    return {};
}

std::string ReadFtpPassivePorts(FtpPortRange& range)
{
    std::optional<std::string> text;
    std::string refused = ReadDoorKey(FTP_PASSIVE_PORTS_KEY, text);
    // An absent key reads as empty, so any free port.
    return refused.empty() ? FtpParsePassivePorts(text.value_or(""), range) : refused;
}

std::string CheckFtpPassivePorts()
{
    FtpPortRange range;
    return ReadFtpPassivePorts(range);
}
