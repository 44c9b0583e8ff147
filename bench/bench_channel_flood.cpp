// The program under a flood on the building-automation channel: the built Kelonet runs headless
// with the demo project (every receiver of ports 1500 to 1504 on its pages) while a sender floods
// the multicast group on the loopback with datagrams of each port's accepted size, 50,000 a second
// for 15 s, one port after the other, each datagram different from the one before (the weather
// station's wind direction turns with each). Meanwhile a console client asks for a value every
// 20 ms and times each reply. Figures: per port the datagrams sent, the slowest, 99th-percentile
// and median console reply and how many took 100 ms or more, and the growth of the resident
// memory over the flood; at the end the time from SIGTERM to the program's end. Goals: replies
// under 100 ms, growth under 10 MB, the end within 2 s. Runs in a network namespace of its own
// (the traffic never leaves it); without one it stops.
//   bench_channel_flood [seconds per port] [datagrams per second]
#include "IsolatedNetwork.h"
#include "RunningProgram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Channel {
    const char* name;
    uint16_t port;
    size_t size;  // the accepted datagram size
};

constexpr Channel kChannels[] = {
    {"solar", 1500, 30}, {"heating", 1501, 384}, {"weather", 1502, 460}, {"photovoltaic", 1503, 80},
    {"meter", 1504, 64},
};

// The n-th datagram of a channel: numbered records where the channel has them, and bytes that
// change with n (for the weather station the wind direction at offset 4).
std::vector<uint8_t> Datagram(const Channel& channel, uint32_t n)
{
    std::vector<uint8_t> datagram(channel.size);
    if (channel.port == 1501) {
        for (size_t at = 0; at < datagram.size(); at += 8) {
            datagram[at] = uint8_t(at / 8 + 1);
            datagram[at + 2] = uint8_t(n);
            datagram[at + 3] = uint8_t(n >> 8);
        }
    } else if (channel.port == 1500) {
        for (size_t at = 0; at < datagram.size(); at += 6) {
            datagram[at] = uint8_t(at / 6 + 1);
            std::memcpy(&datagram[at + 2], &n, sizeof n);
        }
    } else {
        const uint32_t direction = n % 360;
        std::memcpy(&datagram[4], &direction, sizeof direction);
        std::memcpy(&datagram[8], &n, sizeof n);
    }
    return datagram;
}

// Sends `rate` datagrams a second for `seconds` to the group on the channel's port; answers how
// many went out.
long Flood(const Channel& channel, int seconds, long rate)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    in_addr loopback{};
    inet_pton(AF_INET, "127.0.0.1", &loopback);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(channel.port);
    inet_pton(AF_INET, "224.0.0.100", &group.sin_addr);
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    long sent = 0;
    for (auto now = start; now < end; now = Clock::now()) {
        const long due = long(Milliseconds(now - start) * double(rate) / 1000.0);
        for (; sent < due; ++sent) {
            const std::vector<uint8_t> datagram = Datagram(channel, uint32_t(sent));
            sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&group), sizeof group);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(fd);
    return sent;
}

struct Replies {
    double slowest = 0;
    double median = 0;
    double p99 = 0;
    int count = 0;
    int over = 0;  // slower than 100 ms
    int failed = 0;
};

// Asks every 20 ms until `stop` is set.
Replies AskWhile(Console& console, const std::atomic<bool>& stop)
{
    std::vector<double> times;
    Replies replies;
    while (!stop) {
        const double ms = console.Ask("Heat1*data.aussen=");
        if (ms < 0)
            ++replies.failed;
        else
            times.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        replies.slowest = times.back();
        replies.median = times[times.size() / 2];
        replies.p99 = times[times.size() * 99 / 100];
        replies.count = int(times.size());
        replies.over = int(std::count_if(times.begin(), times.end(), [](double ms) { return ms >= 100; }));
    }
    return replies;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!IsolateNetworkOrSkip(argv))
        return 0;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 15;
    const long rate = argc > 2 ? std::atol(argv[2]) : 50000;
    if (std::system("ip route add 224.0.0.0/4 dev lo") != 0)
        std::fprintf(stderr, "note: no route for the group on the loopback\n");
    const std::string folder = TempFolder();
    const pid_t pid = StartProgram(folder, "[Settings]\nMulticastInterface=127.0.0.1\n");
    if (pid <= 0) {
        std::printf("the program could not be started\n");
        return 1;
    }
    Console console;
    if (!console.Connect() || console.Ask("Heat1*data.aussen=") < 0) {
        std::printf("the console did not answer\n");
        Terminate(pid, std::chrono::seconds(2));
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the demo's pages settle
    const long startKiB = ResidentKiB(pid);
    std::printf("flood of %ld datagrams/s for %d s on each port; resident at the start %.1f MB\n", rate, seconds,
                double(startKiB) / 1024.0);
    std::printf("%-13s %5s %10s %11s %8s %11s %8s %7s %10s\n", "channel", "port", "sent", "slowest ms", "p99 ms",
                "median ms", "replies", ">100ms", "growth MB");
    bool met = true;
    for (const Channel& channel : kChannels) {
        const long before = ResidentKiB(pid);
        std::atomic<bool> stop{false};
        Replies replies;
        std::thread asker([&] { replies = AskWhile(console, stop); });
        const long sent = Flood(channel, seconds, rate);
        stop = true;
        asker.join();
        const double growth = double(ResidentKiB(pid) - before) / 1024.0;
        std::printf("%-13s %5u %10ld %11.1f %8.1f %11.1f %8d %7d %10.1f%s\n", channel.name, unsigned(channel.port),
                    sent, replies.slowest, replies.p99, replies.median, replies.count, replies.over, growth,
                    replies.failed ? " (replies failed)" : "");
        met = met && replies.failed == 0 && replies.slowest < 100 && growth < 10;
    }
    const double total = double(ResidentKiB(pid) - startKiB) / 1024.0;
    const double ended = Terminate(pid, std::chrono::seconds(10));
    std::printf("resident growth over all floods: %.1f MB\n", total);
    if (ended < 0)
        std::printf("SIGTERM after the floods: still running after 10 s (killed)\n");
    else
        std::printf("SIGTERM after the floods: ended in %.0f ms\n", ended);
    met = met && ended >= 0 && ended < 2000 && total < 10;
    std::printf("goals (replies < 100 ms, growth < 10 MB, end < 2 s): %s\n", met ? "met" : "NOT met");
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
