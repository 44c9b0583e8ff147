// A shown page with 200 house displays (solar, photovoltaic and meter in turn, each with its
// picture and its own receive thread) while their gateways send 1,000 datagrams a second. The
// page's process is counted whole (every thread, less the gateways' sending thread): idle, and
// receiving; what receiving adds stands beside the bound, 200 bare threads in a process of their
// own that receive the same datagrams on sockets set up the same way and do the same stores
// (the time of arrival, then the record or its numbered points copied under a lock). Also the
// user-interface thread's share (its timers and events, the object timers driven every 10 ms as
// the program's idle tick does) and a whole-page repaint, receiving against idle. Each side in
// fresh processes, the sides in turns, in a network namespace of their own where one can be made.
#include "BareMulticastSocket.h"
#include "BenchSupport.h"
#include "CMulticastLink.h"
#include "house/CRecordDisplay.h"
#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "IsolatedNetwork.h"
#include "OffscreenMeasurement.h"
#include "ShownPage.h"
#include "basalt.h"

#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDisplays = 200;
constexpr int kStep = 44;
constexpr int kPerSecond = 1000;
constexpr auto kPhase = std::chrono::seconds(4);
constexpr int kRepaintEvery = 100;  // ms
constexpr const char* kInterface = "127.0.0.1";

struct Kind {
    const char* className;
    uint16_t port;
    size_t size;
    const char* picture;
};
const Kind kKinds[] = {
    {"SOLAR", 1500, 30, "demo_solar.png"},
    {"PV", 1503, 80, "demo_pv.png"},
    {"STROM", 1504, 64, "demo_meter.png"},
};

std::string MakeProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(folder + "/Controls");
    fs::create_directories(folder + "/Bitmaps");
    fs::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so", folder + "/Controls/KeloSupportLib.so");
    for (const Kind& kind : kKinds)
        fs::copy_file(std::string(KELONET_SOURCE_DIR) + "/programfolder/Bitmaps/" + kind.picture,
                      folder + "/Bitmaps/" + kind.picture);
    return folder;
}

// Sends the records of the three kinds in turn, paced to `kPerSecond`, until `stop`; adds the CPU
// this sending thread used to `cpuMs`.
void Gateways(const std::atomic<bool>& stop, std::atomic<long>& sent, double& cpuMs)
{
    const double cpu = ThreadCpuMs();
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    in_addr local{};
    inet_pton(AF_INET, kInterface, &local);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local);
    const auto start = Clock::now();
    for (long n = 0; !stop; ++n) {
        const Kind& kind = kKinds[n % 3];
        std::vector<uint8_t> record(kind.size, uint8_t(n));
        if (kind.port == 1500)
            for (size_t at = 0; at < record.size(); at += 6)
                record[at] = uint8_t(at / 6 + 1);
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_port = htons(kind.port);
        inet_pton(AF_INET, CMulticastLink::GROUP, &group.sin_addr);
        sent += sendto(fd, record.data(), record.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group) > 0;
        std::this_thread::sleep_until(start + std::chrono::microseconds((n + 1) * 1000000 / kPerSecond));
    }
    close(fd);
    cpuMs += ThreadCpuMs() - cpu;
}

// The gateways sending on a thread of their own for as long as the object lives.
class SendingGateways {
public:
    SendingGateways() : m_thread(Gateways, std::cref(m_stop), std::ref(m_sent), std::ref(m_cpuMs)) {}
    ~SendingGateways() { Stop(); }
    // Stops the sending; the CPU its thread used, in milliseconds.
    double Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_cpuMs;
    }
    // Datagrams sent per second since the start.
    double Rate() const { return double(m_sent) / std::chrono::duration<double>(Clock::now() - m_start).count(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_sent{0};
    double m_cpuMs = 0;
    Clock::time_point m_start = Clock::now();
    std::thread m_thread;
};

// The process's CPU in percent of one core over a phase, less what `senderMs` says the sending
// thread used.
void ReportProcessShare(const std::string& name, const Stopwatch& phase, double senderMs)
{
    const double wallMs = phase.WallMs();
    ReportFigure((name + "_process").c_str(), 100.0 * (phase.CpuMs() - senderMs) / wallMs);
}

// One phase on the shown page: the event loop runs for the phase with the object timers and a
// whole-page repaint every 100 ms; the figures are the user-interface thread's CPU share and the
// process's (less the CPU `stopSending` says the sender used) in percent, and the mean repaint in
// milliseconds.
void Phase(
    const char* name, UpdatedPage& page, const std::function<double()>& stopSending = [] { return 0.0; })
{
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, [&] { a_OnIdle(&page.root, &page.root, 0, 0); });
    idle.start(10);
    double repaintMs = 0;
    int repaints = 0;
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] {
        const auto start = Clock::now();
        page.view->repaint();
        repaintMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ++repaints;
    });
    repaint.start(kRepaintEvery);
    QEventLoop loop;
    QTimer::singleShot(kPhase, &loop, &QEventLoop::quit);
    const double cpu = ThreadCpuMs();
    const Stopwatch phase;
    loop.exec();
    const double wallMs = phase.WallMs();
    ReportFigure((std::string(name) + "_cpu").c_str(), 100.0 * (ThreadCpuMs() - cpu) / wallMs);
    ReportProcessShare(name, phase, stopSending());
    ReportFigure((std::string(name) + "_repaint").c_str(), repaints ? repaintMs / repaints : 0);
}

int MeasurePage()
{
    const std::string folder = MakeProgramFolder();
    a_SetProgramFolder(folder);
    CSettingsProfile::SetFile(folder + "/Kelo.ini");
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, KeloSupportSettings::MULTICAST_INTERFACE.key, kInterface);
    if (a_LoadLibrarys("Controls") != 1) {
        fprintf(stderr, "the library did not load from %s\n", folder.c_str());
        return 1;
    }
    {
        UpdatedPage page;
        const int columns = page.view->GetPageSize().width() / kStep;
        for (int i = 0; i < kDisplays; ++i) {
            const Kind& kind = kKinds[i % 3];
            const std::string name = "House" + std::to_string(i);
            std::vector<std::string> lines{
                "control=0x00000000 " + std::string(kind.className) + " \"" + name + "\" 0x50000000 " +
                    std::to_string(i % columns * kStep) + "," + std::to_string(i / columns * kStep) + ",40x40",
                name + "*bitmap=Bitmaps\\" + kind.picture, name + "*layer=0"};
            for (std::string& line : lines)
                page.root.OnLoad(1, reinterpret_cast<long>(line.data()));
        }
        // The first repaints fill the pictures' caches; the phases compare the page afterwards.
        Phase("settle", page);
        Phase("idle", page);
        SendingGateways gateways;
        Phase("busy", page, [&] { return gateways.Stop(); });
        ReportFigure("sent", gateways.Rate());
        int heard = 0;
        for (int i = 0; i < kDisplays; ++i) {
            const std::string name = "House" + std::to_string(i);
            const auto* display = static_cast<const CRecordDisplay*>(a_FindHostinfo(&page.root, name.c_str()));
            heard += display && display->Link() && display->Link()->LastReceive() != 0 ? 1 : 0;
        }
        ReportFigure("heard", heard);
        page.root.DestroyObjects();
    }
    a_UnloadLibrarys();
    fs::remove_all(folder);
    return 0;
}

// A bare receiver of one kind's records: a socket set up as the displays' and a thread that
// stamps the time of arrival and stores each record of the accepted size under a lock.
class BareReceiver {
public:
    explicit BareReceiver(const Kind& kind) : m_kind(kind), m_image(kind.port == 1500 ? 4 * kSolarPoints : kind.size)
    {
        m_fd = BareMulticastSocket(uint16_t(kind.port), CMulticastLink::GROUP, kInterface);
        m_thread = std::thread([this] { Receive(); });
    }
    ~BareReceiver()
    {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    bool Heard() const { return m_lastReceive != 0; }

private:
    static constexpr size_t kSolarPoints = 5;
    static constexpr size_t kNumberedRecord = 6;

    void Receive()
    {
        uint8_t buffer[1024];
        while (!m_stop) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t length =
                recvfrom(m_fd, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
            if (length != ssize_t(m_kind.size))
                continue;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            m_lastReceive = long(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;
            Store(buffer, size_t(length));
        }
    }
    void Store(const uint8_t* record, size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_kind.port != 1500) {
            std::memcpy(m_image.data(), record, std::min(size, m_image.size()));
            return;
        }
        for (size_t at = 0; at + kNumberedRecord <= size; at += kNumberedRecord) {
            const size_t number = record[at];
            if (number >= 1 && number <= kSolarPoints)
                std::memcpy(&m_image[(number - 1) * 4], record + at + 2, 4);
        }
    }

    const Kind& m_kind;
    std::vector<uint8_t> m_image;
    std::mutex m_mutex;
    std::atomic<long> m_lastReceive{0};
    std::atomic<bool> m_stop{false};
    int m_fd = -1;
    std::thread m_thread;
};

int MeasureBare()
{
    std::vector<std::unique_ptr<BareReceiver>> receivers;
    for (int i = 0; i < kDisplays; ++i)
        receivers.push_back(std::make_unique<BareReceiver>(kKinds[i % 3]));
    const Stopwatch phase;
    double senderMs = 0;
    {
        SendingGateways gateways;
        std::this_thread::sleep_for(kPhase);
        senderMs = gateways.Stop();
        ReportFigure("sent", gateways.Rate());
    }
    ReportProcessShare("bare", phase, senderMs);
    int heard = 0;
    for (const auto& receiver : receivers)
        heard += receiver->Heard() ? 1 : 0;
    ReportFigure("heard", heard);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (what == "page")
        return RunOffscreen(argc, argv, MeasurePage);
    if (what == "bare")
        return MeasureBare();
    IsolateNetwork(argv);
    PrintMachineLoad();
    const auto runs = RunInTurns({{"page", {}}, {"bare", {}}});
    if (runs.empty())
        return 1;
    const auto& page = runs[0];
    const auto& bare = runs[1];
    // What receiving adds to the page's process, round by round.
    std::vector<double> added, ratios;
    for (size_t i = 0; i < page.size(); ++i) {
        added.push_back(page[i]["busy_process"] - page[i]["idle_process"]);
        ratios.push_back(bare[i]["bare_process"] > 0 ? added.back() / bare[i]["bare_process"] : 0);
    }
    std::printf(
        "a shown page of %d house displays, idle and with their gateways sending %.0f datagrams/s"
        " (%.0f displays heard them; %.0f bare receivers):\n",
        kDisplays, SpreadOf(page, "sent").median, SpreadOf(page, "heard").median, SpreadOf(bare, "heard").median);
    PrintTurns();
    std::printf("  page's process CPU, %% of a core: idle %s, receiving %s\n",
                SpreadOf(page, "idle_process").Text().c_str(), SpreadOf(page, "busy_process").Text().c_str());
    std::printf("  added by receiving:                %s\n", SpreadOf(added).Text().c_str());
    std::printf("  bound, bare receivers' process:    %s\n", SpreadOf(bare, "bare_process").Text().c_str());
    std::printf("  added / bound %s; receiving page / bound %s\n", SpreadOf(ratios).Text().c_str(),
                RatioOf(page, "busy_process", bare, "bare_process").Text().c_str());
    std::printf("  user-interface thread CPU, %%: idle %s, receiving %s, ratio %s\n",
                SpreadOf(page, "idle_cpu").Text().c_str(), SpreadOf(page, "busy_cpu").Text().c_str(),
                RatioOf(page, "busy_cpu", page, "idle_cpu").Text().c_str());
    std::printf("  whole-page repaint, ms: idle %s, receiving %s, ratio %s\n",
                SpreadOf(page, "idle_repaint").Text().c_str(), SpreadOf(page, "busy_repaint").Text().c_str(),
                RatioOf(page, "busy_repaint", page, "idle_repaint").Text().c_str());
    return 0;
}
