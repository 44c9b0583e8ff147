/*
 * Sends one ICMP echo request and waits for the matching reply, reporting 1 or 0. Ping drives the
 * sequence: it opens a raw or datagram ICMP socket and resolves the host through a cancellable
 * lookup. It then builds and sends a request stamped with the process identifier and a fresh
 * sequence number. Finally it polls until a reply with that identifier, sequence and sender
 * arrives, the two-second deadline passes or the cancel descriptor turns readable. The only shared
 * state is the atomic sequence counter and the once-initialised identifier.
 */
#include "network/IcmpProbe.h"

#include "basalt.h"

#include <arpa/inet.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kChecksumAt = 2;
constexpr size_t kIdentifierAt = 4;
constexpr size_t kSequenceAt = 6;
constexpr size_t kTickAt = 9;
constexpr size_t kDataAt = 13;

uint16_t Field16(const uint8_t* at)
{
    // Copies two bytes as they lie in memory, so the value is in host order and the address need
    // not be aligned.
    uint16_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Every probe of the process takes a sequence number of its own, so probes that run at the same
// time to the same host tell their answers apart.
uint16_t NextSequence()
{
    static std::atomic<uint16_t> sequence{0};
    // The first probe gets 1; after 65535 the counter wraps and the next probe gets 0.
    return uint16_t(sequence.fetch_add(1) + 1);
}

enum class Lookup { Found, NotFound, Cancelled };

Lookup Resolve(const char* host, sockaddr_in& address, int cancel, const CAddressLookup::Resolve& resolve)
{
    const CAddressLookup lookup(host ? host : "", resolve);
    if (!lookup.WaitUnless(cancel))
        return Lookup::Cancelled;
    const HostAddresses found = lookup.Result();
    if (found.addresses.empty())
        return Lookup::NotFound;
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr = found.addresses.front();
    return Lookup::Found;
}

// The identifier an answer to this socket carries: ours on a raw socket; on a datagram socket
// the system puts the socket's own (its local port) into the request.
bool ExpectedIdentifier(const IcmpSocket& icmp, uint16_t& identifier)
{
    if (icmp.kind == IcmpSocketKind::Raw) {
        identifier = EchoIdentifier();
        return true;
    }
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(icmp.socket.Get(), reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return false;
    // The port is kept in network byte order exactly as stored, which matches how Field16 reads
    // the identifier bytes off the reply.
    identifier = local.sin_port;
    return true;
}

// Waits until the answer to our request arrives, at most ECHO_WAIT_MS; 1 when it did.
int WaitForReply(const IcmpSocket& icmp, const sockaddr_in& probed, uint16_t sequence, int cancel)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ECHO_WAIT_MS);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waits[2] = {{icmp.socket.Get(), POLLIN, 0}, {cancel, POLLIN, 0}};
        // Once the deadline has passed, poll is skipped and the zero result takes the time-out
        // path. The cancel descriptor is polled only when one was given.
        const int ready = left > 0 ? poll(waits, cancel >= 0 ? 2 : 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            TRACE("select()\n");
            return 0;
        }
        if (ready == 0) {
            TRACE("TimeOut\n");
            return 0;
        }
        if (cancel >= 0 && waits[1].revents)
            return 0;
        sockaddr_in sender{};
        // A datagram that is not our answer does not end the wait; the loop polls again for the
        // remaining time.
        if (ReceiveEchoReply(icmp, sender, probed, sequence))
            return 1;
    }
}

}  // namespace

uint16_t IcmpChecksum(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (; count >= 2; bytes += 2, count -= 2)
        sum += Field16(bytes);
    if (count == 1)
        sum += *bytes;
    // Two folds carry the high half back in: a sum of 0x2FFFF becomes 0x2 + 0xFFFF = 0x10001, then
    // 0x10002, whose complement truncated to 16 bits is 0xFFFD.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return uint16_t(~sum);
}

uint16_t EchoIdentifier()
{
    // The process id truncated to 16 bits, with 0 replaced by 1; it is computed once and kept for
    // the life of the process.
    static const uint16_t identifier = uint16_t(getpid()) ? uint16_t(getpid()) : 1;
    return identifier;
}

void BuildEchoRequest(uint8_t (&request)[ECHO_REQUEST_SIZE], uint16_t identifier, uint16_t sequence, uint32_t tick)
{
    std::memset(request, 0, sizeof request);
    request[0] = kEchoRequest;
    std::memcpy(request + kIdentifierAt, &identifier, sizeof identifier);
    std::memcpy(request + kSequenceAt, &sequence, sizeof sequence);
    std::memcpy(request + kTickAt, &tick, sizeof tick);
    // Fills offsets 13 to 44, the last 32 bytes, with 0x20 through 0x3F.
    for (size_t i = 0; kDataAt + i < ECHO_REQUEST_SIZE; ++i)
        request[kDataAt + i] = uint8_t(0x20 + i);
    // The checksum field is still zero from the memset when the sum is taken, as the checksum
    // requires.
    const uint16_t checksum = IcmpChecksum(request, sizeof request);
    std::memcpy(request + kChecksumAt, &checksum, sizeof checksum);
}

IcmpSocket OpenIcmpSocket()
{
    IcmpSocket icmp;
    icmp.socket = UniqueFd(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (icmp.socket.IsOpen()) {
        icmp.kind = IcmpSocketKind::Raw;
        return icmp;
    }
    // Without the privilege for a raw socket, falls back to the datagram kind; if that fails too,
    // the kind stays None.
    icmp.socket = UniqueFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (icmp.socket.IsOpen())
        icmp.kind = IcmpSocketKind::Datagram;
    return icmp;
}

int SendEchoRequest(const IcmpSocket& icmp, const sockaddr_in& destination, uint16_t sequence)
{
    uint8_t request[ECHO_REQUEST_SIZE];
    BuildEchoRequest(request, EchoIdentifier(), sequence, a_GetTickCount());
    const ssize_t sent = sendto(icmp.socket.Get(), request, sizeof request, 0,
                                reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    return sent < 0 ? -1 : int(sent);
}

bool ReceiveEchoReply(const IcmpSocket& icmp, sockaddr_in& sender, const sockaddr_in& probed, uint16_t sequence)
{
    uint8_t reply[ECHO_REPLY_BUFFER_SIZE];
    socklen_t size = sizeof sender;
    const ssize_t received =
        recvfrom(icmp.socket.Get(), reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&sender), &size);
    if (received < 0) {
        TRACE("recvfrom()\n");
        return false;
    }
    size_t at = 0;
    if (icmp.kind == IcmpSocketKind::Raw) {
        if (received < 1)
            return false;
        // The low nibble of the first byte is the IP header length in 32-bit words: 0x45 gives 20
        // bytes to skip.
        at = size_t(reply[0] & 0x0F) * 4;
    }
    uint16_t identifier = 0;
    if (size_t(received) < at + kIcmpHeaderSize || !ExpectedIdentifier(icmp, identifier))
        return false;
    const uint8_t* message = reply + at;
    return message[0] == kEchoReply && message[1] == 0 && Field16(message + kIdentifierAt) == identifier &&
           Field16(message + kSequenceAt) == sequence && sender.sin_addr.s_addr == probed.sin_addr.s_addr;
}

int Ping(const char* host, int cancel, const CAddressLookup::Resolve& resolve)
{
    IcmpSocket icmp = OpenIcmpSocket();
    if (icmp.kind == IcmpSocketKind::None) {
        TRACE("socket()\n");
        return 0;
    }
    int result = 0;
    sockaddr_in destination{};
    const Lookup lookup = Resolve(host, destination, cancel, resolve);
    if (lookup == Lookup::NotFound) {
        TRACE("Host not found: %s\n", host ? host : "");
    } else if (lookup == Lookup::Found) {
        const uint16_t sequence = NextSequence();
        // A failed send is only traced; the wait then runs to its deadline and yields 0.
        if (SendEchoRequest(icmp, destination, sequence) < 0)
            TRACE("sendto()\n");
        result = WaitForReply(icmp, destination, sequence, cancel);
    }
    // The socket is closed on every path, whether the host was found or not, so repeated probes do
    // not leak descriptors.
    if (!icmp.socket.Close())
        TRACE("closesocket()\n");
    return result;
}
