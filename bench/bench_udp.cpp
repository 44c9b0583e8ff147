// Discovery replies per second of the UDP service on 127.0.0.1: one request at a time (round
// trips) and in bursts, with a fixed adapter list (the socket path alone) and with the
// system's adapters read as the service does; beside the bound: a bare responder thread that
// answers each request with a reply of the same size through plain socket calls. Each figure is
// the first run in a fresh process; service and bound take turns, several times, and the median
// is printed with the lowest and highest.
#include "BenchSupport.h"
#include "CNetworkAdapters.h"
#include "CSocket.h"
#include "UdpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A phase ends only between bursts, so it can run over; Measure divides by the seconds that
// actually passed.
constexpr auto kPhase = std::chrono::seconds(2);
constexpr int kBurst = 32;
constexpr int kTurns = 5;
// This is the highest time-per-reply ratio to the bound accepted for bursts. One at a time has no
// goal.
constexpr double kBurstGoal = 1.5;

// Read always gives the same single adapter and succeeds without touching the system, and
// Interfaces gives two fixed entries.
class FixedAdapters : public CNetworkAdapters {
public:
    bool Read(std::vector<NetworkAdapter>& adapters) override
    {
        NetworkAdapter adapter;
        adapter.name = adapter.description = "eth0";
        adapter.index = 2;
        adapter.hardwareAddress = {0x02, 0, 0, 0, 0, 1};
        inet_pton(AF_INET, "192.168.1.10", &adapter.ip);
        inet_pton(AF_INET, "255.255.255.0", &adapter.mask);
        adapters = {adapter};
        return true;
    }
    std::vector<std::pair<uint32_t, std::string>> Interfaces() override { return {{1, "lo"}, {2, "eth0"}}; }
};

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

struct Client {
    CSocket socket{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    sockaddr_in server{};
    uint8_t request[4] = {0, 1, 0x12, 0x34};

    // The socket is bound to a system-chosen loopback port, where both responders send their
    // replies. The 4 MiB receive buffer lets a burst's replies queue while the client is still
    // sending.
    Client()
    {
        sockaddr_in local = Loopback(0);
        ::bind(socket.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local);
        int buffer = 4 << 20;
        ::setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    // Every request is the same 4 bytes; the bare responder answers only requests of exactly that
    // length.
    void Send() { ::sendto(socket.Fd(), request, sizeof request, 0, reinterpret_cast<sockaddr*>(&server), sizeof server); }
    bool Receive()
    {
        uint8_t reply[256];
        // A reply counts only if it comes within WaitReadable(1000) and is exactly 140 bytes, the
        // size the bare responder sends. Anything else counts as lost.
        return socket.WaitReadable(1000) == 1 && ::recv(socket.Fd(), reply, sizeof reply, 0) == 140;
    }
};

// Replies per second; bursts of `burst` requests, each burst waited for before the next.
double Measure(Client& client, int burst, long& lost)
{
    // For example, 20,000 replies in 2.0 s give 10,000 replies/s, which Report turns into 100 us
    // per reply.
    long replies = 0;
    lost = 0;
    auto start = Clock::now();
    while (Clock::now() - start < kPhase) {
        for (int i = 0; i < burst; ++i)
            client.Send();
        // Each request gets one receive attempt. A missing reply costs a full wait, which lowers
        // the rate as well as raising lost.
        for (int i = 0; i < burst; ++i) {
            if (client.Receive())
                ++replies;
            else
                ++lost;
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return replies / seconds;
}

void Report(Client& client)
{
    long lost = 0;
    const double sequential = Measure(client, 1, lost);
    ReportFigure("one", sequential);
    ReportFigure("one_us", 1e6 / sequential);
    ReportFigure("onelost", double(lost));
    // Measure resets lost, so the one variable serves both phases on the same client.
    const double burst = Measure(client, kBurst, lost);
    ReportFigure("burst", burst);
    ReportFigure("burst_us", 1e6 / burst);
    ReportFigure("burstlost", double(lost));
}

void RunService(std::shared_ptr<CNetworkAdapters> adapters)
{
    Client client;
    UdpServerContext context;
    context.bindAddress = "127.0.0.1";
    context.port = 0;
    context.group = "";
    // Replies go to the client's own port, where Receive reads them.
    context.replyAddress = "127.0.0.1";
    context.replyPort = client.socket.LocalPort();
    context.version = "bench";
    context.adapters = std::move(adapters);
    UdpServerStart(&context);
    // Port 0 is chosen by the system. The loop waits until the service has written a nonzero
    // boundPort, which the client's address needs.
    while (context.boundPort == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    client.server = Loopback(context.boundPort);
    Report(client);
    UdpServerStop(&context);
}

// The bound: plain calls, a reply of the service's size to the client's port for each request.
void RunBare()
{
    Client client;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = Loopback(0);
    socklen_t length = sizeof local;
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    const sockaddr_in replyTo = Loopback(client.socket.LocalPort());
    std::atomic<bool> stop{false};
    // The 100 ms poll timeout rechecks stop at least that often. Replies are 140 zero bytes,
    // always sent to the client's port rather than to the sender's address.
    std::thread responder([&] {
        uint8_t request[64];
        uint8_t reply[140] = {};
        while (!stop) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            if (::recv(fd, request, sizeof request, 0) == 4)
                ::sendto(fd, reply, sizeof reply, 0, reinterpret_cast<const sockaddr*>(&replyTo), sizeof replyTo);
        }
    });
    client.server = Loopback(ntohs(local.sin_port));
    Report(client);
    stop = true;
    responder.join();
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (what == "fixed")
        RunService(std::make_shared<FixedAdapters>());
    else if (what == "system")
        RunService(CreateSystemNetworkAdapters());
    else if (what == "bare")
        RunBare();
    // Any nonempty name, known or not, exits here with 0.
    if (!what.empty())
        return 0;

    PrintMachineLoad();
    printf("discovery replies on 127.0.0.1, %lld s per phase; each figure the first in a fresh process, service and\n"
           "bound (bare responder) in turn %d times each: medians (lowest-highest); ratio = time per reply against\n"
           "the bound's\n",
           static_cast<long long>(kPhase.count()), kTurns);
    for (const auto& [name, title] : {std::pair{"fixed", "fixed adapter list:"},
                                      std::pair{"system", "system adapters:"}}) {
        const InTurn runs = RunInTurn(kTurns, name, "bare");
        printf("%s\n", title);
        for (const auto& [figure, what, goal] : {std::tuple{"one", "one at a time", 0.0},
                                                 std::tuple{"burst", "bursts of 32", kBurstGoal}}) {
            const Spread ours = runs.Ours(figure), bound = runs.Bound(figure);
            // Ratios use the _us figures, which are time per reply. A goal of 0.0 prints no goal.
            const Spread ratio = runs.Ratio(std::string(figure) + "_us");
            printf("  %-14s %8.0f replies/s (%.0f-%.0f), bound %8.0f (%.0f-%.0f), ratio %.2f (%.2f-%.2f)", what,
                   ours.median, ours.low, ours.high, bound.median, bound.low, bound.high, ratio.median, ratio.low,
                   ratio.high);
            if (goal > 0)
                printf(", goal <= %.1f%s", goal, ratio.median <= goal ? "" : ": MISSED");
            // Lost replies are the highest count among each side's runs.
            printf("; lost %.0f / %.0f\n", runs.Ours(std::string(figure) + "lost").high,
                   runs.Bound(std::string(figure) + "lost").high);
        }
    }
    return 0;
}
