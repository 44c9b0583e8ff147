// The CPU that 50 heating controllers on one computer spend receiving their gateway's datagrams
// (50 channels, each with its own receive thread and socket on port 1501, every datagram stored
// into the controller's data image), beside the bound: 50 bare threads that only call recvfrom on
// sockets set up the same way (address reuse, loop-back off, the group joined on the loopback
// interface). One sender paces 384-byte datagrams at the group at a fixed rate well below what
// either side can take, so both sides get the same work; the figures are the receivers' CPU (the
// process's, less the sender thread's) and the share of the datagrams each receiver took.
// Goal: the channels' CPU at most 2x the bound's. Each side runs in fresh processes, the sides in
// turns, in a network namespace of their own where one can be made.
#include "BareMulticastSocket.h"
#include "BenchSupport.h"
#include "house/CLogamaticData.h"
#include "CMulticastLink.h"
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "IsolatedNetwork.h"
#include "house/LOGAMATICPROPERTIES.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kControllers = 50;
constexpr auto kPhase = std::chrono::seconds(2);
constexpr int kPerSecond = 2000;
constexpr uint16_t kPort = 1501;
constexpr const char* kGroup = "224.0.0.100";
constexpr const char* kInterface = "127.0.0.1";

std::vector<uint8_t> GatewayDatagram()
{
    std::vector<uint8_t> datagram(CLogamaticData::DATAGRAM_SIZE);
    for (int point = 1; point <= CLogamaticData::POINTS; ++point)
        datagram[size_t(point - 1) * 8] = uint8_t(point);
    return datagram;
}

// Sends `kPerSecond` datagrams a second for the phase; answers how many went out and, in
// `cpuMs`, the CPU this sending thread used.
long Pace(const std::atomic<bool>& begin, double& cpuMs)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    in_addr local{};
    inet_pton(AF_INET, kInterface, &local);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(kPort);
    inet_pton(AF_INET, kGroup, &group.sin_addr);
    const std::vector<uint8_t> datagram = GatewayDatagram();
    while (!begin)
        std::this_thread::yield();
    const double cpu = ThreadCpuMs();
    long sent = 0;
    const auto start = Clock::now();
    constexpr long kCount = kPerSecond * std::chrono::duration_cast<std::chrono::milliseconds>(kPhase).count() / 1000;
    for (long n = 0; n < kCount; ++n) {
        sent += sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group) > 0;
        std::this_thread::sleep_until(start + std::chrono::microseconds((n + 1) * 1000000 / kPerSecond));
    }
    close(fd);
    cpuMs = ThreadCpuMs() - cpu;
    return sent;
}

// One side's phase: the sender paces while the receivers take. The figures: the receivers' CPU in
// percent of one core, the share of the datagrams sent that each receiver took, and the datagrams
// sent per second.
void Phase(const std::atomic<long>& taken)
{
    std::atomic<bool> begin{false};
    long sent = 0;
    double senderMs = 0;
    std::thread sender([&] { sent = Pace(begin, senderMs); });
    const long before = taken.load();
    const Stopwatch phase;
    begin = true;
    sender.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last datagrams reach every receiver
    const double wallMs = phase.WallMs();
    const double receiversMs = phase.CpuMs() - senderMs;
    ReportFigure("cpu", 100.0 * receiversMs / wallMs);
    ReportFigure("taken", sent ? double(taken.load() - before) / (double(sent) * kControllers) : 0);
    ReportFigure("sent", double(sent) / (wallMs / 1000));
}

void MeasureChannels()
{
    std::atomic<long> taken{0};
    std::vector<std::unique_ptr<CLogamaticData>> images;
    std::vector<std::unique_ptr<CMulticastLink>> links;
    for (int i = 0; i < kControllers; ++i) {
        images.push_back(std::make_unique<CLogamaticData>());
        CLogamaticData* image = images.back().get();
        links.push_back(std::make_unique<CMulticastLink>(LOGAMATICPROPERTIES::CHANNEL,
                                                         [image, &taken](const uint8_t* datagram, size_t size) {
                                                             image->Store(datagram, size);
                                                             taken.fetch_add(1, std::memory_order_relaxed);
                                                         }));
        links.back()->Start();
    }
    for (const auto& link : links)
        while (!link->IsReady())
            std::this_thread::yield();
    Phase(taken);
    for (const auto& link : links)
        link->Stop();
}

void MeasureBare()
{
    std::atomic<long> taken{0};
    std::atomic<bool> stop{false};
    std::vector<int> sockets;
    std::vector<std::thread> threads;
    for (int i = 0; i < kControllers; ++i) {
        const int fd = BareMulticastSocket(uint16_t(kPort), kGroup, kInterface);
        sockets.push_back(fd);
        threads.emplace_back([fd, &taken, &stop] {
            uint8_t buffer[1024];
            while (!stop) {
                sockaddr_in from{};
                socklen_t size = sizeof from;
                if (recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size) == 384)
                    taken.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    Phase(taken);
    stop = true;
    for (int fd : sockets)
        shutdown(fd, SHUT_RDWR);
    for (std::thread& thread : threads)
        thread.join();
    for (int fd : sockets)
        close(fd);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (what.empty())
        IsolateNetwork(argv);
    char settings[] = "/tmp/kelonet-bench-settings-XXXXXX";
    const int file = mkstemp(settings);
    if (file >= 0)
        close(file);
    CSettingsProfile::SetFile(settings);
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::MULTICAST_INTERFACE.key, kInterface);
    if (what == "channels")
        MeasureChannels();
    else if (what == "bare")
        MeasureBare();
    if (!what.empty()) {
        unlink(settings);
        return 0;
    }
    unlink(settings);
    PrintMachineLoad();
    const auto runs = RunInTurns({{"channels", {}}, {"bare", {}}});
    if (runs.empty())
        return 1;
    const auto& channels = runs[0];
    const auto& bare = runs[1];
    std::printf("%d receivers of one gateway sending %d datagrams/s for %lld s (sent %.0f/s):\n", kControllers,
                kPerSecond, static_cast<long long>(kPhase.count()), SpreadOf(channels, "sent").median);
    PrintTurns();
    std::printf("  heating-controller channels: CPU %s %% of a core, each took %s of the datagrams\n",
                SpreadOf(channels, "cpu").Text().c_str(), SpreadOf(channels, "taken").Text("%.4f").c_str());
    std::printf("  bare recvfrom loops (bound): CPU %s %% of a core, each took %s of the datagrams\n",
                SpreadOf(bare, "cpu").Text().c_str(), SpreadOf(bare, "taken").Text("%.4f").c_str());
    const Spread ratio = RatioOf(channels, bare, "cpu");
    std::printf("  CPU ratio %s, goal at most 2.00: %s\n", ratio.Text().c_str(),
                ratio.median <= 2.0 ? "met" : "MISSED");
    return 0;
}
