// A datagram of the discovery, IP-configuration and reboot service, as any sender on the network
// may send it: every parser and every check a request passes before anything runs.
#include "UdpServerDatagram.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UDP_RECEIVE_SIZE)
        size = UDP_RECEIVE_SIZE;  // what one receive takes
    const uint16_t command = UdpDatagramCommand(data, size);
    if (auto tag = ParseUdpDiscovery(data, size)) {
        UdpStationInfo station;
        station.description = std::string(reinterpret_cast<const char*>(data), size);
        station.version = station.description;
        const auto reply = BuildUdpDiscoveryReply(*tag, station);
        if (UdpDatagramCommand(reply.data(), reply.size()) != UDP_CMD_DISCOVER_REPLY)
            abort();
    }
    if (auto request = ParseUdpSetAddress(data, size)) {
        if (command != UDP_CMD_SET_ADDRESS)
            abort();
        if (IsValidSetAddress(*request) && !request->dhcp
            && !IsValidStaticConfiguration(request->ip, request->mask, request->gateway))
            abort();
        MaskPrefixLength(request->mask);
    }
    if (auto request = ParseUdpReboot(data, size)) {
        if (command != UDP_CMD_REBOOT)
            abort();
        IsValidReboot(*request);
    }
    if (size >= 12) {
        uint32_t fields[3];
        memcpy(fields, data, sizeof fields);
        IsValidStaticConfiguration(fields[0], fields[1], fields[2]);
    }
    return 0;
}
