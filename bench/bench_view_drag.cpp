// Moving a selection with the mouse on a full page: 5,000 controls, 500 of them selected and
// dragged across the page. Figure: the time of one mouse-move step (the frames moved and the
// client area painted), goal under 16 ms (one frame at 60 Hz); beside it the bound: the same 500
// frames moved by a plain overlay widget over a plain Qt page of the same 5,000 widgets, each
// step updated and its events processed. Each side is the first drag in a fresh process; the
// client-area repaint and the single move of every object at the end are printed with it.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "PlainPage.h"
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

// The grid is COLUMNS wide with cells of WIDTH x HEIGHT, so 5,000 controls fill 100 rows of 50;
// the last, index 4999, sits in column 49, row 99, at x 1960, y 1980.
constexpr int CONTROLS = 5000;
constexpr int SELECTED = 500;
constexpr int COLUMNS = 50;
constexpr int WIDTH = 40;
constexpr int HEIGHT = 20;
// Each step adds 10 across and 5 down, so after all 60 steps the selection is offset by (600,
// 300).
constexpr int STEPS = 60;
// Compared only with the median step in main, which prints MISSED when the median is not below it.
constexpr double GOAL_MS = 16.0;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A plain control: a filled widget owning its object.
class BenchControl : public QWidget, public CObjectWindow {
public:
    // Places the control in its grid cell inset by 2 on every side: index 51 is column 1, row 1,
    // so its object rectangle is (42,22)-(78,38) and its widget 36x16. It is put on layer 0 and
    // added to the root, and the destructor takes it out of its parent again.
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
    // Answers only WM_APP_GETHOSTINFO, with its object's address; every other message returns 0.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        return message == WM_APP_GETHOSTINFO ? reinterpret_cast<LRESULT>(&m_object) : 0;
    }
    // Public so MeasureDrag can pass it to SelectObject.
    HOSTINFO m_object;

protected:
    // The selection is drawn after the fill so it stays on top of the face.
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        dc.fillRect(rect(), QColor(80, 140, 200));
        a_DrawSelection(&m_object, dc);
    }
};

// The bound's frames: the outlines of the selected widgets at the drag offset, drawn on a
// transparent widget over the page.
class FrameOverlay : public QWidget {
public:
    // Covers the whole page and lets mouse events pass through to the widgets below it.
    FrameOverlay(QWidget* page, std::vector<QRect> frames) : QWidget(page), m_frames(std::move(frames))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(page->rect());
    }
    // The first update uses the old offset and the second the new one, so both where the frames
    // were and where they now go are repainted; setting m_offset between them is what keeps the
    // two regions apart.
    void MoveTo(QPoint offset)
    {
        update(Bounds().translated(m_offset));
        m_offset = offset;
        update(Bounds().translated(m_offset));
    }
    // Counts paint events of the overlay; reported as the bound's "painted" figure.
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (const QRect& frame : m_frames)
            dc.drawRect(frame.translated(m_offset));
        ++painted;
    }

private:
    // The union of all frames grown by one pixel each way, so the dotted outlines on their edges
    // fall inside the region that is updated.
    QRect Bounds() const
    {
        QRect all;
        for (const QRect& frame : m_frames)
            all |= frame;
        return all.adjusted(-1, -1, 1, 1);
    }
    std::vector<QRect> m_frames;
    QPoint m_offset;
};

// The same grid as MeasureDrag's on a plain page; the frames are the geometries of its first
// SELECTED widgets, the same ones MeasureDrag selects.
int MeasureBound()
{
    PlainPage plain;
    std::vector<QRect> frames;
    for (int i = 0; i < CONTROLS; ++i) {
        auto* control = new PlainControl(plain.page, [](QPainter& dc, const PlainControl& self) {
            dc.fillRect(self.rect(), QColor(80, 140, 200));
        });
        control->setAttribute(Qt::WA_OpaquePaintEvent);
        const int x = (i % COLUMNS) * WIDTH;
        const int y = (i / COLUMNS) * HEIGHT;
        control->setGeometry(x + 2, y + 2, WIDTH - 4, HEIGHT - 4);
        if (i < SELECTED)
            frames.push_back(control->geometry());
    }
    auto* overlay = new FrameOverlay(plain.page, frames);
    plain.Show();
    // The sum gives the mean step reported below and the maximum the worst step.
    double stepMs = 0, worstStepMs = 0;
    // Each step is timed over the move and the event processing that paints it, as in MeasureDrag.
    for (int i = 1; i <= STEPS; ++i) {
        const auto at = Clock::now();
        overlay->MoveTo(QPoint(i * 10, i * 5));
        QCoreApplication::processEvents();
        const double ms = Ms(at);
        stepMs += ms;
        worstStepMs = std::max(worstStepMs, ms);
    }
    ReportFigure("step", stepMs / STEPS);
    ReportFigure("worst", worstStepMs);
    ReportFigure("painted", overlay->painted);
    return 0;
}

// The page lives in its own scope so it is gone before the figures are reported; the figures are
// kept in the locals declared here.
int MeasureDrag()
{
    double stepMs = 0, dragToMs = 0, worstStepMs = 0, repaintMs = 0, endMs = 0;
    {
        ShownPage page;
        std::vector<std::unique_ptr<BenchControl>> controls;
        for (int i = 0; i < CONTROLS; ++i)
            controls.push_back(std::make_unique<BenchControl>(&page.root, page.view, i));
        page.view->OnInitialUpdate();
        QCoreApplication::processEvents();
        ReportFigure("width", page.view->GetPageSize().width());
        ReportFigure("height", page.view->GetPageSize().height());
        for (int i = 0; i < SELECTED; ++i)
            page.view->SelectObject(&controls[i]->m_object);
        QCoreApplication::processEvents();

        // The drag starts at (100, 100) and each DragTo goes from there by the same offsets the
        // bound's overlay uses.
        page.view->BeginDrag(QPoint(100, 100));
        QCoreApplication::processEvents();
        for (int i = 1; i <= STEPS; ++i) {
            const auto at = Clock::now();
            page.view->DragTo(QPoint(100 + i * 10, 100 + i * 5));
            // Read before the events are processed, so "dragto" holds only the DragTo call while
            // the step also holds its painting.
            dragToMs += Ms(at);
            QCoreApplication::processEvents();  // the frames painted where they changed
            const double ms = Ms(at);
            stepMs += ms;
            worstStepMs = std::max(worstStepMs, ms);
        }
        // The end figure holds EndDrag together with the events it posts.
        auto at = Clock::now();
        page.view->EndDrag(QPoint(0, 0), false);
        QCoreApplication::processEvents();
        endMs = Ms(at);
        at = Clock::now();
        // Timed apart from the drag: one grab of the visible client area after the move.
        const QImage shown = page.scroller->viewport()->grab().toImage();
        repaintMs = Ms(at);
        // Cleared while the page still exists, since each control's destructor removes its object
        // from the page's root.
        controls.clear();
    }
    ReportFigure("step", stepMs / STEPS);
    ReportFigure("worst", worstStepMs);
    ReportFigure("dragto", dragToMs / STEPS);
    ReportFigure("repaint", repaintMs);
    ReportFigure("end", endMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty()) {
        return RunOffscreen(argc, argv, [&] { return what == "drag" ? MeasureDrag() : MeasureBound(); });
    }
    PrintMachineLoad();
    // The runs come back in the order given; an empty result stands for a failed run and ends with
    // 1.
    const auto runs = RunInTurns({{"drag", {}}, {"bound", {}}});
    if (runs.empty())
        return 1;
    const auto& drag = runs[0];
    const auto& bound = runs[1];
    // Its median decides whether MISSED is printed below.
    const Spread step = SpreadOf(drag, "step");
    printf(
        "page %.0fx%.0f, client 1280x1024: %d controls, %d selected, %d mouse-move steps; each side the first "
        "drag in a fresh process\n",
        drag[0]["width"], drag[0]["height"], CONTROLS, SELECTED, STEPS);
    PrintTurns();
    printf("%-44s %s ms (worst %s)   goal < %.0f ms%s\n", "mouse-move step (frames + client paint)",
           step.Text().c_str(), SpreadOf(drag, "worst").Text().c_str(), GOAL_MS,
           step.median < GOAL_MS ? "" : "  MISSED");
    printf("%-44s %s ms (worst %s)   (%.0f overlay paints)\n", "  bound: plain overlay of the same frames",
           SpreadOf(bound, "step").Text().c_str(), SpreadOf(bound, "worst").Text().c_str(), bound[0]["painted"]);
    printf("%-44s %s\n", "  step / bound", RatioOf(drag, bound, "step").Text().c_str());
    printf("%-44s %s ms\n", "  of which the frames computed", SpreadOf(drag, "dragto").Text().c_str());
    printf("%-44s %s ms\n", "client area repaint after the move", SpreadOf(drag, "repaint").Text().c_str());
    printf("%-44s %s ms\n", "end of the move (500 objects moved, painted)", SpreadOf(drag, "end").Text().c_str());
    return 0;
}
