// What peers answer and what a project gives for them: the input as the touch display's serial
// bytes (whole and in pieces of a size its first byte picks: the same reports and the same dropped
// count either way, each of a known kind), as the pin controller's received block, as an ICMP
// answer on a raw and on a datagram socket (sent over the loopback from the probed address), and
// each line as a MAC address (a read one gives the magic packet of it, and its own hex digits read
// back the same) and, with the next line as mask, as the address a magic packet is broadcast to.
#include "display/CILCDReportBuffer.h"
#include "FuzzSupport.h"
#include "network/IcmpProbe.h"
#include "network/MagicPacket.h"
#include "network/XPORTCOMMAND.h"
#include "network/XPORTREPLY.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

using Reports = std::vector<std::tuple<uint8_t, int16_t, int16_t, uint8_t>>;

Reports ReadReports(const uint8_t* data, size_t size, size_t piece, size_t& dropped)
{
    CILCDReportBuffer buffer;
    Reports reports;
    for (size_t at = 0; at < size; at += piece) {
        buffer.Append(data + at, std::min(piece, size - at));
        while (const std::optional<ILCDTOUCH> touch = buffer.Next()) {
            if (touch->kind < ILCDTOUCH::Drag || touch->kind > ILCDTOUCH::SelectSecond)
                abort();
            reports.emplace_back(touch->kind, touch->x, touch->y, touch->last);
        }
    }
    dropped = buffer.Dropped();
    return reports;
}

void CheckTouchReports(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    size_t wholeDropped = 0, piecesDropped = 0;
    const Reports whole = ReadReports(data, size, size, wholeDropped);
    const Reports pieces = ReadReports(data, size, data[0] % 8 + 1, piecesDropped);
    if (whole != pieces || wholeDropped != piecesDropped)
        abort();
}

void CheckPinReply(const uint8_t* data, size_t size)
{
    const std::optional<XPORTREPLY> reply = XPORTREPLY::FromBlock(data, size);
    if (!reply)
        return;
    uint32_t states = 0;
    for (size_t i = 0; i < 4; ++i)
        states |= uint32_t(data[1 + i]) << (8 * i);
    if ((reply->code != XPORTCOMMAND::kGet && reply->code != XPORTCOMMAND::kSet) || reply->states != states)
        abort();
}

// A receiving socket on the loopback and a socket that sends to it from the same address.
struct Loopback {
    Loopback()
    {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        icmp.socket = UniqueFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        socklen_t length = sizeof address;
        const timeval limit{1, 0};
        if (!icmp.socket.IsOpen() || !sender.IsOpen() ||
            bind(icmp.socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(icmp.socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            setsockopt(icmp.socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
            abort();
    }
    IcmpSocket icmp;
    UniqueFd sender{socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    sockaddr_in address{};
};

void CheckEchoReply(const uint8_t* data, size_t size)
{
    static Loopback loopback;
    sockaddr_in probed{};
    probed.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = std::min(size, ECHO_REPLY_BUFFER_SIZE + 1);
    for (IcmpSocketKind kind : {IcmpSocketKind::Raw, IcmpSocketKind::Datagram}) {
        loopback.icmp.kind = kind;
        if (sendto(loopback.sender.Get(), data, size, 0, reinterpret_cast<const sockaddr*>(&loopback.address),
                   sizeof loopback.address) != ssize_t(size))
            abort();
        sockaddr_in sender{};
        ReceiveEchoReply(loopback.icmp, sender, probed, 1);
    }
}

void CheckMacAddress(const std::string& text)
{
    MACADDRESS mac{};
    if (!ParseMacAddress(text, mac))
        return;
    const MAGICPACKET packet = BuildMagicPacket(mac);
    for (size_t at = 6; at < packet.size(); at += mac.size())
        if (std::memcmp(packet.data() + at, mac.data(), mac.size()) != 0)
            abort();
    char digits[13];
    for (size_t i = 0; i < mac.size(); ++i)
        std::snprintf(digits + 2 * i, 3, "%02x", mac[i]);
    MACADDRESS again{};
    if (!ParseMacAddress(digits, again) || again != mac)
        abort();
}

void CheckBroadcastAddress(const std::string& address, const std::string& mask)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, DirectedBroadcastAddress(address, mask).c_str(), &parsed) != 1)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    CheckTouchReports(data, size);
    CheckPinReply(data, size);
    CheckEchoReply(data, size);
    const std::vector<std::string> lines = fuzz::Lines(fuzz::Text(data, size));
    for (size_t i = 0; i < lines.size(); ++i) {
        CheckMacAddress(lines[i]);
        CheckBroadcastAddress(lines[i], i + 1 < lines.size() ? lines[i + 1] : std::string());
    }
    return 0;
}
