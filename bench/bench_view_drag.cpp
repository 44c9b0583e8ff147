// Moving a selection with the mouse on a full page: 5,000 controls, 500 of them selected and
// dragged across the page. Figure: the time of one mouse-move step (the frames moved and the
// client area painted), goal under 16 ms (one frame at 60 Hz); beside it, in the same run, the
// time to repaint the same client area once, and the single move of every object at the end.
#include "BenchSupport.h"
#include "ShownPage.h"
#include "basalt.h"

#include <QApplication>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int CONTROLS = 5000;
constexpr int SELECTED = 500;
constexpr int COLUMNS = 50;
constexpr int WIDTH = 40;
constexpr int HEIGHT = 20;
constexpr int STEPS = 60;
constexpr double GOAL_MS = 16.0;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A plain control: a filled widget owning its object.
class BenchControl : public QWidget, public CObjectWindow {
public:
    BenchControl(HOSTINFO* root, QWidget* parent, int index) : QWidget(parent), CObjectWindow(this)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        a_InitializeHostinfo(this, &m_object, root);
        m_object.SetName(("Ctl" + std::to_string(index)).c_str());
        const int x = (index % COLUMNS) * WIDTH;
        const int y = (index / COLUMNS) * HEIGHT;
        m_object.m_rcPosition = RECT{x + 2, y + 2, x + WIDTH - 2, y + HEIGHT - 2};
        setonebit(&m_object.m_dwLayers, 0, 1);
        setGeometry(x + 2, y + 2, WIDTH - 4, HEIGHT - 4);
        a_AddHostinfo(root, &m_object);
    }
    ~BenchControl() override { a_RemoveHostinfo(m_object.m_pParent, &m_object); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        return message == WM_APP_GETHOSTINFO ? reinterpret_cast<LRESULT>(&m_object) : 0;
    }
    HOSTINFO m_object;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        dc.fillRect(rect(), QColor(80, 140, 200));
        a_DrawSelection(&m_object, dc);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    double stepMs = 0, dragToMs = 0, worstStepMs = 0, repaintMs = 0, endMs = 0;
    QSize pageSize;
    {
        ShownPage page;
        std::vector<std::unique_ptr<BenchControl>> controls;
        for (int i = 0; i < CONTROLS; ++i)
            controls.push_back(std::make_unique<BenchControl>(&page.root, page.view, i));
        page.view->OnInitialUpdate();
        QCoreApplication::processEvents();
        pageSize = page.view->GetPageSize();
        for (int i = 0; i < SELECTED; ++i)
            page.view->SelectObject(&controls[i]->m_object);
        QCoreApplication::processEvents();

        QWidget* client = page.scroller->viewport();
        for (int i = 0; i < 5; ++i) {
            const auto at = Clock::now();
            const QImage shown = client->grab().toImage();
            repaintMs += Ms(at);
        }
        repaintMs /= 5;

        page.view->BeginDrag(QPoint(100, 100));
        QCoreApplication::processEvents();
        for (int i = 1; i <= STEPS; ++i) {
            const auto at = Clock::now();
            page.view->DragTo(QPoint(100 + i * 10, 100 + i * 5));
            dragToMs += Ms(at);
            QCoreApplication::processEvents();  // the frames painted where they changed
            const double ms = Ms(at);
            stepMs += ms;
            worstStepMs = std::max(worstStepMs, ms);
        }
        stepMs /= STEPS;
        dragToMs /= STEPS;
        const auto at = Clock::now();
        page.view->EndDrag(QPoint(0, 0), false);
        QCoreApplication::processEvents();
        endMs = Ms(at);
        controls.clear();
    }
    printf("page %dx%d, client 1280x1024: %d controls, %d selected, %d mouse-move steps\n", pageSize.width(),
           pageSize.height(), CONTROLS, SELECTED, STEPS);
    printf("%-44s %8.2f ms (worst %.2f)   goal < %.0f ms%s\n", "mouse-move step (frames + client paint)", stepMs,
           worstStepMs, GOAL_MS, stepMs < GOAL_MS ? "" : "  MISSED");
    printf("%-44s %8.2f ms\n", "  of which the frames computed", dragToMs);
    printf("%-44s %8.2f ms   step / repaint ratio %.2f\n", "client area repaint, same page", repaintMs,
           stepMs / repaintMs);
    printf("%-44s %8.2f ms\n", "end of the move (500 objects moved, painted)", endMs);
    return 0;
}
