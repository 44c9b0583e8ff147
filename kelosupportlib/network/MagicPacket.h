#pragma once
// The Wake-on-LAN magic packet: six bytes 0xFF, then the MAC address twenty times, sent as one
// UDP datagram to port 7 of a broadcast address.

#include <array>
#include <cstdint>
#include <string>

constexpr size_t MAGIC_PACKET_SIZE = 126;
constexpr uint16_t MAGIC_PACKET_PORT = 7;

using MACADDRESS = std::array<uint8_t, 6>;
using MAGICPACKET = std::array<uint8_t, MAGIC_PACKET_SIZE>;

// Twelve hex digits of either case; ':', '-', '.' and blanks between them are skipped. False
// for anything else (another character, fewer or more digits).
bool ParseMacAddress(const std::string& text, MACADDRESS& mac);

MAGICPACKET BuildMagicPacket(const MACADDRESS& mac);

// The dotted text of (address AND mask) OR NOT mask; "0.0.0.0" for both gives the limited
// broadcast 255.255.255.255. Unreadable texts count as 0.0.0.0.
std::string DirectedBroadcastAddress(const std::string& address, const std::string& mask);

// What SendMagicPacket answers.
enum MagicPacketResult : int {
    MAGIC_SENT = 0,
    MAGIC_INVALID_MAC = -4,
    MAGIC_NO_SOCKET = -5,
    MAGIC_NO_BROADCAST = -6,
    MAGIC_SEND_FAILED = -7,
};

// Sends the packet for the MAC text to the broadcast address of address and mask, port 7. Every
// failure is traced; an invalid MAC sends nothing.
int SendMagicPacket(const char* address, const char* mask, const char* mac);
