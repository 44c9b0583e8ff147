/*
 * Parses the service's incoming datagrams into request structs and builds the discovery reply by
 * reading and writing fixed offsets in raw byte buffers. Each parser first checks through
 * HasCommand that the buffer is at least its layout's size and starts with the expected command,
 * so every fixed-offset read after that stays inside the buffer. Set-address and reboot requests
 * share the account fields that ReadAccountFields reads. The validation functions then decide
 * whether a parsed request may act.
 */
#include "UdpServerDatagram.h"

#include <arpa/inet.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kTagOffset = 2;
constexpr size_t kHardwareOffset = 4;
constexpr size_t kUserOffset = 10;
constexpr size_t kPasswordOffset = 26;
constexpr size_t kRequestDhcpOffset = 42;
constexpr size_t kRequestIpOffset = 46;
constexpr size_t kRequestMaskOffset = 50;
// The gateway (54 + 4) ends at 58, which is UDP_SET_ADDRESS_SIZE. The password (26 + 16) ends at
// 42, which is UDP_REBOOT_SIZE. So each size check covers every read its parser makes.
constexpr size_t kRequestGatewayOffset = 54;

constexpr size_t kReplyDhcpOffset = 10;
constexpr size_t kReplyAddressesOffset = 14;  // IP, mask, gateway, and again at 26
constexpr size_t kReplyAddressesAgainOffset = 26;
constexpr size_t kReplyMarkerOffset = 38;
constexpr size_t kReplyDescriptionOffset = 40;
// The version field (90 + 50) ends at 140, which is UDP_REPLY_SIZE. The address block runs 14 to
// 26, its copy 26 to 38, and the marker 38 to 40.
constexpr size_t kReplyVersionOffset = 90;

uint16_t Read16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// DHCP flags are little-endian on the wire whatever the host's byte order is.
uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Keeps the bytes as they stand, so addresses stay in network byte order. memcpy also reads
// offsets such as 46 that are not 4-byte aligned.
uint32_t ReadRaw32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

void Write16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

void WriteLe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// A text that fills its field without NUL is taken whole.
std::string ReadText(const uint8_t* p, size_t field)
{
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, strnlen(text, field));
}

// Copies a text into its field, leaving room for the NUL.
void WriteText(uint8_t* p, size_t field, const std::string& text)
{
    // The NUL comes from the zero-filled reply, not from this copy. A 60-character description
    // keeps 49 bytes, and byte 50 of the field stays 0.
    std::memcpy(p, text.data(), std::min(text.size(), field - 1));
}

void WriteAddresses(uint8_t* p, const UdpStationInfo& station)
{
    // The station's fields are already in network byte order, so they are copied unchanged.
    std::memcpy(p, &station.ip, 4);
    std::memcpy(p + 4, &station.mask, 4);
    std::memcpy(p + 8, &station.gateway, 4);
}

void ReadAccountFields(const uint8_t* data, UdpAccountRequest& request)
{
    request.command = Read16(data);
    std::memcpy(request.hardwareAddress.data(), data + kHardwareOffset, UDP_HWADDR_SIZE);
    request.user = ReadText(data + kUserOffset, UDP_ACCOUNT_FIELD_SIZE);
    request.password = ReadText(data + kPasswordOffset, UDP_ACCOUNT_FIELD_SIZE);
}

bool HasCommand(const uint8_t* data, size_t size, uint16_t command, size_t layoutSize)
{
    // A null buffer or a short one fails before any byte is read.
    return data && size >= layoutSize && Read16(data) == command;
}

}  // namespace

uint16_t UdpDatagramCommand(const uint8_t* data, size_t size)
{
    // 0 is not one of the UDP_CMD values, so a short datagram matches no command.
    return data && size >= 2 ? Read16(data) : 0;
}

std::optional<uint16_t> ParseUdpDiscovery(const uint8_t* data, size_t size)
{
    if (!HasCommand(data, size, UDP_CMD_DISCOVER, UDP_DISCOVER_SIZE))
        return std::nullopt;
    return Read16(data + kTagOffset);
}

std::optional<UdpSetAddressRequest> ParseUdpSetAddress(const uint8_t* data, size_t size)
{
    if (!HasCommand(data, size, UDP_CMD_SET_ADDRESS, UDP_SET_ADDRESS_SIZE))
        return std::nullopt;
    UdpSetAddressRequest request;
    ReadAccountFields(data, request);
    request.dhcp = ReadLe32(data + kRequestDhcpOffset);
    request.ip = ReadRaw32(data + kRequestIpOffset);
    request.mask = ReadRaw32(data + kRequestMaskOffset);
    request.gateway = ReadRaw32(data + kRequestGatewayOffset);
    return request;
}

std::optional<UdpAccountRequest> ParseUdpReboot(const uint8_t* data, size_t size)
{
    if (!HasCommand(data, size, UDP_CMD_REBOOT, UDP_REBOOT_SIZE))
        return std::nullopt;
    UdpAccountRequest request;
    ReadAccountFields(data, request);
    return request;
}

std::array<uint8_t, UDP_REPLY_SIZE> BuildUdpDiscoveryReply(uint16_t tag, const UdpStationInfo& station)
{
    // Zero-initialised, so unfilled bytes and the text terminators are 0.
    std::array<uint8_t, UDP_REPLY_SIZE> reply{};
    uint8_t* p = reply.data();
    Write16(p, UDP_CMD_DISCOVER_REPLY);
    Write16(p + kTagOffset, tag);
    std::memcpy(p + kHardwareOffset, station.hardwareAddress.data(), UDP_HWADDR_SIZE);
    WriteLe32(p + kReplyDhcpOffset, station.dhcp);
    WriteAddresses(p + kReplyAddressesOffset, station);
    WriteAddresses(p + kReplyAddressesAgainOffset, station);
    Write16(p + kReplyMarkerOffset, UDP_REPLY_MARKER);
    WriteText(p + kReplyDescriptionOffset, UDP_TEXT_FIELD_SIZE, station.description);
    WriteText(p + kReplyVersionOffset, UDP_TEXT_FIELD_SIZE, station.version);
    return reply;
}

bool IsValidAccountText(const std::string& text, bool mayBeEmpty)
{
    if (text.empty())
        return mayBeEmpty;
    // Rejects bytes below 0x20 and DEL. Bytes from 0x80 upward pass.
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

int MaskPrefixLength(uint32_t mask)
{
    return std::countl_one(ntohl(mask));
}

bool IsValidStaticConfiguration(uint32_t ip, uint32_t mask, uint32_t gateway)
{
    const uint32_t host = ntohl(ip);
    const uint32_t net = ntohl(mask);
    const uint32_t via = ntohl(gateway);
    const bool loopback = (host >> 24) == 127;
    const bool multicast = (host >> 28) == 0xE;
    if (host == 0 || host == 0xFFFFFFFFu || loopback || multicast)
        return false;
    if (net == 0 || MaskPrefixLength(mask) != std::popcount(net))
        return false;
    // On networks with a network and a broadcast address the host part is neither.
    const uint32_t hostPart = host & ~net;
    // /31 and /32 skip this check. On 192.168.1.x/24, host parts .0 and .255 are rejected.
    if (MaskPrefixLength(mask) <= 30 && (hostPart == 0 || hostPart == ~net))
        return false;
    return via == 0 || ((via & net) == (host & net) && via != host);
}

bool IsValidReboot(const UdpAccountRequest& request)
{
    return IsValidAccountText(request.user, false) && IsValidAccountText(request.password, true);
}

bool IsValidSetAddress(const UdpSetAddressRequest& request)
{
    // The account rules are the reboot ones: the user name must not be empty, and the password may
    // be.
    if (!IsValidReboot(request))
        return false;
    // A nonzero DHCP flag skips the address checks entirely.
    return request.dhcp != 0 || IsValidStaticConfiguration(request.ip, request.mask, request.gateway);
}
