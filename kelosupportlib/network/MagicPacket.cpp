/*
 * Turns a MAC text into a Wake-on-LAN datagram and sends it over UDP. SendMagicPacket parses the
 * MAC first, so an invalid one fails before any socket is opened. It then works out the
 * destination from address and mask, builds the packet, opens a datagram socket, enables broadcast
 * on it and sends once. Each failing step returns its own negative result.
 */
#include "network/MagicPacket.h"

#include "UniqueFd.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cctype>
#include <cstring>

namespace {

constexpr int kRepetitions = 20;

// Host byte order lets DirectedBroadcastAddress combine addresses with plain bit operations. Text
// that inet_pton cannot read gives 0.
uint32_t HostOrderAddress(const std::string& text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? ntohl(address.s_addr) : 0;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = char(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

}  // namespace

// mac is written only on success, so a failed parse leaves it as it was.
bool ParseMacAddress(const std::string& text, MACADDRESS& mac)
{
    size_t digits = 0;
    MACADDRESS bytes{};
    for (const char c : text) {
        if (c == ':' || c == '-' || c == '.' || c == ' ' || c == '\t')
            continue;
        const int value = HexDigitValue(c);
        // A thirteenth digit fails here at once; fewer than twelve digits fail after the loop.
        if (value < 0 || digits == 2 * bytes.size())
            return false;
        // Two digits fill one byte, high nibble first: for "0A" the byte becomes 0x0 and then
        // 0x0A.
        bytes[digits / 2] = uint8_t(bytes[digits / 2] << 4 | value);
        ++digits;
    }
    if (digits != 2 * bytes.size())
        return false;
    mac = bytes;
    return true;
}

// Six bytes of 0xFF, then the MAC copied at offsets 6, 12, … 120; the twentieth copy ends at byte
// 126 and fills the packet exactly.
MAGICPACKET BuildMagicPacket(const MACADDRESS& mac)
{
    MAGICPACKET packet{};
    std::memset(packet.data(), 0xFF, mac.size());
    for (int i = 0; i < kRepetitions; ++i)
        std::memcpy(packet.data() + mac.size() * size_t(i + 1), mac.data(), mac.size());
    return packet;
}

std::string DirectedBroadcastAddress(const std::string& address, const std::string& mask)
{
    const uint32_t netmask = HostOrderAddress(mask);
    in_addr broadcast{htonl((HostOrderAddress(address) & netmask) | ~netmask)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &broadcast, text, sizeof text);
    return text;
}

int SendMagicPacket(const char* address, const char* mask, const char* mac)
{
    MACADDRESS bytes{};
    // Null pointers count as empty texts here and below.
    if (!ParseMacAddress(mac ? mac : "", bytes)) {
        TRACE("invalid MAC \"%s\": twelve hex digits expected\n", mac ? mac : "");
        return MAGIC_INVALID_MAC;
    }
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(MAGIC_PACKET_PORT);
    inet_pton(AF_INET, DirectedBroadcastAddress(address ? address : "", mask ? mask : "").c_str(),
              &destination.sin_addr);
    const MAGICPACKET packet = BuildMagicPacket(bytes);

    UniqueFd udp(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!udp.IsOpen()) {
        TRACE("socket\n");
        return MAGIC_NO_SOCKET;
    }
    const int on = 1;
    // Without SO_BROADCAST the system refuses sendto to a broadcast address.
    if (setsockopt(udp.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        TRACE("setsockopt\n");
        return MAGIC_NO_BROADCAST;
    }
    TRACE("Sending magic packet\n");
    // A short send counts as a failure too.
    if (sendto(udp.Get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
               sizeof destination) != ssize_t(packet.size())) {
        TRACE("sendto\n");
        return MAGIC_SEND_FAILED;
    }
    return MAGIC_SENT;
}
