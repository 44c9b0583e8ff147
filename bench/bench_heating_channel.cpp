// Gateway datagrams taken per second by 50 heating controllers on one computer (50 channels,
// each with its own receive thread and socket on port 1501, every datagram stored into the
// controller's data image), beside the bound: 50 bare threads that only call recvfrom on
// sockets set up the same way (address reuse, loop-back off, the group joined on the loopback
// interface). One sender blasts 384-byte datagrams at the group for a fixed time; a datagram
// counts once for every channel that took it. Goal: the channels reach at least 0.5x the bound.
// Each side runs in a fresh process, in a network namespace of its own where one can be made.
#include "BenchSupport.h"
#include "CLogamaticData.h"
#include "CMulticastLink.h"
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "IsolatedNetwork.h"
#include "LOGAMATICPROPERTIES.h"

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

// Sends for the phase; answers how many datagrams went out.
long Blast(const std::atomic<bool>& begin)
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
    long sent = 0;
    const auto end = Clock::now() + kPhase;
    while (Clock::now() < end)
        sent += sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group) > 0;
    close(fd);
    return sent;
}

// One side's phase: the sender blasts while the receivers count; the figures are the datagrams
// taken by all receivers, and those sent, per second of the phase.
void Phase(const char* name, const std::atomic<long>& taken)
{
    std::atomic<bool> begin{false};
    long sent = 0;
    std::thread sender([&] { sent = Blast(begin); });
    const long before = taken.load();
    const auto start = Clock::now();
    begin = true;
    sender.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReportFigure(name, double(taken.load() - before) / seconds);
    ReportFigure((std::string(name) + "_sent").c_str(), double(sent) / seconds);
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
    Phase("channels", taken);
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
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const unsigned char loop = 0;
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kPort);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            std::perror("bind");
        ip_mreq membership{};
        inet_pton(AF_INET, kGroup, &membership.imr_multiaddr);
        inet_pton(AF_INET, kInterface, &membership.imr_interface);
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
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
    Phase("bare", taken);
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
    const FreshRun channels = RunFresh("channels");
    const FreshRun bare = RunFresh("bare");
    if (!channels.ok || !bare.ok)
        return 1;
    const double ratio = bare["bare"] > 0 ? channels["channels"] / bare["bare"] : 0;
    std::printf("gateway datagrams taken per second by %d receivers (each datagram counts once per receiver):\n",
                kControllers);
    std::printf("  heating-controller channels: %12.0f  (gateway sent %.0f/s)\n", channels["channels"],
                channels["channels_sent"]);
    std::printf("  bare recvfrom loops (bound): %12.0f  (gateway sent %.0f/s)\n", bare["bare"], bare["bare_sent"]);
    std::printf("  ratio %.2f, goal at least 0.50: %s\n", ratio, ratio >= 0.5 ? "met" : "MISSED");
    return 0;
}
