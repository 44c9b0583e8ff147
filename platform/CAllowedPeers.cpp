/*
 * Reads the AllowedPeers list into network and mask pairs and tests peer addresses against them.
 * Parse splits the list on commas, trims each entry and hands it to ParseEntry, and one bad entry
 * fails the whole list. FromSettings and CheckSettings both read the key through ReadDoorKey and
 * run the same Parse.
 */
#include "CAllowedPeers.h"

#include "Decimal.h"
#include "DoorKeys.h"

#include <arpa/inet.h>

namespace {

constexpr uint32_t LOOPBACK_NETWORK = 0x7f000000;
constexpr uint32_t LOOPBACK_MASK = 0xff000000;

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

constexpr DecimalRule ADDRESS_BYTE{0, 255, 3, false};
constexpr DecimalRule PREFIX_LENGTH{0, 32, 2, false};

// Four dotted decimal parts, host byte order.
std::optional<uint32_t> DottedAddress(std::string_view text)
{
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const auto value = ReadDecimal(text.substr(0, dot), ADDRESS_BYTE);
        if (!value)
            return std::nullopt;
        address = address << 8 | uint32_t(*value);
        // The fourth part is the whole remaining text, so any text after it is read as part of
        // that number.
        text.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return address;
}

}  // namespace

std::optional<CAllowedPeers::Block> CAllowedPeers::ParseEntry(std::string_view entry)
{
    const size_t slash = entry.find('/');
    const auto address = DottedAddress(entry.substr(0, slash));
    if (!address)
        return std::nullopt;
    uint32_t prefix = 32;
    if (slash != std::string_view::npos) {
        const auto bits = ReadDecimal(entry.substr(slash + 1), PREFIX_LENGTH);
        if (!bits)
            return std::nullopt;
        prefix = uint32_t(*bits);
    }
    // Prefix 0 is handled on its own because shifting a 32-bit value by 32 is undefined; /24 gives
    // mask 0xffffff00.
    const uint32_t mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
    // Bits beyond the prefix are a mistyped address or prefix: refused rather than guessed.
    if ((*address & ~mask) != 0)
        return std::nullopt;
    return Block{*address, mask};
}

std::optional<CAllowedPeers> CAllowedPeers::Parse(std::string_view text, std::string* error)
{
    CAllowedPeers peers;
    if (Trimmed(text).empty())
        return peers;
    peers.m_everyone = false;
    peers.m_blocks.push_back({LOOPBACK_NETWORK, LOOPBACK_MASK});
    for (;;) {
        const size_t comma = text.find(',');
        // An empty entry, as in "a,,b" or after a trailing comma, reaches ParseEntry as empty text
        // and fails the list.
        const std::string_view entry = Trimmed(text.substr(0, comma));
        const auto block = ParseEntry(entry);
        if (!block) {
            if (error)
                *error = std::string(KEY) + ": '" + std::string(entry) +
                         "' is neither an IPv4 address nor a CIDR block";
            return std::nullopt;
        }
        peers.m_blocks.push_back(*block);
        if (comma == std::string_view::npos)
            return peers;
        text.remove_prefix(comma + 1);
    }
}

CAllowedPeers CAllowedPeers::FromSettings()
{
    std::optional<CAllowedPeers> peers;
    std::optional<std::string> text;
    if (ReadDoorKey(KEY, text).empty())
        peers = Parse(text.value_or(""));
    return peers ? *peers : *Parse("127.0.0.1");
}

std::string CAllowedPeers::CheckSettings()
{
    std::optional<std::string> text;
    std::string error = ReadDoorKey(KEY, text);
    if (error.empty())
        Parse(text.value_or(""), &error);
    return error;
}

bool CAllowedPeers::Admits(in_addr address) const
{
    if (m_everyone)
        return true;
    // Blocks hold host byte order, so the socket's address is converted before masking.
    const uint32_t host = ntohl(address.s_addr);
    for (const Block& block : m_blocks)
        if ((host & block.mask) == block.network)
            return true;
    return false;
}
