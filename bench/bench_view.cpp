// Figures of the workspace view: a full repaint of a page with 2,000 and 5,000 controls, and
// SendMessage set-value round trips per second from a worker thread while the page is shown
// (each set repaints the control, as a value display does).
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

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
        dc.fillRect(rect(), QColor(200, 200, 200));
        dc.fillRect(QRect(2, 2, int(m_value.size() % 20), height() - 4), Qt::darkGreen);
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

void BenchRepaint(int count)
{
    Page page(count);
    const int rounds = 5;
    double show = 0, client = 0, whole = 0;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        page.view->ShowActiveLayer();
        QCoreApplication::processEvents();
        show += Ms(start);

        start = Clock::now();
        QImage shown = page.scroller->viewport()->grab().toImage();  // what the client area shows
        client += Ms(start);

        start = Clock::now();
        QImage all = page.view->grab().toImage();  // the whole page with every control
        whole += Ms(start);
    }
    printf("%d controls: ShowActiveLayer (recompose, show, paint) %.1f ms; client area repaint %.1f ms; "
           "whole 2048x2048 page with every control %.1f ms\n",
           count, show / rounds, client / rounds, whole / rounds);
}

void BenchSendWhileShown(int count)
{
    Page page(count);
    const int trips = 20000;
    std::vector<HWND> targets;
    for (int i = 0; i < 64; ++i)
        targets.push_back(a_FindHwnd(&page.root, ("Ctl" + std::to_string(i * 7)).c_str()));
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    auto start = Clock::now();
    std::thread worker([&] {
        char value[REQUEST_TEXT_SIZE] = {};
        for (int i = 0; i < trips; ++i) {
            snprintf(value, sizeof value, "%d", i);
            REQUESTITEM r;
            r.dwOperation = REQ_SET;
            r.dwIndex = 1;
            r.dwType = TYPE_TEXT;
            r.pValue = value;
            if (SendMessage(targets[size_t(i) % targets.size()], WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&r)))
                ++answered;
        }
        done = true;
    });
    a_WaitServing([&] { return done.load(); });
    worker.join();
    const double s = Ms(start) / 1000;
    printf("%d controls shown: %d set-value SendMessage round trips in %.3f s = %.0f/s (%d answered)\n", count,
           trips, s, trips / s, answered.load());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    for (int count : {2000, 5000})
        BenchRepaint(count);
    for (int count : {2000, 5000})
        BenchSendWhileShown(count);
    return 0;
}
