#pragma once
// The ICMP echo probe: one echo request to a host, and whether the host answered it within two
// seconds. It keeps no state between calls, so several threads may probe at once.

#include "CAddressLookup.h"
#include "UniqueFd.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

// How the probe reaches ICMP: a raw socket where the program has the right (root or
// CAP_NET_RAW), else the unprivileged datagram socket where the system's ICMP group range
// (net.ipv4.ping_group_range) admits the program's group.
enum class IcmpSocketKind { None, Raw, Datagram };

constexpr size_t ECHO_REQUEST_SIZE = 45;
constexpr size_t ECHO_REPLY_BUFFER_SIZE = 321;
constexpr int ECHO_WAIT_MS = 2000;

struct IcmpSocket {
    UniqueFd socket;
    IcmpSocketKind kind = IcmpSocketKind::None;
};

// The Internet checksum of the bytes as the host holds them: 16-bit words in host order, an odd
// last byte as the low byte of a word whose high byte is 0. Stored in host order into a
// message's checksum field, it is the right checksum on the wire.
uint16_t IcmpChecksum(const void* data, size_t count);

// The identifier of this process's echo requests (one for the whole process).
uint16_t EchoIdentifier();

// The 45-byte echo request: type 8, code 0, checksum, identifier and sequence in host order, a
// reserved byte, the send tick, and the bytes 0x20 to 0x3F.
void BuildEchoRequest(uint8_t (&request)[ECHO_REQUEST_SIZE], uint16_t identifier, uint16_t sequence, uint32_t tick);

// A raw ICMP socket, else a datagram one; kind None when the program may open neither.
IcmpSocket OpenIcmpSocket();

// Sends an echo request with the sequence number; the byte count sent or -1.
int SendEchoRequest(const IcmpSocket& icmp, const sockaddr_in& destination, uint16_t sequence);

// Reads one datagram from the socket and stores its sender. True only for the answer to our
// request: an echo reply from the probed address with our identifier (on a datagram socket the
// one the system gave the socket) and sequence number. A raw socket delivers the IP header
// first; it is skipped.
bool ReceiveEchoReply(const IcmpSocket& icmp, sockaddr_in& sender, const sockaddr_in& probed, uint16_t sequence);

// 1 when the host (a name or a dotted IPv4 address) answered an echo request within two
// seconds, else 0; every failure is traced. A descriptor `cancel` that becomes readable ends
// the name's lookup or the wait for the answer at once with 0 (the probe of a worker that is
// being stopped). `resolve` looks the name up, on a thread of the lookup's own.
int Ping(const char* host, int cancel = -1, const CAddressLookup::Resolve& resolve = CAddressLookup::SystemResolve);
