// A shown page with 200 house displays (solar, photovoltaic and meter in turn, each with its
// picture and its own receive thread) while their gateways send 1,000 datagrams a second, beside
// the bound: the same page idle, in the same process, just before. Figures: the CPU share of the
// user-interface thread (its timers and events, the object timers driven every 10 ms as the
// program's idle tick does) and the time of a whole-page repaint, both as ratios to the idle page.
// The process runs fresh, in a network namespace of its own where one can be made.
#include "BenchSupport.h"
#include "CMulticastLink.h"
#include "CRecordDisplay.h"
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

// Sends the records of the three kinds in turn, paced to `kPerSecond`, until `stop`.
void Gateways(const std::atomic<bool>& stop, std::atomic<long>& sent)
{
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
}

// One phase on the shown page: the event loop runs for the phase with the object timers and a
// whole-page repaint every 100 ms; the figures are the user-interface thread's CPU share in
// percent and the mean repaint in milliseconds.
void Phase(const char* name, UpdatedPage& page)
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
    const auto start = Clock::now();
    loop.exec();
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ReportFigure((std::string(name) + "_cpu").c_str(), 100.0 * (ThreadCpuMs() - cpu) / wallMs);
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
        std::atomic<bool> stop{false};
        std::atomic<long> sent{0};
        std::thread gateways(Gateways, std::cref(stop), std::ref(sent));
        const auto start = Clock::now();
        Phase("busy", page);
        stop = true;
        gateways.join();
        ReportFigure("sent", double(sent) / std::chrono::duration<double>(Clock::now() - start).count());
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

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (what == "page")
        return RunOffscreen(argc, argv, MeasurePage);
    IsolateNetwork(argv);
    PrintMachineLoad();
    const FreshRun run = RunFresh("page");
    if (!run.ok)
        return 1;
    const double cpuRatio = run["idle_cpu"] > 0 ? run["busy_cpu"] / run["idle_cpu"] : 0;
    const double repaintRatio = run["idle_repaint"] > 0 ? run["busy_repaint"] / run["idle_repaint"] : 0;
    std::printf("a shown page of %d house displays, idle and with their gateways sending %.0f datagrams/s"
                " (%.0f displays heard them):\n",
                kDisplays, run["sent"], run["heard"]);
    std::printf("  user-interface thread CPU: idle %.2f %%, receiving %.2f %%, ratio %.2f\n",
                run["idle_cpu"], run["busy_cpu"], cpuRatio);
    std::printf("  whole-page repaint:        idle %.2f ms, receiving %.2f ms, ratio %.2f\n",
                run["idle_repaint"], run["busy_repaint"], repaintRatio);
    return 0;
}
