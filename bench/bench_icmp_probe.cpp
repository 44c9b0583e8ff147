// The echo probe: 100 probes at once, one thread per loopback address 127.0.0.1 .. 127.0.0.100,
// beside the bound: the same socket calls in a bare loop per thread (open, resolve, send, wait
// and read until the own echo reply, close). Each figure is the first run in a fresh process.
// Run it inside tests/netns_run.sh, where every address of 127/8 answers and no other traffic
// meets the raw sockets.
#include "BenchSupport.h"
#include "network/IcmpProbe.h"

#include <netdb.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kProbes = 100;

std::string Address(int i) { return "127.0.0." + std::to_string(i + 1); }

// One echo request and the wait for its reply, with nothing of the program's code.
int BareProbe(const std::string& host, uint16_t sequence)
{
    // Tries a raw ICMP socket first and falls back to a datagram ICMP socket when the raw one
    // can't be opened; `raw` records which one parsing must expect.
    bool raw = true;
    int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0) {
        raw = false;
        fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    }
    // No socket counts as an unanswered probe, since the function returns 1 only on a matching
    // reply.
    if (fd < 0)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    int result = 0;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0) {
        sockaddr_in to{};
        memcpy(&to, found->ai_addr, sizeof to);
        freeaddrinfo(found);
        // Every thread in the process uses the same truncated pid as identifier, so only the
        // sequence and source address tell their replies apart.
        const uint16_t id = uint16_t(getpid());
        uint8_t request[45] = {8, 0, 0, 0};
        memcpy(request + 4, &id, 2);
        memcpy(request + 6, &sequence, 2);
        for (int i = 13; i < 45; ++i)
            request[i] = uint8_t(0x20 + i - 13);
        // Internet checksum: byte pairs are summed as 16-bit words in the same byte order the
        // memcpy below stores, the odd last byte is added alone, and the carries are folded back
        // twice before the sum is inverted.
        uint32_t sum = 0;
        for (int i = 0; i + 1 < 45; i += 2)
            sum += uint32_t(request[i] | request[i + 1] << 8);
        sum += request[44];
        sum = (sum >> 16) + (sum & 0xFFFF);
        sum += sum >> 16;
        const uint16_t checksum = uint16_t(~sum);
        memcpy(request + 2, &checksum, 2);
        sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        for (;;) {
            // The wait left is recomputed on every pass, so replies that are skipped never stretch
            // the wait past the 2 s deadline.
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            pollfd wait{fd, POLLIN, 0};
            if (left <= 0 || poll(&wait, 1, left) != 1)
                break;
            uint8_t reply[321];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t got = recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &size);
            // A raw socket hands over the IP header too, whose length is the low nibble of its
            // first byte in 4-byte words (0x45 gives 20). A datagram socket starts at the ICMP
            // header.
            const size_t at = raw && got > 0 ? size_t(reply[0] & 0x0F) * 4 : 0;
            // Replies too short to hold the 8-byte ICMP header past that offset are skipped.
            if (got < ssize_t(at + 8))
                continue;
            sockaddr_in local{};
            socklen_t localSize = sizeof local;
            // On a datagram ICMP socket the kernel puts the socket's local port in the identifier
            // field, so that port is compared instead of the pid.
            if (!raw)
                getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize);
            uint16_t gotId = 0;
            uint16_t gotSequence = 0;
            memcpy(&gotId, reply + at + 4, 2);
            memcpy(&gotSequence, reply + at + 6, 2);
            // Type 0 is an echo reply. A raw socket sees every thread's replies, so identifier,
            // sequence and source must all match.
            if (reply[at] == 0 && gotId == (raw ? id : local.sin_port) && gotSequence == sequence &&
                from.sin_addr.s_addr == to.sin_addr.s_addr) {
                result = 1;
                break;
            }
        }
    }
    close(fd);
    return result;
}

int Measure(bool bare)
{
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    const auto begin = Clock::now();
    for (int i = 0; i < kProbes; ++i)
        threads.emplace_back([&, i] {
            // Sequences 1 to 100 keep each bare probe distinct.
            answered += bare ? BareProbe(Address(i), uint16_t(i + 1)) : Ping(Address(i).c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    // Wall time from before the first thread starts to the last join.
    ReportFigure("ms", std::chrono::duration<double>(Clock::now() - begin).count() * 1e3);
    ReportFigure("answered", answered.load());
    ReportFigure("raw", OpenIcmpSocket().kind == IcmpSocketKind::Raw);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    // Any argument makes this process one measurement: "bare" runs the bound, anything else runs
    // Ping.
    if (!what.empty())
        return Measure(what == "bare");

    PrintMachineLoad();
    const auto runs = RunInTurns({{"probe", {}}, {"bare", {}}});
    if (runs.empty())
        return 1;
    const auto& probes = runs[0];
    const auto& bare = runs[1];
    printf(
        "echo probe: %d probes at once to %d loopback addresses, %s socket; each figure the first run\n"
        "in a fresh process\n",
        kProbes, kProbes, probes[0]["raw"] ? "raw" : "datagram");
    PrintTurns();
    // The answered counts come from the first round only.
    printf("  Ping, one thread per address      %s ms  (%.0f of %d answered)\n", SpreadOf(probes, "ms").Text().c_str(),
           probes[0]["answered"], kProbes);
    printf("  bound: bare socket calls          %s ms  (%.0f of %d answered)\n", SpreadOf(bare, "ms").Text().c_str(),
           bare[0]["answered"], kProbes);
    printf("  probe / bound                     %s\n", RatioOf(probes, bare, "ms").Text().c_str());
    return 0;
}
