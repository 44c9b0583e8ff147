// The running program under a flood of connection attempts from a peer outside AllowedPeers:
// 10,000 attempts a second for 30 s at the console's port from one unlisted address, then a
// shorter flood from 200 unlisted addresses. Throughout, a listed console client asks a line
// every 20 ms. Measured from outside: its round trips (slowest, p99), the program's resident
// memory against its start, and the trace lines of the refusals (at most one per address per
// minute, and a bounded number in all).
//
//     bench_door_flood [seconds] [attempts per second]
#include "CPeerGate.h"
#include "IsolatedNetwork.h"
#include "RunningProgram.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* STATION = "10.9.0.1";
constexpr const char* LISTED = "10.9.0.2";
constexpr const char* OUTSIDER = "10.9.0.3";
constexpr int MANY = 200;  // the many-address flood's sources 10.9.1.1 ... 10.9.1.200
constexpr size_t IN_FLIGHT = 256;

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

sockaddr_in Address(const std::string& dotted, uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, dotted.c_str(), &address.sin_addr);
    return address;
}

// Closes with a reset, so neither side keeps the attempt in TIME_WAIT.
void Abort(int fd)
{
    const linger resetAtClose{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &resetAtClose, sizeof resetAtClose);
    close(fd);
}

struct Flood {
    long attempts = 0;
    long failed = 0;  // socket, bind or connect refused at once
};

// `rate` connection attempts a second for `seconds` to the station's console, from the sources in
// turn; each attempt is dropped (reset) once IN_FLIGHT newer ones are under way.
Flood FloodFrom(const std::vector<std::string>& sources, int seconds, long rate)
{
    std::vector<sockaddr_in> from;
    for (const std::string& source : sources)
        from.push_back(Address(source, 0));
    const sockaddr_in to = Address(STATION, 23);
    std::deque<int> open;
    Flood flood;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    for (auto now = start; now < end; now = Clock::now()) {
        const long due = long(Milliseconds(now - start) * double(rate) / 1000.0);
        for (; flood.attempts < due; ++flood.attempts) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const sockaddr_in& source = from[size_t(flood.attempts) % from.size()];
            if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
                (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
                ++flood.failed;
                if (fd >= 0)
                    close(fd);
                continue;
            }
            open.push_back(fd);
            if (open.size() > IN_FLIGHT) {
                Abort(open.front());
                open.pop_front();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (const int fd : open)
        Abort(fd);
    return flood;
}

struct Watch {
    std::vector<double> replies;  // ms
    int failed = 0;
    long peakKiB = 0;
};

// Asks a line every 20 ms and samples the resident set until `stop`.
Watch WatchWhile(Console& console, pid_t pid, const std::atomic<bool>& stop)
{
    Watch watch;
    while (!stop) {
        const double ms = console.Ask("doc*fp=");
        if (ms < 0)
            ++watch.failed;
        else
            watch.replies.push_back(ms);
        watch.peakKiB = std::max(watch.peakKiB, ResidentKiB(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return watch;
}

int CountLines(const std::string& file, const std::string& text)
{
    std::ifstream in(file);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

struct Phase {
    const char* name;
    std::vector<std::string> sources;
    int seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!IsolateNetworkOrSkip(argv))
        return 0;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const long rate = argc > 2 ? std::atol(argv[2]) : 10000;
    std::string addresses = "ip link add d0 type veth peer name d1 && ip link set d0 up && ip link set d1 up";
    for (const char* address : {STATION, LISTED, OUTSIDER})
        addresses += std::string(" && ip addr add ") + address + "/16 dev d0";
    std::vector<std::string> many;
    for (int i = 1; i <= MANY; ++i) {
        many.push_back("10.9.1." + std::to_string(i));
        addresses += " && ip addr add " + many.back() + "/16 dev d0";
    }
    if (!Run(addresses)) {
        std::printf("the addresses could not be made\n");
        return 1;
    }
    const std::string folder = TempFolder();
    const pid_t pid = StartProgram(folder, std::string("[Settings]\nAllowedPeers=") + LISTED + "\n", {}, nullptr, true);
    Console console;
    if (pid <= 0 || !console.Connect(3000, STATION, LISTED) || console.Ask("doc*fp=") < 0) {
        std::printf("the console did not answer the listed client\n");
        if (pid > 0)
            Terminate(pid, std::chrono::seconds(2));
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the demo's pages settle
    const long startKiB = ResidentKiB(pid);
    std::printf("%ld connection attempts/s at the console; resident at the start %.1f MB\n", rate,
                double(startKiB) / 1024.0);
    std::printf("%-22s %4s %9s %7s %11s %8s %8s %13s %11s\n", "flood from", "s", "attempts", "failed",
                "slowest ms", "p99 ms", "replies", "peak growth MB", "trace lines");
    bool met = true;
    const Phase phases[] = {{"1 unlisted address", {OUTSIDER}, seconds},
                            {"200 unlisted addresses", many, std::max(1, seconds / 3)}};
    for (const Phase& phase : phases) {
        std::atomic<bool> stop{false};
        Watch watch;
        std::thread watcher([&] { watch = WatchWhile(console, pid, stop); });
        const Flood flood = FloodFrom(phase.sources, phase.seconds, rate);
        stop = true;
        watcher.join();
        std::sort(watch.replies.begin(), watch.replies.end());
        const double slowest = watch.replies.empty() ? -1 : watch.replies.back();
        const double p99 = watch.replies.empty() ? -1 : watch.replies[watch.replies.size() * 99 / 100];
        const double growth = double(watch.peakKiB - startKiB) / 1024.0;
        int lines = 0;
        for (const std::string& source : phase.sources)
            lines += CountLines(folder + "/out", "telnet: " + source + " is not an allowed peer");
        std::printf("%-22s %4d %9ld %7ld %11.1f %8.1f %8zu %13.1f %11d%s\n", phase.name, phase.seconds, flood.attempts,
                    flood.failed, slowest, p99, watch.replies.size(), growth, lines,
                    watch.failed ? " (replies failed)" : "");
        // Each phase lasts under a minute: one line per address, and the table's bound in all.
        const int allowedLines = int(std::min(phase.sources.size(), CPeerGate::TRACED_ADDRESSES));
        met = met && watch.failed == 0 && slowest >= 0 && slowest <= 50 && growth <= 8 && lines <= allowedLines &&
              flood.attempts >= long(phase.seconds) * rate * 99 / 100;
    }
    const double ended = Terminate(pid, std::chrono::seconds(10));
    std::printf("SIGTERM after the floods: %s\n", ended < 0 ? "still running after 10 s (killed)" : "ended");
    std::printf("goals (round trips <= 50 ms, growth <= 8 MB, one trace line per address a minute, bounded): %s\n",
                met && ended >= 0 ? "met" : "NOT met");
    Run("rm -rf '" + folder + "'");
    return 0;
}
