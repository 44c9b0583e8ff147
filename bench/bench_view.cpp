// Figures of the workspace view: a full repaint of a page with 2,000 and 5,000 controls, and
// SendMessage set-value round trips per second from a worker thread while the page is shown
// (each set repaints the control, as a value display does). Beside each figure its bound: the same
// plain widgets on a plain Qt page in a scroller, set through a blocking cross-thread call. Each
// figure is the first in a fresh process, several processes each, the sides in turns; beside the
// repaints the paint events of the controls on each side, to show that both draw the same.
// Both sides' processes take large buffers from the heap and keep the memory they free: a grab
// takes and frees a large buffer for every control it paints, and in a process with a small heap
// each would be mapped and handed back to the system anew, a cost of the heap's size and not of
// the painting.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "PlainPage.h"
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A control's face: grey with a green bar as long as its value's text.
void PaintValue(QPainter& dc, const QRect& rect, const std::string& value)
{
    dc.fillRect(rect, QColor(200, 200, 200));
    dc.fillRect(QRect(2, 2, int(value.size() % 20), rect.height() - 4), Qt::darkGreen);
}

constexpr int kStep = 28;
constexpr int kTrips = 20000;

class BenchControl : public QWidget, public CObjectWindow {
public:
    BenchControl(HOSTINFO* root, QWidget* parent, int index, RECT rect) : QWidget(parent), CObjectWindow(this)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        a_InitializeHostinfo(this, &m_object, root);
        m_object.SetName(("Ctl" + std::to_string(index)).c_str());
        m_object.m_rcPosition = rect;
        setonebit(&m_object.m_dwLayers, 0, 1);
        setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        a_AddHostinfo(root, &m_object);
    }
    ~BenchControl() override { a_RemoveHostinfo(m_object.m_pParent, &m_object); }
    static inline int painted = 0;  // paint events of all bench controls, to show what a figure drew

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_APP_GETHOSTINFO)
            return reinterpret_cast<LRESULT>(&m_object);
        if (message != WM_APP_REQUEST)
            return 0;
        auto* r = reinterpret_cast<REQUESTITEM*>(lParam);
        if (r->dwOperation != REQ_SET || r->dwType != TYPE_TEXT)
            return 0;
        m_value = static_cast<const char*>(r->pValue);
        update();
        return 1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        PaintValue(dc, rect(), m_value);
        ++painted;
    }

private:
    HOSTINFO m_object;
    std::string m_value;
};

struct Page : ShownPage {
    std::vector<std::unique_ptr<BenchControl>> controls;

    explicit Page(int count)
    {
        const int step = 28;
        const int columns = view->GetPageSize().width() / step;
        for (int i = 0; i < count; ++i) {
            const int x = (i % columns) * step;
            const int y = (i / columns) * step;
            controls.push_back(std::make_unique<BenchControl>(&root, view, i, RECT{x, y, x + 24, y + 20}));
        }
        view->OnInitialUpdate();
        QCoreApplication::processEvents();
    }
    ~Page()
    {
        controls.clear();
        scroller.reset();
    }
};

// What the page shows, first in this process: ShowActiveLayer (or the plain page shown), the
// client area, the whole page; beside each the paint events of the controls (`painted` counts them).
template <typename Show, typename Client, typename Whole>
void MeasureRepaint(Show show, Client client, Whole whole, const int& painted)
{
    int before = painted;
    const Stopwatch shown;
    show();
    QCoreApplication::processEvents();
    shown.Report("show");
    ReportFigure("show_painted", painted - before);
    before = painted;
    const Stopwatch clientArea;
    (void)client().toImage();
    clientArea.Report("client");
    ReportFigure("client_painted", painted - before);
    before = painted;
    const Stopwatch wholePage;
    (void)whole().toImage();
    wholePage.Report("whole");
    ReportFigure("whole_painted", painted - before);
}

template <typename Call, typename Serve>
void MeasureTrips(Call call, Serve serve)
{
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    const Stopwatch trips;
    std::thread worker([&] {
        for (int i = 0; i < kTrips; ++i)
            answered += call(i) ? 1 : 0;
        done = true;
    });
    serve(done);
    worker.join();
    ReportFigure("trips", kTrips / (trips.WallMs() / 1000));
    ReportFigure("answered", answered);
}

int MeasureView(int count, bool trips)
{
    Page page(count);
    if (!trips) {
        MeasureRepaint([&] { page.view->ShowActiveLayer(); }, [&] { return page.scroller->viewport()->grab(); },
                       [&] { return page.view->grab(); }, BenchControl::painted);
        return 0;
    }
    std::vector<HWND> targets;
    for (int i = 0; i < 64; ++i)
        targets.push_back(a_FindHwnd(&page.root, ("Ctl" + std::to_string(i * 7)).c_str()));
    MeasureTrips(
        [&](int i) {
            char value[REQUEST_TEXT_SIZE] = {};
            snprintf(value, sizeof value, "%d", i);
            REQUESTITEM r;
            r.dwOperation = REQ_SET;
            r.dwIndex = 1;
            r.dwType = TYPE_TEXT;
            r.pValue = value;
            return SendMessage(targets[size_t(i) % targets.size()], WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&r)) !=
                   0;
        },
        [](std::atomic<bool>& done) { a_WaitServing([&] { return done.load(); }); });
    return 0;
}

int MeasureBound(int count, bool trips)
{
    PlainPage plain;
    std::vector<PlainControl*> controls;  // owned by the page
    const int columns = plain.page->width() / kStep;
    for (int i = 0; i < count; ++i) {
        auto* control = new PlainControl(plain.page, [](QPainter& dc, const PlainControl& self) {
            PaintValue(dc, self.rect(), self.value);
        });
        control->setAttribute(Qt::WA_OpaquePaintEvent);
        control->setGeometry((i % columns) * kStep, (i / columns) * kStep, 24, 20);
        controls.push_back(control);
    }
    plain.Show();  // as the view's page is shown once it is made
    if (!trips) {
        // A plain page has no layer to show again: its figure is the client area's, below.
        MeasureRepaint([] {}, [&] { return plain.scroller.viewport()->grab(); }, [&] { return plain.page->grab(); },
                       PlainControl::painted);
        return 0;
    }
    MeasureTrips(
        [&](int i) {
            PlainControl* target = controls[size_t(i * 7 % (64 * 7))];
            const std::string value = std::to_string(i);
            return CallBlocking(target, [&] {
                target->value = value;
                target->update();
                return true;
            });
        },
        ServeUntil);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && rest.size() == 2) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return RunOffscreen(argc, argv, [&] {
            const int count = std::atoi(rest[0].c_str());
            const bool trips = rest[1] == "trips";
            return what == "view" ? MeasureView(count, trips) : MeasureBound(count, trips);
        });
    }
    PrintMachineLoad();
    printf("offscreen, 1280x1024 client; bound: the same plain widgets on a plain Qt page; each figure the first in a "
           "fresh process\n");
    PrintTurns();
    for (int count : {2000, 5000}) {
        const std::string n = std::to_string(count);
        const auto runs = RunInTurns(
            {{"view", {n, "paint"}}, {"bound", {n, "paint"}}, {"view", {n, "trips"}}, {"bound", {n, "trips"}}});
        if (runs.empty())
            return 1;
        const auto& view = runs[0];
        const auto& bare = runs[1];
        const auto& viewTrips = runs[2];
        const auto& bareTrips = runs[3];
        printf("%d controls:\n", count);
        printf("  %-40s %s ms   (CPU %s ms; %.0f control paints; its bound is the client area's below)\n",
               "ShowActiveLayer (recompose, show, paint)", SpreadOf(view, "show").Text("%.1f").c_str(),
               SpreadOf(view, "show_cpu").Text("%.1f").c_str(), view[0]["show_painted"]);
        const struct {
            const char* name;
            const char* what;
        } rows[] = {{"client", "client area repaint"}, {"whole", "whole 2048x2048 page with every control"}};
        for (const auto& row : rows) {
            const std::string name = row.name, cpu = name + "_cpu", painted = name + "_painted";
            printf("  %-40s %s ms   bound %s ms   ratio %s\n", row.what, SpreadOf(view, name).Text("%.1f").c_str(),
                   SpreadOf(bare, name).Text("%.1f").c_str(), RatioOf(view, bare, name).Text().c_str());
            printf("  %-40s CPU %s / %s ms; control paints %.0f / %.0f\n", "", SpreadOf(view, cpu).Text("%.1f").c_str(),
                   SpreadOf(bare, cpu).Text("%.1f").c_str(), view[0][painted], bare[0][painted]);
        }
        printf("  %-40s %s /s   bound %s /s   ratio %s   (%d / %d answered)\n", "set-value round trips from a worker",
               SpreadOf(viewTrips, "trips").Text("%.0f").c_str(), SpreadOf(bareTrips, "trips").Text("%.0f").c_str(),
               RatioOf(viewTrips, bareTrips, "trips").Text().c_str(), int(viewTrips[0]["answered"]),
               int(bareTrips[0]["answered"]));
    }
    return 0;
}
