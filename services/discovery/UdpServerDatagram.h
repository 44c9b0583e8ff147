#pragma once
// The datagrams of the UDP discovery, IP-configuration and reboot service, and the checks a
// request passes before anything runs. Command, tag and reply marker are 16-bit in network
// byte order; addresses are 4 bytes in network byte order; DHCP flags are 32-bit
// little-endian; texts are NUL-terminated within their fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

constexpr uint16_t UDP_CMD_DISCOVER = 1;
constexpr uint16_t UDP_CMD_SET_ADDRESS = 2;
constexpr uint16_t UDP_CMD_REBOOT = 3;
constexpr uint16_t UDP_CMD_DISCOVER_REPLY = 4;
constexpr uint16_t UDP_REPLY_MARKER = 3;

constexpr size_t UDP_RECEIVE_SIZE = 1052;
constexpr size_t UDP_DISCOVER_SIZE = 4;
constexpr size_t UDP_REPLY_SIZE = 140;
constexpr size_t UDP_SET_ADDRESS_SIZE = 58;
constexpr size_t UDP_REBOOT_SIZE = 42;
constexpr size_t UDP_HWADDR_SIZE = 6;
constexpr size_t UDP_ACCOUNT_FIELD_SIZE = 16;
constexpr size_t UDP_TEXT_FIELD_SIZE = 50;

using UdpHardwareAddress = std::array<uint8_t, UDP_HWADDR_SIZE>;

// What a discovery reply tells about the station.
struct UdpStationInfo {
    UdpHardwareAddress hardwareAddress{};
    uint32_t dhcp = 0;
    uint32_t ip = 0;  // network byte order, as mask and gateway
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::string description;
    std::string version;
};

// The fields commands 2 and 3 share.
struct UdpAccountRequest {
    uint16_t command = 0;
    UdpHardwareAddress hardwareAddress{};
    std::string user;
    std::string password;
};

struct UdpSetAddressRequest : UdpAccountRequest {
    uint32_t dhcp = 0;
    uint32_t ip = 0;  // network byte order, as mask and gateway
    uint32_t mask = 0;
    uint32_t gateway = 0;
};

// The command of a datagram; 0 when it is shorter than a command.
uint16_t UdpDatagramCommand(const uint8_t* data, size_t size);
// Each parser returns nothing when the datagram is shorter than its layout or has another command.
std::optional<uint16_t> ParseUdpDiscovery(const uint8_t* data, size_t size);  // the tag
std::optional<UdpSetAddressRequest> ParseUdpSetAddress(const uint8_t* data, size_t size);
std::optional<UdpAccountRequest> ParseUdpReboot(const uint8_t* data, size_t size);

// The 140-byte reply; bytes no field fills are 0.
std::array<uint8_t, UDP_REPLY_SIZE> BuildUdpDiscoveryReply(uint16_t tag, const UdpStationInfo& station);

// A user name or password: not empty (the user), no control characters.
bool IsValidAccountText(const std::string& text, bool mayBeEmpty);
// A static configuration a station can live with: a unicast host address, a contiguous mask,
// a gateway inside the network or none (0). Addresses in network byte order.
bool IsValidStaticConfiguration(uint32_t ip, uint32_t mask, uint32_t gateway);
bool IsValidSetAddress(const UdpSetAddressRequest& request);
bool IsValidReboot(const UdpAccountRequest& request);
// The number of leading one bits of a mask in network byte order.
int MaskPrefixLength(uint32_t mask);
