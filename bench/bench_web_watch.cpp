// What the web door's subscriptions cost the window thread, where every look at a value runs:
// one get through the console's keyword path, and the looks of 8 clients that each watch 200
// unchanged items at 100 ms, once with the same items (read once per look for all) and once with
// items of their own. Then the pace of an item that changes 10,000 times a second. Each figure
// comes from a fresh process.
#include "BenchSupport.h"
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "ConsoleKeywordRequest.h"
#include "ObjectWindow.h"
#include "OffscreenMeasurement.h"
#include "RootWindowProc.h"
#include "WebPushPacer.h"
#include "WebRpcState.h"
#include "WebWatch.h"

#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// With 2,000 looks over 200 items, MeasureGet times 400,000 gets. MeasureLooks advances its clock
// 100 ms per look, so its 2,000 looks span 200 s of console time.
constexpr int kClients = 8;
constexpr int kItems = 200;
constexpr int kLooks = 2000;

// An object whose keyword `gain` reads a value it keeps.
class ValueObject : public HOSTINFO {
public:
    // The request's text buffer carries the keyword in and the value out. REQ_FIND sets and
    // returns index 1 only for "gain", else 0. REQ_GET with index 1 writes the kept value, cut to
    // REQUEST_TEXT_SIZE. Every other request returns 0.
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        char* text = static_cast<char*>(request->pValue);
        if (request->dwOperation == REQ_FIND)
            return (request->dwIndex = strcmp(text, "gain") == 0 ? 1 : 0);
        if (request->dwOperation == REQ_GET && request->dwIndex == 1) {
            snprintf(text, REQUEST_TEXT_SIZE, "%s", value.c_str());
            return 1;
        }
        return 0;
    }
    std::string value = "-12.5";
};

class ValueWindow : public QWidget, public CObjectWindow {
public:
    // Adding the object to the root is what lets a_FindHostinfo find it by name ("Fader7" and so
    // on). Layer 1 is set before it is added.
    ValueWindow(HOSTINFO* root, QWidget* parent, const std::string& name) : QWidget(parent), CObjectWindow(this)
    {
        object.SetName(name.c_str());
        object.m_dwLayers = 1;
        a_InitializeHostinfo(this, &object, root);
        a_AddHostinfo(root, &object);
    }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        // Only WM_APP_REQUEST reaches the object, with lParam carrying the request's address.
        return message == WM_APP_REQUEST ? object.OnMessage(0, long(lParam)) : 0;
    }
    ValueObject object;
};

// The root and its window are declared before `windows`, so they exist when the constructor body
// adds the faders. They are also destroyed after the faders.
struct Tree {
    explicit Tree(int objects)
    {
        for (int i = 0; i < objects; ++i)
            windows.push_back(std::make_unique<ValueWindow>(&root, &rootWindow, "Fader" + std::to_string(i)));
    }
    CDocumentHost root;
    CRootWindow rootWindow{&root, RootWindowProc(root)};
    std::vector<std::unique_ptr<ValueWindow>> windows;
};

int MeasureGet()
{
    Tree tree(kItems);
    std::string value;
    const double start = ThreadCpuMs();
    // Each get builds the name, looks it up from the root, then finds and gets "gain", so the
    // figure covers the whole path. The result is CPU ms × 1000 / 400,000, in microseconds.
    for (int look = 0; look < kLooks; ++look)
        for (int i = 0; i < kItems; ++i) {
            ConsoleKeywordRequest request(a_FindHostinfo(&tree.root, ("Fader" + std::to_string(i)).c_str()), "gain");
            request.Get(value);
        }
    ReportFigure("get_us", (ThreadCpuMs() - start) * 1000.0 / (double(kLooks) * kItems));
    return 0;
}

// 8 clients, 200 items each, a look every 100 ms with nothing changed: the window thread's share
// of a core.
int MeasureLooks(bool shared)
{
    // Shared: 200 objects that every client watches as Fader0…199. Own: 1,600 objects, and client
    // c watches Fader(c×200)…Fader(c×200+199).
    Tree tree(shared ? kItems : kItems * kClients);
    WebWatch watch(&tree.root, nullptr, [](const WebRpcState&) { return std::optional<ConsoleUser>(ConsoleUser{"admin", 0, true}); });
    std::vector<std::shared_ptr<WebRpcState>> sockets;
    // The clock starts at one hour and is only moved by hand. Each look moves it by exactly one
    // 100 ms period.
    ConsoleClock::TimePoint now{std::chrono::hours(1)};
    for (int client = 0; client < kClients; ++client) {
        sockets.push_back(std::make_shared<WebRpcState>(WebSocketGrant{"admin", 1, "s", {}}, WebSocketLink{}));
        std::vector<std::string> items;
        for (int i = 0; i < kItems; ++i)
            items.push_back("Fader" + std::to_string(shared ? i : client * kItems + i) + "*gain");
        watch.Add(sockets.back(), 1, items, std::chrono::milliseconds(100), ConsoleUser{"admin", 0, true}, now);
    }
    const double start = ThreadCpuMs();
    for (int look = 0; look < kLooks; ++look) {
        now += std::chrono::milliseconds(100);
        // No value ever changes, so any reported change ends the run with 1 and no figures.
        if (!watch.Poll(now).changes.empty())
            return 1;
    }
    const double perLookMs = (ThreadCpuMs() - start) / kLooks;
    ReportFigure("look_ms", perLookMs);
    // Ten looks a second: 0.5 ms a look is 5 ms of each 1,000 ms, or 0.5 %.
    ReportFigure("core_percent", perLookMs * 10 / 1000.0 * 100.0);  // 10 looks a second
    ReportFigure("reads_per_look", double(watch.Reads()) / kLooks);
    return 0;
}

int MeasurePace()
{
    // 10,000 values 100 µs apart fill one second of console time. Each value Seen accepts, and
    // each one Due hands back, counts as a push.
    WebPushPacer pacer(std::chrono::milliseconds(20));
    ConsoleClock::TimePoint now{std::chrono::hours(1)};
    int pushes = 0;
    std::string last;
    for (int i = 0; i < 10000; ++i, now += std::chrono::microseconds(100)) {
        if (pacer.Seen("x", std::to_string(i), now)) {
            ++pushes;
            last = std::to_string(i);
        }
        for (const auto& [item, value] : pacer.Due(now)) {
            ++pushes;
            last = value;
        }
    }
    // A last Due, one 20 ms period after the final value, collects whatever is still held back.
    // This lets "last" reach 9999.
    for (const auto& [item, value] : pacer.Due(now + std::chrono::milliseconds(20))) {
        ++pushes;
        last = value;
    }
    ReportFigure("pushes", pushes);
    ReportFigure("last", std::stod(last));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty())
        return RunOffscreen(argc, argv, [&] {
            // Any argument other than get, shared or own runs the pace measurement. a_CleanUp runs
            // after whichever one ran.
            const int result = what == "get" ? MeasureGet()
                               : what == "shared" ? MeasureLooks(true)
                               : what == "own" ? MeasureLooks(false)
                                                : MeasurePace();
            a_CleanUp();
            return result;
        });
    PrintMachineLoad();
    const FreshRun get = RunFresh("get");
    printf("One get through the console's keyword path (look-up by name, find, get): %.2f us\n", get["get_us"]);
    for (const char* kind : {"shared", "own"}) {
        const FreshRun looks = RunFresh(kind);
        printf("%d clients x %d unchanged items at 100 ms, %s items: %.0f reads a look, %.3f ms a look, "
               "%.2f %% of a core (goal <= 1 %%)\n",
               kClients, kItems, std::string(kind) == "shared" ? "the same" : "their own", looks["reads_per_look"],
               looks["look_ms"], looks["core_percent"]);
    }
    const FreshRun pace = RunFresh("pace");
    // At 20 ms, one second allows 1000/20 = 50 paced pushes plus the final one, which gives the
    // goal of 51.
    printf("An item changing 10,000 times in 1 s at 20 ms: %.0f pushes (goal <= %d), the last pushed %.0f (goal 9999)\n",
           pace["pushes"], 1000 / 20 + 1, pace["last"]);
    return 0;
}
