// Figures of the user-control library on a shown page: 2,000 loudspeaker buttons loaded from
// project lines, a full repaint, and set-value round trips from a worker thread. Each figure
// stands beside the same figure for as many test-module controls in the same run (the bound).
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kControls = 2000;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Kind {
    const char* title;
    const char* className;
    const char* keyword;  // a text setting of the class
};

const Kind kLibrary{"library", "LOUDSPEAKER", "speakerfile"};
const Kind kTest{"test", "TESTCTL", "gain"};

struct Figures {
    double loadMs = 0;
    double repaintMs = 0;
    double tripsPerSecond = 0;
    int answered = 0;
};

std::string Name(int i) { return "Ctl" + std::to_string(i); }

// The project lines of the page: a control with one setting and its layer, in a grid.
std::vector<std::string> Lines(const Kind& kind, int columns)
{
    std::vector<std::string> lines;
    const int step = 28;
    for (int i = 0; i < kControls; ++i) {
        const int x = (i % columns) * step;
        const int y = (i / columns) * step;
        lines.push_back("control=0x00000000 " + std::string(kind.className) + " \"" + Name(i) + "\" 0x50000000 " +
                        std::to_string(x) + "," + std::to_string(y) + ",24x20");
        lines.push_back(Name(i) + "*" + kind.keyword + "=Hall_A");
        lines.push_back(Name(i) + "*layer=0");
    }
    return lines;
}

Figures Measure(const Kind& kind)
{
    Figures figures;
    ShownPage page;
    std::vector<std::string> lines = Lines(kind, page.view->GetPageSize().width() / 28);
    auto start = Clock::now();
    for (std::string& line : lines)
        page.root.OnLoad(1, reinterpret_cast<long>(line.data()));
    page.view->OnInitialUpdate();
    QCoreApplication::processEvents();
    figures.loadMs = Ms(start);

    const int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        start = Clock::now();
        QImage all = page.view->grab().toImage();
        figures.repaintMs += Ms(start) / rounds;
    }

    std::vector<HWND> targets;
    for (int i = 0; i < 64; ++i)
        targets.push_back(a_FindHwnd(&page.root, Name(i * 7).c_str()));
    const int trips = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    start = Clock::now();
    std::thread worker([&] {
        char value[REQUEST_TEXT_SIZE] = {};
        for (int i = 0; i < trips; ++i) {
            snprintf(value, sizeof value, "Hall_%d", i);
            REQUESTITEM r;
            r.dwOperation = REQ_SET;
            r.dwType = TYPE_TEXT;
            r.pValue = value;
            r.pKeyword = kind.keyword;
            if (SendMessage(targets[size_t(i) % targets.size()], WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&r)))
                ++answered;
        }
        done = true;
    });
    a_WaitServing([&] { return done.load(); });
    worker.join();
    figures.tripsPerSecond = trips / (Ms(start) / 1000);
    figures.answered = answered.load();
    return figures;
}

Figures Better(const Figures& best, const Figures& next, int round)
{
    if (round == 0)
        return next;
    return Figures{std::min(best.loadMs, next.loadMs), std::min(best.repaintMs, next.repaintMs),
                   std::max(best.tripsPerSecond, next.tripsPerSecond), std::min(best.answered, next.answered)};
}

// A program folder of its own with the library and the test module in its Controls folder.
std::string MakeProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(folder + "/Controls");
    fs::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so", folder + "/Controls/KeloSupportLib.so");
    fs::copy_file(std::string(TEST_MODULE_DIR) + "/TestCtl.so", folder + "/Controls/TestCtl.so");
    return folder;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    const std::string folder = MakeProgramFolder();
    a_SetProgramFolder(folder);
    if (a_LoadLibrarys("Controls") != 2) {
        fprintf(stderr, "the modules did not load from %s\n", folder.c_str());
        return 1;
    }
    // Alternating rounds, the best of each: the first page of a run pays for the program's warm-up.
    Figures test, library;
    for (int round = 0; round < 3; ++round) {
        test = Better(test, Measure(kTest), round);
        library = Better(library, Measure(kLibrary), round);
    }
    printf("%d controls, %s / %s (bound):\n", kControls, kLibrary.className, kTest.className);
    printf("  load from lines: %.1f ms / %.1f ms = %.2f\n", library.loadMs, test.loadMs, library.loadMs / test.loadMs);
    printf("  repaint of the whole page: %.1f ms / %.1f ms = %.2f\n", library.repaintMs, test.repaintMs,
           library.repaintMs / test.repaintMs);
    printf("  set-value round trips from a worker: %.0f/s / %.0f/s = %.2f (%d / %d answered)\n",
           library.tripsPerSecond, test.tripsPerSecond, library.tripsPerSecond / test.tripsPerSecond,
           library.answered, test.answered);
    a_UnloadLibrarys();
    fs::remove_all(folder);
    return 0;
}
