// Figures of the user-control library on a shown page: 2,000 loudspeaker buttons loaded from
// project lines and shown, a repaint of the whole page, and set-value round trips from a worker
// thread. The bound is bare Qt: the same lines split by hand into 2,000 plain widgets that paint
// the same face, a whole-page repaint of them, and a blocking cross-thread call that sets the
// same text. Every figure is the first run in a fresh process; library and bound take turns.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "PlainPage.h"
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
constexpr int kStep = 28;
constexpr int kTrips = 20000;
constexpr int kRounds = 3;
const QColor kPageGrey(0xc0, 0xc0, 0xc0);
const QColor kFace(170, 213, 255);  // the loudspeaker button's face

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string Name(int i) { return "Ctl" + std::to_string(i); }

// The project lines of the page: a control with its speaker file and its layer, in a grid.
std::vector<std::string> Lines(int columns)
{
    std::vector<std::string> lines;
    for (int i = 0; i < kControls; ++i) {
        const int x = (i % columns) * kStep;
        const int y = (i / columns) * kStep;
        lines.push_back("control=0x00000000 LOUDSPEAKER \"" + Name(i) + "\" 0x50000000 " + std::to_string(x) + "," +
                        std::to_string(y) + ",24x20");
        lines.push_back(Name(i) + "*speakerfile=Hall_A");
        lines.push_back(Name(i) + "*layer=0");
    }
    return lines;
}

// The share of the page's pixels that are not the page's grey: both pages must really draw.
double DrawnShare(const QImage& page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    long drawn = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            drawn += (row[x] & 0xffffff) != (kPageGrey.rgb() & 0xffffff);
    }
    return double(drawn) / double(rgb.width() * rgb.height());
}

// Round trips per second: a worker sets a text on 64 of the controls, one call at a time, while
// this (the user-interface) thread serves; `call` makes one call from the worker.
template <typename Call, typename Serve>
double TripsPerSecond(Call call, Serve serve, int& answered)
{
    std::atomic<bool> done{false};
    std::atomic<int> yes{0};
    const auto start = Clock::now();
    std::thread worker([&] {
        for (int i = 0; i < kTrips; ++i)
            yes += call(i) ? 1 : 0;
        done = true;
    });
    serve(done);
    worker.join();
    answered = yes;
    return kTrips / (Ms(start) / 1000);
}

// ---- the library on the program's page --------------------------------------------------------

// A program folder of its own with the library in its Controls folder.
std::string MakeProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(folder + "/Controls");
    fs::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so", folder + "/Controls/KeloSupportLib.so");
    return folder;
}

int MeasureLibrary()
{
    const std::string folder = MakeProgramFolder();
    a_SetProgramFolder(folder);
    auto start = Clock::now();
    if (a_LoadLibrarys("Controls") != 1) {
        fprintf(stderr, "the library did not load from %s\n", folder.c_str());
        return 1;
    }
    ReportFigure("module", Ms(start));
    {
        const Stopwatch load;
        ShownPage page;
        std::vector<std::string> lines = Lines(page.view->GetPageSize().width() / kStep);
        for (std::string& line : lines)
            page.root.OnLoad(1, reinterpret_cast<long>(line.data()));
        page.view->OnInitialUpdate();
        QCoreApplication::processEvents();
        load.Report("load");

        const Stopwatch repaint;
        const QImage all = page.view->grab().toImage();
        repaint.Report("repaint");
        ReportFigure("drawn", DrawnShare(all));

        std::vector<HWND> targets;
        for (int i = 0; i < 64; ++i)
            targets.push_back(a_FindHwnd(&page.root, Name(i * 7).c_str()));
        int answered = 0;
        const double rate = TripsPerSecond(
            [&](int i) {
                char value[REQUEST_TEXT_SIZE] = {};
                snprintf(value, sizeof value, "Hall_%d", i);
                REQUESTITEM r;
                r.dwOperation = REQ_SET;
                r.dwType = TYPE_TEXT;
                r.pValue = value;
                r.pKeyword = "speakerfile";
                return SendMessage(targets[size_t(i) % targets.size()], WM_APP_REQUEST, 0,
                                   reinterpret_cast<LPARAM>(&r)) != 0;
            },
            [](std::atomic<bool>& done) { a_WaitServing([&] { return done.load(); }); }, answered);
        ReportFigure("trips", rate);
        ReportFigure("answered", answered);
        page.root.DestroyObjects();
    }
    a_UnloadLibrarys();
    fs::remove_all(folder);
    return 0;
}

// ---- the bound: plain Qt -----------------------------------------------------------------------

// The bare page: the same lines split by hand into plain widgets that paint the button's face.
class PlainLoader {
public:
    explicit PlainLoader(QWidget* page) : m_page(page) {}
    std::vector<std::pair<std::string, PlainControl*>> buttons;  // owned by the page

    PlainControl* Find(const std::string& name)
    {
        for (auto& [buttonName, button] : buttons)
            if (buttonName == name)
                return button;
        return nullptr;
    }

    // "control=flags CLASS "name" style x,y,WxH" or "name*keyword=value".
    void LoadLine(const std::string& line)
    {
        if (line.rfind("control=", 0) == 0) {
            const size_t open = line.find('"');
            const size_t close = line.find('"', open + 1);
            int x = 0, y = 0, w = 0, h = 0;
            sscanf(line.c_str() + line.find(' ', close + 2) + 1, "%d,%d,%dx%d", &x, &y, &w, &h);
            auto* button = new PlainControl(m_page, [](QPainter& dc, const PlainControl& self) {
                dc.setRenderHint(QPainter::Antialiasing);
                dc.fillRect(QRectF(-1, -1, self.width() + 1, self.height() + 1), kFace);
            });
            button->setGeometry(x, y, w, h);
            buttons.emplace_back(line.substr(open + 1, close - open - 1), button);
            return;
        }
        const size_t star = line.find('*');
        const size_t equals = line.find('=', star);
        PlainControl* button = Find(line.substr(0, star));
        if (!button)
            return;
        const std::string keyword = line.substr(star + 1, equals - star - 1);
        if (keyword == "speakerfile")
            button->value = line.substr(equals + 1);
        else if (keyword == "layer")
            button->layer = std::atoi(line.c_str() + equals + 1);
    }

private:
    QWidget* m_page;
};

int MeasureBound()
{
    const Stopwatch load;
    PlainPage plain;
    PlainLoader page(plain.page);
    for (const std::string& line : Lines(plain.page->width() / kStep))
        page.LoadLine(line);
    for (auto& [name, button] : page.buttons)
        button->setVisible(button->layer == 0);
    plain.Show();
    load.Report("load");

    const Stopwatch repaint;
    const QImage all = plain.page->grab().toImage();
    repaint.Report("repaint");
    ReportFigure("drawn", DrawnShare(all));

    std::vector<PlainControl*> targets;
    for (int i = 0; i < 64; ++i)
        targets.push_back(page.Find(Name(i * 7)));
    int answered = 0;
    const double rate = TripsPerSecond(
        [&](int i) {
            char value[64];
            snprintf(value, sizeof value, "Hall_%d", i);
            PlainControl* target = targets[size_t(i) % targets.size()];
            return CallBlocking(target, [&] {
                target->value = value;
                return true;
            });
        },
        ServeUntil, answered);
    ReportFigure("trips", rate);
    ReportFigure("answered", answered);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty()) {
        return RunOffscreen(argc, argv, [&] { return what == "library" ? MeasureLibrary() : MeasureBound(); });
    }
    PrintMachineLoad();
    const auto runs = RunInTurns({{"library", {}}, {"bound", {}}}, kRounds);
    if (runs.empty())
        return 1;
    const auto& library = runs[0];
    const auto& bound = runs[1];
    printf(
        "%d loudspeaker buttons beside %d plain Qt widgets painting the same face (the bound);\n"
        "each figure the first in a fresh process\n",
        kControls, kControls);
    PrintTurns(kRounds);
    const struct {
        const char* name;
        const char* what;
        const char* unit;
    } rows[] = {
        {"load", "load from lines and shown", "ms"},
        {"repaint", "repaint of the whole 2048x2048 page", "ms"},
        {"trips", "set-value round trips from a worker", "/s"},
    };
    for (const auto& row : rows) {
        printf("  %-40s %s %s   bound %s %s   ratio %s", row.what, SpreadOf(library, row.name).Text("%.1f").c_str(),
               row.unit, SpreadOf(bound, row.name).Text("%.1f").c_str(), row.unit,
               RatioOf(library, bound, row.name).Text().c_str());
        const std::string cpu = std::string(row.name) + "_cpu";
        if (library[0].figures.count(cpu))
            printf("   (CPU %s / %s ms = %s)", SpreadOf(library, cpu).Text("%.1f").c_str(),
                   SpreadOf(bound, cpu).Text("%.1f").c_str(), RatioOf(library, bound, cpu).Text().c_str());
        printf("\n");
    }
    printf("  loading the library module before the page: %.1f ms (no counterpart in the bound)\n",
           Median(library, "module"));
    printf("  page drawn (pixels not page grey): library %.1f %%, bound %.1f %%; answered %d / %d of %d\n",
           100 * Median(library, "drawn"), 100 * Median(bound, "drawn"), int(Median(library, "answered")),
           int(Median(bound, "answered")), kTrips);
    return 0;
}
