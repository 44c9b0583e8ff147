/*
 * Adapts whichever CPNView the station shows now to the PanelPage interface. Every public call
 * goes through View(), which asks the callback for the view, moves the change listener over when
 * the answer differs, and raises the generation. Generation() also raises it when the view's page
 * generation or any layer's number, name, background or colour differs from what it last saw.
 * Size() and ObjectsOn() count the same objects: windowless ones with a nonzero placed kind, and
 * windows whose direct parent is the view.
 */
#include "CPNViewPanelPage.h"

#include "CLayerList.h"
#include "CPNView.h"
#include "RectConversion.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {

// The page's own objects and the windows standing on the page, as the view's hit test takes them.
bool IsWindowless(const HOSTINFO* object)
{
    // An object without a window counts only when its placed kind is nonzero.
    return !object->m_hWnd && object->m_dwPlacedKind != 0;
}

bool IsPageWindow(const CPNView& view, const HOSTINFO* object)
{
    // Only windows whose direct parent is the view count; windows nested deeper inside another
    // widget are skipped.
    return object->m_hWnd && object->m_hWnd->parentWidget() == &view;
}

int RoundedUp(int side, int smallest)
{
    const int grid = CPNViewPanelPage::GRID;
    // Rounds up to the grid, then applies the minimum: side 130 gives (130 + 63) / 64 * 64 = 192,
    // which MIN_WIDTH raises to 320; side 0 gives `smallest`.
    return std::max((side + grid - 1) / grid * grid, smallest);
}

} // namespace

CPNViewPanelPage::CPNViewPanelPage(std::function<CPNView*()> currentView) : m_currentView(std::move(currentView)) {}

CPNViewPanelPage::~CPNViewPanelPage()
{
    // The view is handed an empty listener, so it stops reporting changes to this page.
    if (m_view)
        m_view->SetPageListener({});
}

CPNView* CPNViewPanelPage::View() const
{
    CPNView* view = m_currentView ? m_currentView() : nullptr;
    // A destroyed view makes the QPointer read null. If the callback then also answers null,
    // m_hadView turns this into one change, and clearing m_hadView keeps later calls from counting
    // it again.
    if (view == m_view.data() && (view || !m_hadView))
        return view;
    if (m_view)
        m_view->SetPageListener({});
    if (view)
        view->SetPageListener(m_listener);
    m_view = view;
    m_hadView = view != nullptr;
    ++m_generation;
    return view;
}

std::vector<CPNViewPanelPage::LayerMark> CPNViewPanelPage::LayerMarks(const CPNView* view)
{
    std::vector<LayerMark> marks;
    // With no view or no layer list, the marks are empty.
    if (const CLayerList* layers = view ? view->GetLayerList() : nullptr)
        for (const auto& layer : layers->Layers())
            marks.push_back(LayerMark{layer->number, layer->name, layer->background, layer->colour});
    return marks;
}

uint64_t CPNViewPanelPage::Generation() const
{
    const CPNView* view = View();
    const uint64_t viewGeneration = view ? view->GetPageGeneration() : 0;
    std::vector<LayerMark> layers = LayerMarks(view);
    // Both the view's own counter and a changed layer list invalidate the page, even when the view
    // itself is the same one.
    if (viewGeneration != m_viewGeneration || layers != m_layers) {
        m_viewGeneration = viewGeneration;
        m_layers = std::move(layers);
        ++m_generation;
    }
    return m_generation;
}

QSize CPNViewPanelPage::Size() const
{
    const CPNView* view = View();
    if (!view)
        return QSize(MIN_WIDTH, MIN_HEIGHT);
    int right = 0;
    int bottom = 0;
    view->ForEachObject([&](HOSTINFO* object) {
        if (!object->m_dwLayers)
            return;  // on no layer: never shown
        QRect place;
        if (IsWindowless(object))
            place = ToQRect(object->m_rcPosition);
        else if (IsPageWindow(*view, object))
            place = object->m_hWnd->geometry();
        // An object that matches neither case leaves `place` as an empty QRect, which adds 0 and
        // so cannot raise either maximum.
        right = std::max(right, place.left() + place.width());
        bottom = std::max(bottom, place.top() + place.height());
    });
    // The upper bound is applied last, so a small page wins over the minimum: objects reaching 700
    // x 100 give 704 x 240, and a 640 x 480 page cuts that to 640 x 240.
    return QSize(RoundedUp(right, MIN_WIDTH), RoundedUp(bottom, MIN_HEIGHT)).boundedTo(view->GetPageSize());
}

std::vector<PanelLayer> CPNViewPanelPage::Layers() const
{
    std::vector<PanelLayer> layers;
    const CPNView* view = View();
    if (const CLayerList* list = view ? view->GetLayerList() : nullptr)
        for (const auto& layer : list->Layers())
            layers.push_back(PanelLayer{layer->number, layer->name});
    return layers;
}

std::vector<PanelObject> CPNViewPanelPage::ObjectsOn(int layer) const
{
    std::vector<PanelObject> objects;
    const CPNView* view = View();
    if (!view)
        return objects;
    // Windows are collected first and added afterwards in the view's child order, so the result
    // lists windowless objects in ForEachObject order followed by windows from the bottom of the
    // stack up.
    QHash<const QWidget*, HOSTINFO*> windows;
    view->ForEachObject([&](HOSTINFO* object) {
        if (!CPNView::IsOnLayer(object, layer))
            return;
        if (IsWindowless(object))
            objects.push_back(PanelObject{object, nullptr, ToQRect(object->m_rcPosition)});
        else if (IsPageWindow(*view, object))
            windows.insert(object->m_hWnd, object);
    });
    if (windows.isEmpty())
        return objects;
    for (QObject* child : view->children())  // the stacking order, from the bottom
        if (auto* window = qobject_cast<QWidget*>(child))
            if (HOSTINFO* object = windows.value(window))
                objects.push_back(PanelObject{object, window, window->geometry()});
    return objects;
}

void CPNViewPanelPage::DrawGround(QPainter& dc, const QRect& area, int layer)
{
    // With no view, the ground is plain white.
    if (CPNView* view = View())
        view->DrawLayer(dc, area, layer);
    else
        dc.fillRect(area, Qt::white);
}

void CPNViewPanelPage::SetChangeListener(std::function<void(const QRect&)> listener)
{
    m_listener = std::move(listener);
    // If View() has just switched views, it has already installed the new listener; this call
    // covers the case where the view is unchanged.
    if (CPNView* view = View())
        view->SetPageListener(m_listener);
}
